// eventos.pme from any bytes, by the game's and the editor's rules. Saving what the editor read
// twice gives the same bytes; the Id renumbering is stable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini.h"
#include "stageformat/events_file.h"

namespace {

// The shared enemy settings are built once and reused by every run. They give defaults for two
// kinds, one of them not a number and one negative.
const platform::IniFile& Shared() {
  static const platform::IniFile shared = [] {
    platform::IniFile ini;
    ini.LoadFromString("[Enemy07]\nParametro1Value=11\nParametro2Value=x\n[Boss_02]\nParametro2Value=-4\n");
    return ini;
  }();
  return shared;
}

// Ids are renumbered before formatting, so each save includes the renumbering under test.
std::string Save(stage::EventLists* l) {
  stage::RenumberIds(&l->enemyEvents, &l->stageEvents);
  return stage::FormatEvents(l->enemyEvents, l->stageEvents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  stage::IssueLog log;
  // Under the game's rules, every enemy event read must have Tipo 0 and a Valor within 0 to
  // kMaxEventValue, and the stage length must be at least 1. Otherwise the run traps.
  stage::EventLists game = stage::ParseEvents(bytes, stage::Rules::Game, nullptr,
                                              stage::IssueScope{&log, stage::Rules::Game, "eventos.pme"});
  for (const stage::TEvento& e : game.enemyEvents)
    if (e.Valor < 0 || e.Valor > stage::kMaxEventValue || e.Tipo != 0) __builtin_trap();
  if (game.stageLength < 1) __builtin_trap();

  // The editor's rules read the same bytes without an issue log.
  stage::EventLists editor = stage::ParseEvents(bytes, stage::Rules::Editor, &Shared(), stage::IssueScope{});
  std::string first = Save(&editor);
  stage::EventLists reread = stage::ParseEvents(first, stage::Rules::Editor, &Shared(), stage::IssueScope{});
  std::string second = Save(&reread);
  stage::EventLists third = stage::ParseEvents(second, stage::Rules::Editor, &Shared(), stage::IssueScope{});
  // Only the second and third saves must match, so the first save may still normalise the input.
  if (Save(&third) != second) __builtin_trap();
  // Round trips must neither drop nor add events in either list.
  if (third.enemyEvents.size() != editor.enemyEvents.size() || third.stageEvents.size() != editor.stageEvents.size())
    __builtin_trap();
  return 0;
}
