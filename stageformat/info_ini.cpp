/*
 * Reads a stage's info file into StageInfo and per-language texts, and writes StageInfo back.
 * ReadInfoIni takes most values straight from the file with fixed defaults. The two dates go
 * through ReadDate, whose format depends on the editor version that wrote the file. ReadStageTexts
 * gathers the name and notes keys that carry a language suffix into one map entry per language.
 */
#include "stageformat/info_ini.h"

#include "platform/text.h"
#include "stageformat/config_ini.h"
#include "stageformat/day_numbers.h"
#include "stageformat/ini_values.h"

namespace stage {
namespace {

int ReadDate(const platform::IniFile& ini, const char* key, int versionEditor, int today, const IssueScope& scope) {
  if (!ini.ValueExists("Datos", key)) return today;
  std::string text = ini.ReadString("Datos", key, "");
  int day;
  // Files from kEditorVersion on store a plain day number; older ones hold a date text for
  // ParseDateText.
  bool ok = versionEditor >= kEditorVersion ? ParseInt(text, &day) : ParseDateText(text, &day);
  if (ok) return day;
  scope.Note(Outcome::DefaultTaken, 0,
             std::string("[Datos] ") + key + "=\"" + text + "\" is not a " +
                 (versionEditor >= kEditorVersion ? "day number" : "date") + "; today is used");
  return today;
}

// Calls `take(language, value)` for each key of `section` named `prefix` + a language.
template <class Take>
void ForEachLanguageKey(const platform::IniFile& ini, const char* section, std::string_view prefix, Take take) {
  for (const std::string& key : ini.ReadSection(section)) {
    // The key must be longer than the prefix and start with it in any letter case. So "Nombre_"
    // alone is skipped, and "NOMBRE_EN" gives the language "en".
    if (key.size() <= prefix.size() || !platform::EqualsNoCaseUtf8(std::string_view(key).substr(0, prefix.size()), prefix))
      continue;
    take(platform::ToLowerUtf8(std::string_view(key).substr(prefix.size())), ini.ReadString(section, key, ""));
  }
}

}  // namespace

std::map<std::string, StageTexts> ReadStageTexts(const platform::IniFile& ini) {
  std::map<std::string, StageTexts> texts;
  ForEachLanguageKey(ini, "Datos", "Nombre_", [&](const std::string& language, std::string value) {
    // A language that has only notes still gets an entry, with an empty name.
    texts[language].name = std::move(value);
  });
  ForEachLanguageKey(ini, "Info", "Observaciones_", [&](const std::string& language, std::string value) {
    texts[language].notes = std::move(value);
  });
  return texts;
}

StageInfo ReadInfoIni(const platform::IniFile& ini, int versionEditor, int today, const IssueScope& scope) {
  StageInfo i;
  i.Nombre = ini.ReadString("Datos", "Nombre", "");
  i.FechaCreacion = ReadDate(ini, "FechaCreacion", versionEditor, today, scope);
  i.FechaActualizacion = ReadDate(ini, "FechaActualizacion", versionEditor, today, scope);
  i.Preview = ini.ReadString("Datos", "Preview", "");
  // Missing author fields read as kUnknown.
  i.AutorNombre = ini.ReadString("Autor", "Nombre", kUnknown);
  i.AutorEmail = ini.ReadString("Autor", "email", kUnknown);
  i.URL = ini.ReadString("Info", "URL", "");
  i.Observaciones = ini.ReadString("Info", "Observaciones", "");
  i.CRC = ini.ReadString("Configuracion", "CRC", "");
  i.XGrid = ReadIntNoted(ini, "Configuracion", "XGrid", 1, scope);
  i.YGrid = ReadIntNoted(ini, "Configuracion", "YGrid", 1, scope);
  i.XGridDesp = ReadIntNoted(ini, "Configuracion", "XGridDesp", 0, scope);
  i.YGridDesp = ReadIntNoted(ini, "Configuracion", "YGridDesp", 0, scope);
  return i;
}

void WriteInfoIni(platform::IniFile& ini, const StageInfo& i, const std::string& folder) {
  // An empty name is written as the folder name.
  ini.WriteString("Datos", "Nombre", i.Nombre.empty() ? folder : i.Nombre);
  // Dates are always written as integers, the day-number form ReadDate expects from kEditorVersion
  // on.
  ini.WriteInteger("Datos", "FechaCreacion", i.FechaCreacion);
  ini.WriteInteger("Datos", "FechaActualizacion", i.FechaActualizacion);
  ini.WriteString("Datos", "Preview", i.Preview);
  ini.WriteString("Autor", "Nombre", i.AutorNombre);
  ini.WriteString("Autor", "email", i.AutorEmail);
  ini.WriteString("Info", "URL", i.URL);
  ini.WriteString("Info", "Observaciones", i.Observaciones);
  ini.WriteString("Configuracion", "CRC", i.CRC);
  ini.WriteInteger("Configuracion", "XGrid", i.XGrid);
  ini.WriteInteger("Configuracion", "YGrid", i.YGrid);
  ini.WriteInteger("Configuracion", "XGridDesp", i.XGridDesp);
  ini.WriteInteger("Configuracion", "YGridDesp", i.YGridDesp);
}

}  // namespace stage
