// Test play, headless (`SkarnidOnline --play-stage NAME --from X`): the sample stage with events of
// the test's own, played from X by the player's ship. The stage events before X have taken effect
// at once (scroll speed 2, music 2, background 1), the enemy placed before X never comes, the one
// after X does when the scroll reaches it; Escape gives up, the program ends with exit code 1 and
// neither the settings file nor the stage's Info.ini has changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

constexpr int kFrom = 600;
constexpr int kFrameMs = 15;
constexpr double kScrollPerFrame = 2 * 6.0 / 128 * kFrameMs;   // factor 2 from the settled speed event

double Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -999999 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

TEST(TestPlay, PlaysFromThePositionWithTheStageAsItStandsThere) {
  e2e::TempFolder temp("test_play");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  const std::string stage = dist + "/Mapas/Orbita";
  // Before 600: speed 2, music 2, background 1 shown, enemy 1; after it: enemy 2 and a speed event.
  ASSERT_TRUE(e2e::ReplaceEvents(dist, stage,
                                 "100,11,0,0,0,0,0,0,0,2,0,100,0,0,0,,,0,0,0,0,\r\n"
                                 "150,1,0,0,0,0,0,0,0,16,0,150,0,0,0,,,0,0,0,0,\r\n"
                                 "200,13,0,0,0,0,0,0,0,0,0,200,0,0,0,,,0,0,0,0,\r\n"
                                 "300,0,980,200,1,0,0,0,0,1,0,300,0,0,0,A,N,7,0,0,0,\r\n"
                                 "650,0,1330,200,1,0,0,0,0,2,0,650,0,0,0,A,N,7,0,0,0,\r\n"
                                 "900,11,0,0,0,0,0,0,0,1,0,900,0,0,0,,,0,0,0,0,\r\n"));
  const std::string settings = "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n";
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", settings));
  std::string info;
  ASSERT_TRUE(platform::ReadFileBytes(stage + "/Info.ini", info));
  // Down held for a while (the ship obeys the keyboard), then Escape gives up.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script",
                                       "at 6 key DOWN Down\nat 30 key UP Down\nat 290 key PRESS Escape\n"));

  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--play-stage", "Orbita", "--from", std::to_string(kFrom), "--fixed-step",
       std::to_string(kFrameMs), "--seed", "3", "--frames", "320", "--script", temp / "play.script", "--trace",
       temp / "play.trace"},
      "", 120);
  EXPECT_EQ(run.exitCode, 1) << "given up: not cleared\n" << run.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "play.trace");

  const auto skip = e2e::FindLines(trace, {"\"event\":\"stage_skip\"", "\"stage\":\"Orbita\""});
  ASSERT_EQ(skip.size(), 1u) << run.output;
  EXPECT_EQ(Number(skip[0], "from"), kFrom);
  EXPECT_EQ(Number(skip[0], "stage_events_settled"), 3);
  EXPECT_EQ(Number(skip[0], "enemy_events_dropped"), 1);
  EXPECT_EQ(Number(skip[0], "scroll_factor"), 2);
  EXPECT_EQ(Number(skip[0], "music"), 2);

  // The ship is there, at the left edge of the view at 600.
  const auto start = e2e::FindLines(trace, {"\"event\":\"test_play_start\"", "\"stage\":\"Orbita\""});
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(Number(start[0], "origin_x"), -kFrom);
  EXPECT_LT(Number(start[0], "ship_x"), kFrom);
  EXPECT_GT(Number(start[0], "ship_x"), kFrom - 100);
  const double startY = Number(start[0], "ship_y");
  const auto frameOf = [](const std::string& line) { return static_cast<long>(Number(line, "frame")); };
  const long startFrame = frameOf(start[0]);

  // Only enemy 2 comes, when the scroll (at twice the speed) reaches 650.
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"enemy_spawn\"", "\"id\":1,"}).empty()) << "placed before 600";
  const auto spawn = e2e::FindLines(trace, {"\"event\":\"enemy_spawn\"", "\"id\":2,"});
  ASSERT_EQ(spawn.size(), 1u);
  EXPECT_GE(Number(spawn[0], "lead"), 650);
  EXPECT_LE(Number(spawn[0], "lead"), 652);
  EXPECT_NEAR(frameOf(spawn[0]) - startFrame, (650 - kFrom) / kScrollPerFrame, 3);

  // The ship flew under the player's keys: lower than it started when its protection ended.
  const auto flying = e2e::FindLines(trace, {"\"event\":\"ship_protection_end\""});
  ASSERT_FALSE(flying.empty());
  EXPECT_GT(Number(flying[0], "y"), startY + 20);

  // Escape gave up; the run ended there, without the room, its record or a saved setting.
  ASSERT_EQ(e2e::FindLines(trace, {"\"event\":\"give_up\""}).size(), 1u);
  const auto end = e2e::FindLines(trace, {"\"event\":\"test_play_end\"", "\"cleared\":false"});
  ASSERT_EQ(end.size(), 1u);
  EXPECT_LT(frameOf(end[0]), 320) << "the program ends with the stage, not at the frame limit";
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"settings_saved\""}).empty());
  std::string settingsAfter, infoAfter;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Skarnid Online.ini", settingsAfter));
  ASSERT_TRUE(platform::ReadFileBytes(stage + "/Info.ini", infoAfter));
  EXPECT_EQ(settingsAfter, settings);
  EXPECT_EQ(infoAfter, info);
}

}  // namespace
