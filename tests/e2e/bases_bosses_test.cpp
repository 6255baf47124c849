// Ground bases and bosses in play, headless: the sample stage's events are replaced by one test
// stage per run (all fifteen bases at once; each boss alone, carrying FinFase, behind a "stop
// scroll until kill enemy Id" event), the ship made invulnerable and fully armed with cheat words
// and firing while it sweeps up and down. The trace shows each spawn, the hits and, for a boss,
// its death sequence, the scroll resuming and the stage clear. Every run leaves a screenshot in
// the build folder's contact sheet, contact_sheets/play.png.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kSheetDir = std::string(SKARNID_DIST_DIR) + "/../contact_sheets";
constexpr int kPlayStart = 130;   // the frame play starts at with the script below (100 ms frames)

// One enemy event line of eventos.pme (21 fields, each followed by a comma).
std::string EnemyLine(char clase, int kind, int x, int y, int id, bool finFase, int velocidad, int prob,
                      int param1 = 0, int param2 = 0, const char* variant = "A") {
  char line[160];
  std::snprintf(line, sizeof line, "1,0,%d,%d,%d,%d,%d,0,%d,%d,0,1,0,0,0,%s,%c,7,0,%d,%d,\n", x, y, kind, velocidad,
                prob, finFase ? 1 : 0, id, variant, clase, param1, param2);
  return line;
}

// The pictures of the play folder (one per run, named after it), in rows of four at half size.
void WriteContactSheet() {
  const fs::path folder = fs::path(kSheetDir) / "play";
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".png") shots.push_back(entry.path());
  std::sort(shots.begin(), shots.end());
  if (shots.empty()) return;
  constexpr int kW = 320, kH = 240, kPerRow = 4;
  const int rows = static_cast<int>((shots.size() + kPerRow - 1) / kPerRow);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kW * kPerRow, kH * rows, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(sheet, nullptr, 0xFF202020);
  for (size_t i = 0; i < shots.size(); ++i) {
    SDL_Surface* shot = IMG_Load(shots[i].c_str());
    if (!shot) continue;
    SDL_Rect to{static_cast<int>(i % kPerRow) * kW, static_cast<int>(i / kPerRow) * kH, kW - 2, kH - 2};
    SDL_BlitScaled(shot, nullptr, sheet, &to);
    SDL_FreeSurface(shot);
  }
  IMG_SavePNG(sheet, (fs::path(kSheetDir) / "play.png").c_str());
  SDL_FreeSurface(sheet);
}

class BasesBossesPlay : public ::testing::Test {
protected:
  void SetUp() override {
    dist = temp / "dist";
    ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
    ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", "[Pantalla]\r\nPantallaCompleta=0\r\n"));
    fs::create_directories(fs::path(kSheetDir) / "play");
  }

  // Plays the sample stage with `events` (and `enemySections` added to its Enemigos.ini) for
  // `frames` frames of 100 ms; a screenshot at `shotFrame` goes to the contact sheet as `name`.
  std::vector<std::string> Run(const std::string& name, const std::string& events, const std::string& enemySections,
                               int frames, int shotFrame) {
    const std::string stageDir = dist + "/Mapas/Orbita";
    std::string ini;
    platform::ReadFileBytes(stageDir + "/Enemigos.ini", ini);
    EXPECT_TRUE(platform::WriteFileBytes(stageDir + "/Enemigos.ini", ini + "\r\n" + enemySections));
    // The sample's first line (a stage event at 1) and the run's events; the digest taken again.
    EXPECT_TRUE(e2e::ReplaceEvents(dist, stageDir, "1,1,0,0,0,0,0,0,0,8,0,1,0,0,0,,,0,0,0,0,\n" + events));
    // Into the room and the stage, then the cheat words, then fire held while sweeping.
    std::string script =
        "at 5 text \"Pilot\"\nat 8 key PRESS Return\nat 80 key PRESS Space\nat 100 key PRESS Space\n"
        "at 120 key PRESS Space\n"
        "at 135 text \"inmortal\"\nat 136 key PRESS Return\nat 140 text \"arsenal\"\nat 141 key PRESS Return\n"
        "at 145 key DOWN Space\nat 145 key DOWN Right\nat 150 key UP Right\n";
    for (int f = 160; f < frames; f += 40)
      script += "at " + std::to_string(f) + " key DOWN Up\nat " + std::to_string(f + 14) + " key UP Up\nat " +
                std::to_string(f + 20) + " key DOWN Down\nat " + std::to_string(f + 34) + " key UP Down\n";
    EXPECT_TRUE(platform::WriteFileBytes(temp / "play.script", script));
    const std::string shot = (fs::path(kSheetDir) / "play" / (name + ".png")).string();
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/SkarnidOnline", {"--root", dist, "--fixed-step", "100", "--seed", "7", "--frames", std::to_string(frames),
                                  "--script", temp / "play.script", "--trace", temp / "run.trace", "--screenshot",
                                  std::to_string(shotFrame) + ":" + shot},
        "", 300);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    WriteContactSheet();
    return e2e::ReadLines(temp / "run.trace");
  }

  e2e::TempFolder temp{"bases_bosses"};
  std::string dist;
};

