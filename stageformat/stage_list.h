#pragma once
// The stage lists: the game's (TInfoMapa entries sorted by level, then name) and the editor's.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "stageformat/info_ini.h"

namespace stage {

struct TInfoMapa {
  std::string Carpeta;        // folder name in upper case
  std::string Nombre;         // display name ("Desconocido" when missing)
  std::string Autor;          // "Desconocido" when missing
  std::string Version;        // the stage's version text
  std::string Observaciones;  // notes
  std::string Digest;         // the stage digest
  bool Completada = false;    // set by the game flow when the stage is finished
  int16_t Nivel = 1;          // at least 1
};

struct StageListing {
  TInfoMapa info;
  std::string folder;       // the folder's name as on disk
  std::string previewPath;  // the stage's preview picture, or empty for the default picture
  std::map<std::string, StageTexts> texts;   // name and notes by lower-case language name
};

// The name and notes to show to a player of `language` (any case): the stage's own for that
// language where it gives them, each falling back to the plain name and notes.
StageTexts ShownTexts(const StageListing& stage, std::string_view language);

// Every folder of Mapas\ with Info.ini, mapa.pmg and eventos.pme, sorted by level, then by
// display name without regard to case.
std::vector<StageListing> ListStages(const std::string& programDir);

// The editor's list: folders of Mapas\ with Info.ini and mapa.pmg, by name in lower case.
std::vector<std::string> ListEditorStages(const std::string& programDir);

}  // namespace stage
