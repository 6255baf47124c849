// The ship flown into the sample stage's terrain (its enemies removed), headless: holding the down key from the start,
// it touches the ground, loses a life, comes back protected for 4 s, and after the last life
// the game is over and the game flow returns to the room.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

// The frame and a number field of a trace line ("frame", "lives", "life_timer").
long Field(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -999999 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

TEST(PlayerTerrain, LivesAreLostOnTheGroundUntilTheGameIsOver) {
  e2e::TempFolder temp("player_terrain");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", "[Pantalla]\r\nPantallaCompleta=0\r\n"));
  // Only the ground is to destroy the ship: the stage's enemies stay away.
  ASSERT_TRUE(e2e::RemoveEnemyEvents(dist, dist + "/Mapas/Orbita"));
  // Frames of 100 ms: the profile name, the menu's first item, the room's stage and play; then
  // the down key is held for the rest of the run, and a snapshot is taken on the way.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script",
                                       "at 5 text \"Pilot\"\n"
                                       "at 8 key PRESS Return\n"
                                       "at 80 key PRESS Space\n"
                                       "at 100 key PRESS Space\n"
                                       "at 120 key PRESS Space\n"
                                       "at 130 key DOWN Down\n"
                                       "at 200 key PRESS F12\n"));   // a snapshot
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--fixed-step", "100", "--frames", "1100", "--script",
                                temp / "play.script", "--trace", temp / "run.trace"},
      "", 300);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  ASSERT_FALSE(e2e::FindLines(trace, {"\"step\":\"stage_chosen\"", "\"detail\":\"Orbita\""}).empty());

  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"snapshot\"", "Snapshot001.jpg", "\"saved\":true"}).empty());
  e2e::Picture snapshot;
  ASSERT_TRUE(snapshot.Load(dist + "/SnapShots/Snapshot001.jpg"));
  EXPECT_EQ(snapshot.Height(), 480);

  const auto hits = e2e::FindLines(trace, {"\"event\":\"ship_hit_terrain\""});
  const auto respawns = e2e::FindLines(trace, {"\"event\":\"ship_respawn\""});
  const auto protectionEnds = e2e::FindLines(trace, {"\"event\":\"ship_protection_end\""});
  ASSERT_EQ(hits.size(), 4u) << "three spare ships and the last one";
  ASSERT_EQ(respawns.size(), 3u);
  for (size_t i = 0; i < respawns.size(); ++i) {
    EXPECT_EQ(Field(hits[i], "lives"), 3 - static_cast<long>(i));
    EXPECT_EQ(Field(respawns[i], "lives"), 2 - static_cast<long>(i));
    EXPECT_EQ(Field(respawns[i], "life_timer"), -4000);
    // Destroyed for 2 s (the hit, then 20 frames), then protected for 4 s (40 frames).
    EXPECT_EQ(Field(respawns[i], "frame") - Field(hits[i], "frame"), 20);
    const auto end = e2e::FindLines(trace, {"\"event\":\"ship_protection_end\"",
                                            "\"frame\":" + std::to_string(Field(respawns[i], "frame") + 40) + ","});
    EXPECT_EQ(end.size(), 1u) << respawns[i];
  }
  EXPECT_EQ(protectionEnds.size(), 4u) << "after the start and after each respawn";

  const auto over = e2e::FindLines(trace, {"\"event\":\"ship_game_over\""});
  const auto done = e2e::FindLines(trace, {"\"event\":\"ship_game_over_done\""});
  ASSERT_EQ(over.size(), 1u);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(Field(over[0], "lives"), -1);
  EXPECT_EQ(Field(over[0], "frame") - Field(hits[3], "frame"), 20);
  // The game-over music plays for 11 s from the hit, then the game flow takes over.
  EXPECT_EQ(Field(done[0], "frame") - Field(hits[3], "frame"), 110);
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"state\"", "\"from\":6,", "\"to\":3",
                                      "\"frame\":" + std::to_string(Field(done[0], "frame")) + ","})
                   .empty());
}

// Test play of the cave stage with Down held from the first frame: the scroll carries the terrain
// onto the ship flying in, which the protection does not keep alive for ever. Within 6 s the
// protection has ended, and the buried ship has met the terrain.
TEST(PlayerTerrain, AShipBuriedInTheTerrainIsNotProtectedForEver) {
  e2e::TempFolder temp("player_buried");
  const std::string dist = temp / "dist";
  ASSERT_TRUE(e2e::LinkProgramFolder(dist, "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "down.script", "at 1 key DOWN Down\n"));
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--play-stage", "Caverna", "--fixed-step", "15", "--seed", "1",
                                "--frames", "1400", "--script", temp / "down.script", "--trace", temp / "run.trace",
                                "--draw", "shots"},
      "", 300);
  const auto trace = e2e::ReadLines(temp / "run.trace");
  const auto start = e2e::FindLines(trace, {"\"event\":\"test_play_start\""});
  ASSERT_EQ(start.size(), 1u) << run.output;
  const auto ends = e2e::FindLines(trace, {"\"event\":\"ship_protection_end\""});
  ASSERT_FALSE(ends.empty()) << "the protection never ended";
  EXPECT_LE(Field(ends[0], "frame") - Field(start[0], "frame"), 400) << "6 s of 15 ms frames";
  // Every protection after a loss ends too (the run goes on for 21 s).
  const auto respawns = e2e::FindLines(trace, {"\"event\":\"ship_respawn\""});
  for (const std::string& respawn : respawns) {
    const long frame = Field(respawn, "frame");
    bool ended = frame + 400 > Field(trace.back(), "frame");
    for (const std::string& end : ends) ended = ended || (Field(end, "frame") > frame && Field(end, "frame") <= frame + 400);
    EXPECT_TRUE(ended) << respawn;
  }
}

}  // namespace
