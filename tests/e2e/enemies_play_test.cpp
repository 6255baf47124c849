// The enemies of a stage, end to end and headless: the sample stage's copy plays the events of
// tests/e2e/data/enemy_stage (air kinds 1, 4 and 5, one event repeating) with its background
// picture off and exact aim. The ship stands still where it flies in: a kind-4 flyer rams it,
// later the homing kind 1 does, then the watchers' aimed shots destroy it. The trace and the
// screenshots show each spawn at its scroll position, the shots, the destructions and their
// causes, and the enemies, a shot and an explosion drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

constexpr int kFrameMs = 20;
constexpr double kScrollPerFrame = 6.0 / 128 * kFrameMs;   // FlameLevel 6 at factor 1.0
constexpr int kShotFrom = 700, kShotTo = 1300, kShotEvery = 10;

long Field(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -999999 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

struct Spawn {
  long frame, x, y, lead;
};

class EnemiesPlay : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
    const std::string stage = dist + "/Mapas/Orbita";
    for (const char* file : {"eventos.pme", "mapa.pmg"})
      ASSERT_EQ(std::system(("cp '" SKARNID_SOURCE_DIR "/tests/e2e/data/enemy_stage/" + std::string(file) + "' '" +
                             stage + "/'").c_str()),
                0);
    std::string config;
    ASSERT_TRUE(platform::ReadFileBytes(stage + "/Config.ini", config));
    for (auto [from, to] : {std::pair<std::string, std::string>{"PrecisionDisparo=64", "PrecisionDisparo=1"},
                            {"Grafico=fondo_planeta.bmp", "Grafico="}}) {
      const size_t at = config.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      config.replace(at, from.size(), to);
    }
    ASSERT_TRUE(platform::WriteFileBytes(stage + "/Config.ini", config));
    ASSERT_TRUE(e2e::RestampDigest(dist, stage));
    ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", "[Pantalla]\r\nPantallaCompleta=0\r\n"));
    // The profile name, the menu's first item (once the menu takes keys), the room's stage and
    // play; then no key at all.
    ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script",
                                         "at 5 text \"Pilot\"\n"
                                         "at 8 key PRESS Return\n"
                                         "at 120 key PRESS Space\n"
                                         "at 140 key PRESS Space\n"
                                         "at 160 key PRESS Space\n"
                                         "at 180 key PRESS Space\n"));
    std::vector<std::string> args = {"--root", dist, "--seed", "5", "--fixed-step", std::to_string(kFrameMs),
                                     "--frames", std::to_string(kShotTo), "--script", temp / "play.script",
                                     "--trace", temp / "run.trace"};
    for (int f = kShotFrom; f < kShotTo; f += kShotEvery) {
      args.push_back("--screenshot");
      args.push_back(std::to_string(f) + ":" + Shot(f));
    }
    const e2e::RunResult run = e2e::RunProgram(dist + "/SkarnidOnline", args, "", 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    trace = e2e::ReadLines(temp / "run.trace");
    for (const std::string& line : e2e::FindLines(trace, {"\"event\":\"enemy_spawn\""}))
      spawns[Field(line, "id")].push_back({Field(line, "frame"), Field(line, "x"), Field(line, "y"), Field(line, "lead")});
  }
  std::string Shot(int frame) const { return temp / ("frame" + std::to_string(frame) + ".png"); }
  // The first screenshot taken `after` frames or more after `frame`.
  int ShotFrameAfter(long frame, int after) const {
    const long f = frame + after;
    return static_cast<int>(kShotFrom + (f - kShotFrom + kShotEvery - 1) / kShotEvery * kShotEvery);
  }
  // The screen x of world x at `frame`: the world scrolls by the same amount every frame, so the
  // lead position of a spawn dates the scroll.
  double ScreenX(double worldX, long frame) const {
    const Spawn& ref = spawns.at(4).front();
    return worldX - (ref.lead + (frame - ref.frame) * kScrollPerFrame);
  }

  e2e::TempFolder temp{"enemies_play"};
  std::string dist = temp / "dist";
  std::vector<std::string> trace;
  std::map<long, std::vector<Spawn>> spawns;   // by enemy Id
};

bool Lit(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 240; }
// The acid yellow-green of the enemy bullets' body, a colour nothing else on screen holds.
bool Acid(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return g > 200 && r > 150 && g - b >= 120;
}

