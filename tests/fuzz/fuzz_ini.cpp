// Any bytes as an ini file (platform::IniFile::LoadFromString), read as each of a stage's ini
// files; Config.ini settings written back read the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini.h"
#include "platform/text.h"
#include "stageformat/config_ini.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/graphics_ini.h"
#include "stageformat/info_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer's bytes are taken as CP1252 and converted to UTF-8 before the ini parser sees them.
  std::string text = platform::ToUtf8(std::string_view(reinterpret_cast<const char*>(data), size), "CP1252");
  platform::IniFile ini;
  ini.LoadFromString(text);
  stage::IssueLog log;
  const stage::IssueScope scope{&log, stage::Rules::Game, "fuzz.ini"};

  // The one parsed ini is read as Config.ini, Info.ini, every graphics section and the enemy
  // tables; apart from the config and the boss cores, the results are only required not to crash.
  stage::StageConfig config = stage::ReadConfigIni(ini, scope);
  stage::ReadInfoIni(ini, 12, 45000, scope);
  stage::ReadInfoIni(ini, 11, 45000, scope);
  for (const std::string& section : ini.ReadSections()) stage::ReadGraphicSettings(ini, section, scope);
  // One ini and one scope stand for both arguments, so both tables come from the same bytes.
  auto tables = stage::ReadEnemyTables(ini, ini, scope, scope);
  // A core read with fewer than one frame across or down traps.
  for (const auto& kind : tables->Bosses)
    for (const stage::TInfoBoss& b : kind)
      for (const stage::TInfoCore& c : b.Cores)
        if (c.FramesH < 1 || c.FramesV < 1) __builtin_trap();

  platform::IniFile copy;
  copy.LoadFromString(text);
  // The settings are written into a copy of the original text; the serialised copy is parsed
  // afresh and must give back an equal config.
  stage::WriteConfigIni(copy, config);
  platform::IniFile reread;
  reread.LoadFromString(copy.ToString());
  stage::StageConfig back = stage::ReadConfigIni(reread, stage::IssueScope{});
  back.VersionEditor = config.VersionEditor;  // always written as 12
  if (!(back == config)) __builtin_trap();
  return 0;
}
