#pragma once
// Info.ini of a stage: name, author, dates, notes, preview, digest and the editor's grid. The
// game writes only [Record] Fase into it; the editor writes the rest on save and leaves the
// other keys ([Datos] Mapa, [Record] Fase, ...) in place.
#include <map>
#include <string>

#include "platform/ini.h"
#include "stageformat/issues.h"

namespace stage {

struct StageInfo {
  std::string Nombre;              // empty when missing (the game's list shows "Desconocido")
  int FechaCreacion = 0;           // day numbers (days since 30 December 1899)
  int FechaActualizacion = 0;
  std::string Preview;             // 120 x 96 picture, relative to the stage folder
  std::string AutorNombre = "Desconocido";
  std::string AutorEmail = "Desconocido";
  std::string URL;                 // where a newer version of the stage can be downloaded
  std::string Observaciones;
  std::string CRC;                 // the stage digest stored by the editor
  int XGrid = 1, YGrid = 1, XGridDesp = 0, YGridDesp = 0;
};

inline constexpr const char* kUnknown = "Desconocido";

// A stage's name and notes in one language. Info.ini may give them beside the plain ones, as
// [Datos] Nombre_<language> and [Info] Observaciones_<language> (<language> a language file's
// name, any case, e.g. Nombre_English); older stages simply lack them.
struct StageTexts {
  std::string name, notes;   // empty where the stage gives none
};
// Every language's texts found in Info.ini, by lower-case language name.
std::map<std::string, StageTexts> ReadStageTexts(const platform::IniFile& ini);

// Dates are day numbers when `versionEditor` is 12 or more, date text for older stages; a date
// that is missing or cannot be read becomes `today`.
StageInfo ReadInfoIni(const platform::IniFile& ini, int versionEditor, int today, const IssueScope& scope);
// Writes what the editor writes on save: an empty name is written as `folder`; dates as day numbers.
void WriteInfoIni(platform::IniFile& ini, const StageInfo& info, const std::string& folder);

}  // namespace stage