TEST_F(EnemiesPlay, SpawnsShotsRammingAndAShotDestroyTheShip) {
  // Each one-shot event at its scroll position (one per frame when they share it), the repeating
  // one every 1500 ms while the ship is within 100...400.
  struct OneShot { long id, pos, x, y; } oneShots[] = {{2, 200, 840, 115}, {3, 420, 1060, 330}, {4, 450, 1050, 128},
                                                       {5, 450, 1110, 150}};
  for (const OneShot& e : oneShots) {
    ASSERT_EQ(spawns[e.id].size(), 1u) << e.id;
    const Spawn& s = spawns[e.id][0];
    EXPECT_GE(s.lead, e.pos) << e.id;
    EXPECT_LE(s.lead, e.pos + 2) << e.id;
    EXPECT_EQ(s.x, e.x);
    EXPECT_EQ(s.y, e.y);
  }
  EXPECT_EQ(spawns[5][0].frame, spawns[4][0].frame + 1) << "same position: consecutive frames";
  const std::vector<Spawn>& repeated = spawns[1];
  ASSERT_GE(repeated.size(), 3u);
  EXPECT_GE(repeated.front().lead, 100);
  for (size_t i = 0; i < repeated.size(); ++i) {
    EXPECT_LE(repeated[i].lead, 400);
    if (i) EXPECT_GE(repeated[i].frame - repeated[i - 1].frame, 1500 / kFrameMs);
  }
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"enemy_unknown\""}).empty());

  // Aimed shots from the watchers; the rams and the shot destroy the ship.
  const auto aimed = e2e::FindLines(trace, {"\"event\":\"enemy_shot\"", "\"type\":\"aimed\""});
  ASSERT_FALSE(aimed.empty());
  for (const std::string& line : aimed) EXPECT_TRUE(Field(line, "id") == 4 || Field(line, "id") == 5) << line;
  const auto rammed = e2e::FindLines(trace, {"\"event\":\"ship_destroyed\"", "\"cause\":\"enemy\""});
  const auto shot = e2e::FindLines(trace, {"\"event\":\"ship_destroyed\"", "\"cause\":\"shot\""});
  ASSERT_GE(rammed.size(), 1u);
  ASSERT_GE(shot.size(), 1u);
  // The flyer that rammed died with it, hit by the ship.
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"enemy_die\"", "\"id\":2,", "\"by\":1,",
                                   "\"frame\":" + std::to_string(Field(rammed[0], "frame") - 1) + ","})
                .size(),
            1u);

  // Drawn: the explosion where the shot destroyed the ship, the watchers in the same picture.
  const long death = Field(shot[0], "frame");
  ASSERT_LT(death + 10, kShotTo) << "the shot came too late for the screenshots";
  const int f = ShotFrameAfter(death, 4);
  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(Shot(f)));
  const int cx = static_cast<int>(ScreenX(Field(shot[0], "x") + 20, f)), cy = static_cast<int>(Field(shot[0], "y") + 14);
  const int explosion = picture.Count(cx - 24, cy - 24, cx + 24, cy + 24, Lit);
  const int empty = picture.Count(400, 300, 448, 348, Lit);
  EXPECT_GT(explosion, 250) << "frame " << f << " around " << cx << "," << cy;
  EXPECT_LT(empty, 60);
  for (long id : {4L, 5L}) {
    const Spawn& s = spawns[id][0];
    const int x = static_cast<int>(ScreenX(s.x, f));
    EXPECT_GT(picture.Count(x, s.y, x + 36, s.y + 36, Lit), 300) << "watcher " << id << " at " << x;
  }
  // A shot just fired by the green watcher (variant B), left of it toward the ship.
  const auto greenShots = e2e::FindLines(aimed, {"\"id\":4,"});
  ASSERT_FALSE(greenShots.empty());
  bool seen = false;
  for (const std::string& line : greenShots) {
    const long fired = Field(line, "frame");
    if (fired < kShotFrom || fired + kShotEvery >= kShotTo) continue;
    const int g = ShotFrameAfter(fired, 0);
    e2e::Picture p;
    ASSERT_TRUE(p.Load(Shot(g)));
    const Spawn& s = spawns[4][0];
    const int x = static_cast<int>(ScreenX(s.x, g));
    seen = seen || p.Count(x - 40, s.y - 10, x + 6, s.y + 14, Acid) >= 6;
  }
  EXPECT_TRUE(seen) << "no aimed shot drawn beside the green watcher";
}

}  // namespace
