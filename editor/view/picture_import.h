#pragma once
// Importing a picture from any folder into the open stage's pictures (Graficos\): a PNG, JPEG or
// BMP is converted to the 24-bit BMP the game lists, keyed by the game's rule (the colour of the
// bottom-left pixel of the first frame is transparent), and given its Graficos.ini section.
//
// The key colour is shown and can be changed: the chosen colour is written into that pixel, so
// every pixel of that colour is transparent in the game. A picture with an alpha channel has its
// see-through pixels (alpha below half) turned into the key colour (magenta unless another is
// chosen); opaque pixels that happen to be the key colour are nudged by one step so they stay
// visible. The import dialog previews the frames as they will be cut and lists the warnings of
// stage::PictureWarnings (one-colour tiles, frames that do not divide the strip, sizes past the
// limits) while the author chooses. Trace: "picture_import" (file, name, frames_h, frames_v,
// key, warnings, ok).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/view/dialogs.h"
#include "editor/view/tf_mapa.h"
#include "platform/automation.h"
#include "platform/ui.h"
#include "stageformat/picture_checks.h"

namespace editor {

inline constexpr uint32_t kImportKeyColour = 0xFF00FF;  // for pictures with an alpha channel

// A picture read for importing: its colours and, when it has see-through pixels, which.
struct ImportSource {
  stage::PixelPicture picture;
  std::vector<bool> clear;  // per pixel: alpha below half (empty when none is)
};

// Reads a PNG, JPEG or BMP (anything SDL_image reads); none with `error`.
std::optional<ImportSource> ReadImportSource(const std::string& path, std::string* error);

// The key colour the picture gets when the author chooses none.
uint32_t DefaultKeyColour(const ImportSource& source, int framesV);

// The picture as the game will read it, keyed by `key` with frames `framesV` high.
stage::PixelPicture KeyedPicture(const ImportSource& source, int framesV, uint32_t key);

// A plain file name for Graficos\ from the source's name: its base name, blanks and characters
// outside letters, digits, '-' and '_' made '_', with ".bmp".
std::string ImportName(const std::string& sourcePath);

// Writes the picture as a 24-bit BMP; false with `error`.
bool WriteBmp(const stage::PixelPicture& picture, const std::string& path, std::string* error);

// The import dialog over the editor (from the Objects tab's "Import"): a folder browser from the
// user's home (or `startFolder`), the frames, the key colour and transparency, the name in the
// stage, the preview and the warnings. On "Import" the BMP is written, its Graficos.ini section
// set as one undoable edit and the picture added to the view. The name imported, else none.
std::optional<std::string> RunImportDialog(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs,
                                           TF_Mapa& view, const std::string& startFolder = "");

}  // namespace editor
