#pragma once
// The pictures of the open stage in the map view: the map pictures of the stage's Graficos
// folder, and the enemy pictures. The enemy pictures are worked on through the Temp folder
// beside the editor: every picture of Enemigos\enemigos.dxg is written there as a BMP when a
// stage opens, each kind and variant is then loaded from the stage's own replacement picture,
// or from Temp (the variant's picture, else variant A's), cut by its frames. Temp is emptied
// again when the editor closes.
#include <string>
#include <vector>

#include "editor/document/stage_document.h"
#include "platform/image_list.h"

namespace editor {

// Adds the stage's pictures that `pictures` does not have yet (the document writes their
// Graficos.ini sections); returns their names.
std::vector<std::string> ScanMapPictures(TMapa& doc, platform::ImageList& pictures);

// Copies into the Enemigos\ folder of `to` each of the shared pictures `names` (held in Temp)
// that the document's Enemigos.ini still names (Grafico, Gfx, GfxCore keys) and that folder
// lacks: the shared pictures the boss and base dialogs chose, copied only when the stage is saved
// or played. False with `error` naming the first that could not be copied.
bool CopySharedPictures(const TMapa& doc, const std::vector<std::string>& names, const std::string& tempDir,
                        const stage::StageLocation& to, std::string* error);

// Empties (and removes) the Temp folder.
void EmptyTemp(const std::string& tempDir);

// Fills `pictures` for the stage as described above. False with `error` when the shipped image
// list or the Temp folder cannot be used.
bool LoadEnemyPictures(const TMapa& doc, const std::string& tempDir, platform::ImageList& pictures,
                       std::string* error);

}  // namespace editor
