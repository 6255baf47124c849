// The stages the program folder ships, as the build lays them out: each one passes skarnid-stage
// check without a single problem, and ends with a boss carrying FinFase behind a stop that waits
// for it; together they hold the levels 1 to 6 and every air, base and boss kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "e2e_support.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "stageformat/events_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kDist = SKARNID_DIST_DIR;

}  // namespace

TEST(ShippedStages, EachChecksCleanAndEndsWithABoss) {
  std::set<int> levels;
  std::map<char, std::set<int>> kinds;   // by class letter N, B, M
  int stages = 0;
  for (const auto& entry : fs::directory_iterator(kDist + "/Mapas")) {
    if (!entry.is_directory()) continue;
    const std::string dir = entry.path().string(), name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++stages;
    const e2e::RunResult check = e2e::RunProgram(kDist + "/skarnid-stage", {"check", dir});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.rfind("0 problem(s).", 0), 0u) << check.output;   // the report begins with its count

    levels.insert(platform::IniFile(platform::ResolvePath(dir, "Config.ini")).ReadInteger("Datos", "Nivel", 0));
    std::string bytes;
    ASSERT_TRUE(platform::ReadFileBytes(platform::ResolvePath(dir, "eventos.pme"), bytes));
    const stage::EventLists events = stage::ParseEvents(bytes, stage::Rules::Game, nullptr, {});
    int endingBosses = 0;
    for (const stage::TEvento& e : events.enemyEvents) {
      kinds[e.ClaseLetter()].insert(e.Numero);
      if (e.ClaseLetter() != 'M' || !e.FinFase) continue;
      ++endingBosses;
      bool stopped = false;
      for (const stage::TEvento& s : events.stageEvents)
        stopped |= s.Tipo == 9 && s.Valor == e.Valor && s.PosInicial >= e.PosInicial;
      EXPECT_TRUE(stopped) << "the scroll waits for the boss " << e.Valor;
    }
    EXPECT_EQ(endingBosses, 1);
  }
  EXPECT_GE(stages, 6);
  for (int level = 1; level <= 6; ++level) EXPECT_EQ(levels.count(level), 1u) << "level " << level;
  const std::pair<char, int> counts[] = {{'N', 30}, {'B', 15}, {'M', 11}};
  for (const auto& [clase, count] : counts)
    for (int kind = 1; kind <= count; ++kind) EXPECT_EQ(kinds[clase].count(kind), 1u) << clase << " kind " << kind;
}
