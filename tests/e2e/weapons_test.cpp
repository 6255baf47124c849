// The power-up bar and every weapon, headless, on a copy of the sample stage with a metal floor,
// pillars and radar stations added under the ship's path: the tester's cheat word "capsula"
// hands the ship capsules, the weapon key takes what the lit slot offers, and a screenshot of
// each weapon in flight (with two options trailing and firing) goes to the test's folder (kept in
// SKARNID_WEAPON_SHOTS when that is set): the missiles fall onto the floor, crawl along it, climb
// the pillars and home in on the radars. The trace shows the cursor walking the bar, wrapping
// after nine and staying on a maxed slot. A second run on a stage of 30 seconds shows the time in
// yellow below 20 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

long Field(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -999999 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

std::string Text(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "?";
  const size_t from = at + key.size() + 4;
  return line.substr(from, line.find('"', from) - from);
}

// A program folder copy with a windowed display.
std::string CopyDist(const e2e::TempFolder& temp) {
  const std::string dist = temp / "dist";
  EXPECT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  EXPECT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", "[Pantalla]\r\nPantallaCompleta=0\r\n"));
  return dist;
}

// The sample stage's copy gets a metal floor at Y 400 from X 560 on, a pillar with a lamp on top
// and two radar stations (ground base kind 12, no shots, 60 hits) standing on the floor, placed
// along the stretch the ship flies over while it fires its missiles: the first missiles land on
// free floor, the land missiles crawl to the pillar, the hawk missiles climb it, the homing
// missiles find the radars within their reach. Returns the radars' enemy ids.
std::vector<int> AddFloorAndRadars(const std::string& dist) {
  const std::string stage = dist + "/Mapas/Orbita";
  std::string map, events, enemies;
  EXPECT_TRUE(platform::ReadFileBytes(stage + "/mapa.pmg", map));
  EXPECT_TRUE(platform::ReadFileBytes(stage + "/eventos.pme", events));
  EXPECT_TRUE(platform::ReadFileBytes(stage + "/Enemigos.ini", enemies));
  constexpr int kFloorY = 400, kTile = 32;
  map += "560," + std::to_string(kFloorY) + ",80,1,1,base_metal.bmp,0,0,0,255,0,\r\n";
  map += "1040," + std::to_string(kFloorY - 3 * kTile) + ",1,3,1,base_metal.bmp,0,0,0,255,0,\r\n";
  map += "1048," + std::to_string(kFloorY - 3 * kTile - 16) + ",1,1,2,luz.bmp,1,60,0,200,1,\r\n";
  std::vector<int> radars;
  int id = 200;
  for (int x : {1170, 1400}) {
    // Spawned a screen width ahead, as the stage's own bases are.
    events += std::to_string(x - 660) + ",0," + std::to_string(x) + "," + std::to_string(kFloorY - 48) + ",12,0,0,0,0," +
              std::to_string(id) + ",0," + std::to_string(x - 660) + ",0,0,0,A,B,7,0,0,0,\r\n";
    radars.push_back(id++);
  }
  enemies += "\r\n[Base_12A]\r\nNHits=60\r\n";
  EXPECT_TRUE(platform::WriteFileBytes(stage + "/mapa.pmg", map));
  EXPECT_TRUE(platform::WriteFileBytes(stage + "/Enemigos.ini", enemies));
  EXPECT_TRUE(e2e::ReplaceEvents(dist, stage, events));
  return radars;
}

// Builds the script: the profile name, the menu, the room, play; then timed cheats and keys.
class Script {
public:
  explicit Script(int stepMs) : scale_(100.0 / stepMs) {
    // The menu and room take the same time at any frame length.
    Line(5, "text \"Pilot\"");
    Line(At(8), "key PRESS Return");
    Line(At(80), "key PRESS Space");
    Line(At(100), "key PRESS Space");
    Line(At(120), "key PRESS Space");
    frame_ = At(140);   // playing by now
  }
  // The frame of a moment given in tenths of a second.
  int At(int tenths) const { return static_cast<int>(tenths * scale_ + 0.5); }
  void Word(const std::string& word) {
    Line(frame_, "text \"" + word + "\"");
    Line(frame_ + 1, "key PRESS Return");
    frame_ += 2;
  }
  void Capsules(int n) {
    for (int i = 0; i < n; ++i) Word("capsula");
  }
  void Take() {
    Line(frame_, "key PRESS M");
    frame_ += 2;
  }
  void Key(const std::string& how, const std::string& key) { Line(frame_, "key " + how + " " + key); }
  // Holds a key for `frames`.
  void Hold(const std::string& key, int frames) {
    Key("DOWN", key);
    frame_ += frames;
    Key("UP", key);
  }
  // Lets `frames` pass, then a screenshot named `name`; the ship sways up or down meanwhile so
  // the options trail it: for the first half, or (with `lastFrames`) only for the last frames, so
  // that the ship holds its height until then.
  void Shot(const std::string& name, int frames, int lastFrames = 0) {
    const char* way = sway_++ % 2 ? "Up" : "Down";
    const int from = lastFrames ? frame_ + frames - lastFrames : frame_;
    Line(from, std::string("key DOWN ") + way);
    Line(lastFrames ? frame_ + frames : frame_ + frames / 2, std::string("key UP ") + way);
    frame_ += frames;
    shots_.push_back({frame_, name});
    ++frame_;
  }
  void Wait(int frames) { frame_ += frames; }
  int Frame() const { return frame_; }
  const std::string& Text() const { return text_; }
  struct Shot_ { int frame; std::string name; };
  const std::vector<Shot_>& Shots() const { return shots_; }

private:
  void Line(int frame, const std::string& event) { text_ += "at " + std::to_string(frame) + " " + event + "\n"; }
  double scale_;
  int frame_ = 0;
  int sway_ = 0;
  std::string text_;
  std::vector<Shot_> shots_;
};

TEST(Weapons, TheBarWalksAndEveryWeaponFlies) {
  e2e::TempFolder temp("weapons");
  const std::string dist = CopyDist(temp);
  const std::vector<int> radars = AddFloorAndRadars(dist);
  const char* keep = std::getenv("SKARNID_WEAPON_SHOTS");
  const std::string shotDir = keep ? keep : temp.Path();

  // 16 ms frames: the diagonal chains move one segment width in two frames, so they show
  // unbroken.
  Script s(16);
  s.Word("inmortal");
  // Into the middle of the screen; the start-up protection (4 s) ends.
  s.Hold("Down", 40);
  s.Hold("Right", 60);
  s.Wait(160);
  s.Key("DOWN", "Space");   // fire held from here on
  // Two options: the option slot twice.
  s.Capsules(8), s.Take();
  s.Capsules(8), s.Take();
  // Ten capsules: the cursor wraps from 9 to 1; speed up.
  s.Capsules(10), s.Take();
  // The beam to 8-way.
  for (int i = 0; i < 3; ++i) s.Capsules(3), s.Take();
  s.Shot("beam_8way", 40);
  // The beam slot is exhausted: the cursor stays on it.
  s.Capsules(3), s.Take();
  s.Capsules(3), s.Take();   // ripple
  s.Capsules(6), s.Take();   // super ripple
  s.Shot("super_ripple", 40);
  const char* lasers[] = {"laser", "meteo", "screw"};
  for (const char* laser : lasers) {
    s.Capsules(7), s.Take();
    s.Shot(laser, 40);
  }
  // The missiles before the side weapons, so that no diagonal chain crosses their path, with the
  // ship kept to the left and the floor ahead of it: the plain missile falls and ends on the
  // floor, the land missile crawls along it, the hawk climbs the pillar, the homing one curves
  // into a radar. A source fires its next missile when its last one has ended: the land missiles
  // need time to land and crawl, the homing ones to arc up and over.
  const char* missiles[] = {"missile", "land_missile", "hawk_missile", "homing_missile"};
  s.Hold("Left", 40);
  const int flight[] = {80, 112, 80, 140};
  for (int i = 0; i < 4; ++i) {
    s.Capsules(2), s.Take();
    s.Shot(missiles[i], flight[i], 14);
  }
  s.Hold("Right", 40);
  s.Capsules(4), s.Take();
  s.Capsules(4), s.Take();
  s.Shot("up_laser_expand", 50);
  for (int i = 0; i < 3; ++i) s.Capsules(5), s.Take();
  s.Shot("diagonal_quad", 60);
  s.Capsules(9);
  s.Shot("hud_bar_shield_lit", 4);
  s.Take();
  s.Shot("front_shield", 30);
  s.Capsules(9), s.Take();
  s.Shot("force_field", 30);
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script", s.Text()));

  std::vector<std::string> args = {"--root", dist, "--fixed-step", "16", "--seed", "7", "--frames",
                                   std::to_string(s.Frame() + 1), "--script", temp / "play.script",
                                   "--trace", shotDir + "/run.trace"};
  for (const auto& shot : s.Shots())
    args.insert(args.end(), {"--screenshot", std::to_string(shot.frame) + ":" + shotDir + "/" + shot.name + ".png"});
  const e2e::RunResult run = e2e::RunProgram(dist + "/SkarnidOnline", args, "", 300);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(shotDir + "/run.trace");

  // Every power-up in order, each once.
  std::vector<std::string> taken;
  for (const std::string& line : e2e::FindLines(trace, {"\"event\":\"weapon_taken\""})) taken.push_back(Text(line, "text"));
  EXPECT_EQ(taken, (std::vector<std::string>{"OPTION #1", "OPTION #2", "SPEED UP#1", "TAIL BEAM", "4-WAY BEAM",
                                             "8-WAY BEAM", "RIPPLE", "SUPER RIPPLE", "LASER", "METEO", "SCREW",
                                             "MISSILE", "LAND MISSILE", "HAWK MISSILE", "HOMING MISSILE",
                                             "UP LASER", "UP LASER EXPAND", "DIAGONAL LASER", "DIAGONAL REFLEX",
                                             "DIAGONAL QUAD", "SHIELD", "FORCE FIELD"}));
  // The homing missiles curve into the radars: hits of 4 on them (a homing missile's damage;
  // nothing else of the ship's does 4).
  int homingHits = 0;
  for (const std::string& line : e2e::FindLines(trace, {"\"event\":\"enemy_hit\"", "\"damage\":4,"}))
    homingHits += std::count(radars.begin(), radars.end(), Field(line, "id")) ? 1 : 0;
  EXPECT_GE(homingHits, 2);
  const auto options = e2e::FindLines(trace, {"\"event\":\"option_gained\""});
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(Field(options[1], "count"), 2);

  // The cursor: each capsule moves it one slot on from where it stood (0 after a taken
  // power-up), wrapping from 9 to 1; a maxed slot keeps it.
  int cursor = 0, wraps = 0, keptOnMaxed = 0, capsules = 0;
  std::string text;
  for (const std::string& line : trace) {
    if (line.find("\"event\":\"weapon_taken\"") != std::string::npos) cursor = 0;
    if (line.find("\"event\":\"capsule_taken\"") == std::string::npos) continue;
    ++capsules;
    const int now = static_cast<int>(Field(line, "cursor"));
    EXPECT_EQ(now, cursor % 9 + 1) << line;
    wraps += cursor == 9 && now == 1;
    keptOnMaxed += cursor == 3 && text.empty() && now == 4;
    cursor = now;
    text = Text(line, "text");
  }
  EXPECT_EQ(capsules, 117);
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(keptOnMaxed, 1) << "the exhausted beam slot kept the cursor for the next capsule";

  // Each screenshot was written and shows the HUD and the ship's weapons.
  for (const auto& shot : s.Shots()) {
    e2e::Picture picture;
    ASSERT_TRUE(picture.Load(shotDir + "/" + shot.name + ".png")) << shot.name;
    // Light in the playing field: the shots, options and ships are bright on the dark sky.
    const int bright = picture.Count(0, 40, picture.Width(), 440, [](uint32_t c) {
      return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 600;
    });
    EXPECT_GT(bright, 150) << shot.name;
  }
}

TEST(Weapons, TheTimeTurnsYellowBelowTwentySeconds) {
  e2e::TempFolder temp("weapons_time");
  const std::string dist = CopyDist(temp);
  const std::string stage = dist + "/Mapas/Orbita";
  std::string config;
  ASSERT_TRUE(platform::ReadFileBytes(stage + "/Config.ini", config));
  const size_t at = config.find("Tiempo=300");
  ASSERT_NE(at, std::string::npos);
  config.replace(at, 10, "Tiempo=30");
  ASSERT_TRUE(platform::WriteFileBytes(stage + "/Config.ini", config));
  ASSERT_TRUE(e2e::RestampDigest(dist, stage));

  Script s(100);
  s.Word("inmortal");
  s.Wait(120);   // 12 s of the 30
  s.Shot("time_yellow", 4);
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script", s.Text()));
  const std::string shot = temp / "time.png";
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--fixed-step", "100", "--frames", std::to_string(s.Frame() + 1), "--script",
       temp / "play.script", "--screenshot", std::to_string(s.Shots()[0].frame) + ":" + shot, "--trace", temp / "run.trace"},
      "", 300);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot));
  // The time counter at (321, 7) of the layout, 3 big digits; the layout is centred.
  const int x0 = (picture.Width() - 640) / 2 + 321;
  auto count = [&](auto match) { return picture.Count(x0, 7, x0 + 48, 23, match); };
  const int yellow = count([](uint32_t c) { return (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) > 150 && (c & 0xFF) < 110; });
  const int blue = count([](uint32_t c) { return (c & 0xFF) > 180 && (c >> 16 & 0xFF) < 150; });
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(blue, 0);
  const auto states = e2e::FindLines(e2e::ReadLines(temp / "run.trace"), {"\"event\":\"state\"", "\"to\":6"});
  EXPECT_EQ(states.size(), 1u);
}

}  // namespace