TEST_F(BasesBossesPlay, EveryBaseKindSpawnsAndTakesHits) {
  std::string events;
  for (int k = 1; k <= 15; ++k) {
    const int column = (k - 1) % 5, row = (k - 1) / 5;
    events += EnemyLine('B', k, 200 + 96 * column, 40 + 150 * row, 20 + k, false, 16, 30, 10, 5);
  }
  const auto trace = Run("bases", events, "", kPlayStart + 120, kPlayStart + 70);
  int hitKinds = 0;
  for (int k = 1; k <= 15; ++k) {
    SCOPED_TRACE("base kind " + std::to_string(k));
    EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"enemy_spawn\"", "\"class\":\"B\"", "\"kind\":" + std::to_string(k) + ","})
                  .size(),
              1u);
    hitKinds += e2e::FindLines(trace, {"\"event\":\"enemy_hit\"", "\"id\":" + std::to_string(20 + k) + ","}).empty() ? 0 : 1;
  }
  EXPECT_GE(hitKinds, 5) << "the ship's shots and missiles reach the bases";
}

class BossPlay : public BasesBossesPlay, public ::testing::WithParamInterface<int> {};

TEST_P(BossPlay, SpawnsTakesHitsDiesAndClearsTheStage) {
  const int kind = GetParam();
  char section[16];
  std::snprintf(section, sizeof section, "[Boss_%02dA]", kind);
  // A weak boss: its heart and parts take one hit per frame of their pictures.
  const std::string sections = std::string(section) + "\r\nNHits=1\r\n";
  const int y = kind == 5 ? 300 : kind == 6 ? 60 : 150;
  // The transformer and the battleship stay where they come, their cores at their front: they
  // come further right, so the ship's sweep is in front of them and not level with their nose.
  const int x = kind == 1 || kind == 2 ? 480 : 420;
  const std::string events = EnemyLine('M', kind, x, y, 1, true, 32, 30, 20, 120) +
                             "1,9,0,0,0,0,0,0,0,1,0,1,0,0,0,,,0,0,0,0,\n";   // stop the scroll until it is gone
  const auto trace = Run("boss" + std::string(kind < 10 ? "0" : "") + std::to_string(kind), events, sections,
                         kPlayStart + 400, kPlayStart + (kind == 2 || kind == 10 ? 60 : 25));
  ASSERT_EQ(e2e::FindLines(trace, {"\"event\":\"enemy_spawn\"", "\"class\":\"M\"", "\"kind\":" + std::to_string(kind) + ","})
                .size(),
            1u);
  const size_t hits = e2e::FindLines(trace, {"\"event\":\"core_hit\"", "\"id\":1,"}).size() +
                      e2e::FindLines(trace, {"\"event\":\"enemy_hit\""}).size();
  EXPECT_GT(hits, 0u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"boss_dying\"", "\"id\":1,"}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"enemy_die\"", "\"id\":1,", "\"class\":\"M\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"state\"", "\"to\":7"}).size(), 1u) << "the stage is cleared";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BossPlay, ::testing::Range(1, 12));

}  // namespace
