// The autopilot flies the shipped stages, headless, with the real program
// (`SkarnidOnline --play-stage NAME --autopilot`): every stage folder of the built program's
// Mapas (found at run time) with the cheat words for invulnerability and the full set, at the
// game's 15 ms frames and at 10 and 33 ms, and the level 1 stage without cheats in five seeds.
// Each flight runs in its own program folder (links to the built data, its own settings), two
// flights at a time, drawing only the frames it photographs (--draw shots).
//
// The 15 ms cheat flights also photograph their stage every 2 s; each stage's test writes the
// pictures of its start, middle, busiest moment and boss as its row of the contact sheet
// (contact_sheets/stages/) and lays every row there into contact_sheets/stages.png.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kDist = SKARNID_DIST_DIR;
const std::string kSheetDir = kDist + "/../contact_sheets";
constexpr int kFlightsAtOnce = 2;      // the build machine's cores
constexpr int kGameStepMs = 15;        // the game's own frame interval
constexpr int kShotEveryMs = 2000;     // contact sheet pictures: every 2 s of a cheat flight
constexpr int kFlightSeconds = 1200;   // wall-clock bound of one flight (a 15 ms flight runs 30000 frames)

struct Stage {
  std::string folder;
  int level = 0;
  int timeLimit = 0;   // seconds
};

// Every stage folder the built program ships, with its level and time limit.
std::vector<Stage> ShippedStages() {
  std::vector<Stage> stages;
  for (const auto& entry : fs::directory_iterator(kDist + "/Mapas")) {
    if (!entry.is_directory()) continue;
    platform::IniFile config((entry.path() / "Config.ini").string());
    if (!config.Load()) continue;
    stages.push_back({entry.path().filename().string(), config.ReadInteger("Datos", "Nivel", 0),
                      config.ReadInteger("Datos", "Tiempo", 0)});
  }
  std::sort(stages.begin(), stages.end(), [](const Stage& a, const Stage& b) {
    return a.level != b.level ? a.level < b.level : a.folder < b.folder;
  });
  return stages;
}

struct Flight {
  Stage stage;
  uint64_t seed = 1;
  bool cheats = false;
  bool photographs = false;   // every 2 s
  int stepMs = kGameStepMs;
  std::string folder;   // its program folder
  e2e::RunResult run;
  std::vector<std::string> trace;

  std::string Trace() const { return folder + "/flight.trace"; }
  std::string Shot(int frame) const { return folder + "/shot" + std::to_string(frame) + ".png"; }
  int Frames() const { return (stage.timeLimit + 60) * 1000 / stepMs; }   // past the limit: the flight ends itself
  int ShotEvery() const { return kShotEveryMs / stepMs; }
};

// The frame of the first (or the last) trace line holding every fragment; -1 when there is none.
int FrameOf(const std::vector<std::string>& trace, std::initializer_list<std::string_view> fragments,
            bool last = false) {
  int frame = -1;
  for (const std::string& line : trace) {
    if (!std::all_of(fragments.begin(), fragments.end(),
                     [&](std::string_view f) { return line.find(f) != std::string::npos; }))
      continue;
    frame = std::atoi(line.c_str() + line.find(':') + 1);
    if (!last) break;
  }
  return frame;
}

// A program folder of its own: the built program's files and data folders linked, the settings
// file (a pilot's name, windowed) written. Each stage's Info.ini is a copy: a flight that ends
// writes the stage's record there, and the built program's own stays as it is for the suites
// running beside (the menu demo's test checks that the demo wrote none).
bool MakeFlightFolder(const std::string& folder) {
  if (!e2e::LinkProgramFolder(folder, "[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n"))
    return false;
  std::error_code error;
  fs::remove(folder + "/Mapas", error);
  for (const auto& stage : fs::directory_iterator(kDist + "/Mapas")) {
    const fs::path dir = fs::path(folder) / "Mapas" / stage.path().filename();
    fs::create_directories(dir, error);
    for (const auto& entry : fs::directory_iterator(stage.path()))
      if (entry.path().filename() == "Info.ini")
        fs::copy_file(entry.path(), dir / "Info.ini", error);
      else
        fs::create_symlink(entry.path(), dir / entry.path().filename(), error);
    if (error) return false;
  }
  return true;
}

// Runs the flights in their order, kFlightsAtOnce at a time (the next one starts as soon as one
// ends), and reads their traces.
void Fly(std::vector<Flight>& flights, const std::string& parent) {
  std::vector<std::vector<std::string>> args;
  for (Flight& f : flights) {
    f.folder = parent + "/" + f.stage.folder + "-" + std::to_string(f.seed) + "-" + std::to_string(f.stepMs) +
               (f.cheats ? "-cheats" : "");
    ASSERT_TRUE(MakeFlightFolder(f.folder)) << f.folder;
    args.push_back({"--root", f.folder, "--fixed-step", std::to_string(f.stepMs), "--seed", std::to_string(f.seed),
                    "--frames", std::to_string(f.Frames()), "--trace", f.Trace(), "--play-stage", f.stage.folder,
                    "--autopilot"});
    if (f.cheats) {
      // Invulnerable and fully armed: typed in the first second of play.
      ASSERT_TRUE(platform::WriteFileBytes(f.folder + "/cheats.script",
                                           "at 6 text \"inmortal\"\nat 7 key PRESS Return\n"
                                           "at 9 text \"arsenal\"\nat 10 key PRESS Return\n"));
      args.back().insert(args.back().end(), {"--script", f.folder + "/cheats.script"});
    }
    // Only the frames of (and just before) the photographs are drawn: several times faster, and
    // play is the same (Autopilot.SkippingTheDrawingChangesNothingOfPlay).
    args.back().insert(args.back().end(), {"--draw", "shots"});
    if (f.photographs)
      for (int frame = f.ShotEvery(); frame < f.Frames(); frame += f.ShotEvery())
        args.back().insert(args.back().end(), {"--screenshot", std::to_string(frame) + ":" + f.Shot(frame)});
  }
  size_t next = 0;
  std::mutex taking;
  auto pilot = [&] {
    for (;;) {
      size_t i;
      {
        const std::lock_guard<std::mutex> lock(taking);
        if (next == flights.size()) return;
        i = next++;
      }
      flights[i].run = e2e::RunningProgram(kDist + "/SkarnidOnline", args[i]).Wait(kFlightSeconds);
    }
  };
  std::vector<std::thread> pilots;
  for (int n = 0; n < kFlightsAtOnce; ++n) pilots.emplace_back(pilot);
  for (std::thread& t : pilots) t.join();
  for (Flight& f : flights) f.trace = e2e::ReadLines(f.Trace());
}

// Enemies the ship destroyed out of those that appeared (the stage's and those bases and bosses
// released).
std::string Tally(const Flight& f) {
  const size_t destroyed = e2e::FindLines(f.trace, {"\"event\":\"enemy_die\"", "\"by\":1,"}).size();
  const size_t appeared = e2e::FindLines(f.trace, {"\"event\":\"enemy_spawn\""}).size() +
                          e2e::FindLines(f.trace, {"\"event\":\"enemy_release\""}).size();
  return std::to_string(destroyed) + " of " + std::to_string(appeared) + " enemies destroyed";
}

// The photograph (a multiple of ShotEvery) after the most enemy shots fired in the second
// before it: the busiest moment, with enemy shots in flight.
int BusiestFrame(const Flight& f) {
  std::vector<int> fired;
  for (const std::string& line : e2e::FindLines(f.trace, {"\"event\":\"enemy_shot\""}))
    fired.push_back(std::atoi(line.c_str() + line.find(':') + 1));
  const int window = 1000 / f.stepMs;
  int best = f.ShotEvery(), most = -1;
  for (int frame = f.ShotEvery(); frame < f.Frames(); frame += f.ShotEvery()) {
    const auto count = std::count_if(fired.begin(), fired.end(), [&](int n) { return n > frame - window && n <= frame; });
    if (count > most) {
      most = static_cast<int>(count);
      best = frame;
    }
  }
  return best;
}

// The pictures nearest the start, the middle of the way to the boss, the busiest moment, the
// first boss (where the campaign's flights without cheats lose most ships: the mid-boss, or a lone
// boss's first volley) and the last boss of a photographed flight: its stage's row of the
// contact sheet, written to
// contact_sheets/stages/ (named by level and stage). Then every row there, in that order, makes
// contact_sheets/stages.png: the stages' tests run side by side, and the last to finish lays
// the whole sheet (each writes it to a file of its own first and renames it into place).
void WriteContactSheet(const Flight& f) {
  constexpr int kW = 360, kH = 240, kColumns = 5;
  SDL_Surface* row = SDL_CreateRGBSurfaceWithFormat(0, kColumns * kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(row, nullptr, 0xFF202020);
  auto nearestShot = [&f](int frame) {
    const int every = f.ShotEvery();
    const int n = std::max(1, (frame + every / 2) / every);
    return f.Shot(std::min(n * every, (f.Frames() - 1) / every * every));
  };
  // The last boss 8 s after it came, or 2 s before it fell when it fell sooner.
  const int bossFrame = FrameOf(f.trace, {"\"event\":\"enemy_spawn\"", "\"class\":\"M\""}, true);
  const int bossDown = FrameOf(f.trace, {"\"event\":\"enemy_die\"", "\"class\":\"M\""}, true);
  int boss = bossFrame > 0 ? bossFrame + 8000 / f.stepMs : f.Frames() - 1;
  if (bossDown > bossFrame && bossFrame > 0) boss = std::max(bossFrame, std::min(boss, bossDown - 2000 / f.stepMs));
  // The first boss 8 s after it came, or 2 s before it fell; a lone boss 1 s after its first volley.
  const int firstBoss = FrameOf(f.trace, {"\"event\":\"enemy_spawn\"", "\"class\":\"M\""});
  const int firstDown = FrameOf(f.trace, {"\"event\":\"enemy_die\"", "\"class\":\"M\""});
  const int volley = FrameOf(f.trace, {"\"event\":\"boss_volley\""});
  int hardest = firstBoss + 8000 / f.stepMs;
  if (firstDown > firstBoss) hardest = std::max(firstBoss, std::min(hardest, firstDown - 2000 / f.stepMs));
  if (firstBoss == bossFrame && volley > 0) hardest = volley + 1000 / f.stepMs;
  const int start = 40;
  const int frames[kColumns] = {start, (start + boss) / 2, BusiestFrame(f), hardest, boss};
  for (int column = 0; column < kColumns; ++column) {
    SDL_Surface* shot = IMG_Load(nearestShot(frames[column]).c_str());
    if (!shot) continue;
    SDL_Rect to{column * kW, 0, kW - 2, kH - 2};
    SDL_BlitScaled(shot, nullptr, row, &to);
    SDL_FreeSurface(shot);
  }
  const fs::path rows = fs::path(kSheetDir) / "stages";
  fs::create_directories(rows);
  char name[64];
  std::snprintf(name, sizeof name, "%02d-", f.stage.level);
  IMG_SavePNG(row, (rows / (name + f.stage.folder + ".png")).string().c_str());
  SDL_FreeSurface(row);

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(rows))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kColumns * kW, kH * static_cast<int>(files.size()), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(sheet, nullptr, 0xFF202020);
  for (size_t i = 0; i < files.size(); ++i) {
    SDL_Surface* picture = IMG_Load(files[i].string().c_str());
    if (!picture) continue;
    SDL_Rect to{0, static_cast<int>(i) * kH, kColumns * kW, kH};
    SDL_BlitSurface(picture, nullptr, sheet, &to);
    SDL_FreeSurface(picture);
  }
  const std::string mine = kSheetDir + "/stages.png." + f.stage.folder;
  IMG_SavePNG(sheet, mine.c_str());
  SDL_FreeSurface(sheet);
  std::error_code ignored;
  fs::rename(mine, kSheetDir + "/stages.png", ignored);
}

// The hits on bosses: on their cores, and on the parts they are beaten by (arms' joints, pods, a
// maw), which carry no id of their own, while a boss is up.
size_t BossHits(const Flight& f) {
  size_t hits = 0;
  int bossesUp = 0;
  for (const std::string& line : f.trace) {
    const bool boss = line.find("\"class\":\"M\"") != std::string::npos;
    if (boss && line.find("\"event\":\"enemy_spawn\"") != std::string::npos) ++bossesUp;
    if (boss && line.find("\"event\":\"enemy_die\"") != std::string::npos) --bossesUp;
    if (line.find("\"event\":\"core_hit\"") != std::string::npos ||
        (bossesUp > 0 && line.find("\"event\":\"enemy_hit\",\"id\":0,") != std::string::npos))
      ++hits;
  }
  return hits;
}

// A flight with the cheat words that cleared its stage: both words typed, every boss destroyed by
// the ship, the last one within the time limit, then the stage clear. Its hits on bosses.
size_t ExpectClearedWithCheats(const Flight& f) {
  SCOPED_TRACE("stage " + f.stage.folder + " at " + std::to_string(f.stepMs) + " ms");
  EXPECT_EQ(f.run.exitCode, 0) << "not cleared; " << f.run.output;
  EXPECT_EQ(e2e::FindLines(f.trace, {"\"event\":\"cheat\""}).size(), 2u) << "both cheat words typed";
  // The stage's last boss ends it (a stage may have bosses on the way).
  const int bossDown = FrameOf(f.trace, {"\"event\":\"enemy_die\"", "\"class\":\"M\""}, true);
  const int clear = FrameOf(f.trace, {"\"step\":\"stage_clear\""});
  EXPECT_GT(bossDown, 0) << "the boss dies";
  // Every boss on the way too, whether its heart, its cores or its arms, pods or maw went.
  for (const std::string& death : e2e::FindLines(f.trace, {"\"event\":\"enemy_die\"", "\"class\":\"M\""}))
    EXPECT_NE(death.find("\"by\":1,"), std::string::npos) << "the ship destroyed it: " << death;
  EXPECT_GT(clear, bossDown) << "stage_clear follows the boss's death";
  EXPECT_TRUE(e2e::FindLines(f.trace, {"\"step\":\"time_over\""}).empty());
  EXPECT_LT(bossDown * f.stepMs, f.stage.timeLimit * 1000) << "the boss dies within the time limit";
  const size_t coreHits = e2e::FindLines(f.trace, {"\"event\":\"core_hit\""}).size(), bossHits = BossHits(f);
  std::printf("[ autopilot ] %-12s level %d at %2d ms: boss down at %5.1f s of %d s, %zu boss hits (%zu on cores), %s\n",
              f.stage.folder.c_str(), f.stage.level, f.stepMs, bossDown * f.stepMs / 1000.0, f.stage.timeLimit,
              bossHits, coreHits, Tally(f).c_str());
  return bossHits;
}

// Every shipped stage is flown with the cheat words at the game's own 15 ms frames and again at
// 10 and 33 ms: cleared at each, and whether a shot hits does not depend on the frame length, so
// the boss hits of the three flights are within 20 % of each other (the same bosses, their hit
// points spent, plus what the last volleys add). One test per stage, so the stages run in shards
// of their own beside the other end-to-end suites.
class AutopilotCampaign : public testing::TestWithParam<Stage> {};

TEST_P(AutopilotCampaign, ClearedWithCheatsAtEveryFrameLength) {
  e2e::TempFolder temp("autopilot_" + GetParam().folder);
  std::vector<Flight> flights;
  for (const int ms : {10, kGameStepMs, 33}) {   // the longest flight first
    Flight f;
    f.stage = GetParam();
    f.cheats = true;
    f.stepMs = ms;
    f.photographs = ms == kGameStepMs;
    flights.push_back(f);
  }
  Fly(flights, temp.Path());
  std::vector<size_t> hits;
  for (const Flight& f : flights) hits.push_back(ExpectClearedWithCheats(f));
  const auto [fewest, most] = std::minmax_element(hits.begin(), hits.end());
  EXPECT_GT(*fewest, 0u);
  EXPECT_LT(static_cast<double>(*most - *fewest), 0.2 * static_cast<double>(*most)) << "boss hits differ";
  WriteContactSheet(flights[1]);
}

INSTANTIATE_TEST_SUITE_P(Shipped, AutopilotCampaign, testing::ValuesIn(ShippedStages()),
                         [](const testing::TestParamInfo<Stage>& info) { return info.param.folder; });

TEST(Autopilot, ClearsTheLevelOneStageWithoutCheatsInOneOfFiveSeeds) {
  e2e::TempFolder temp("autopilot_fair");
  const std::vector<Stage> stages = ShippedStages();
  const auto levelOne = std::find_if(stages.begin(), stages.end(), [](const Stage& s) { return s.level == 1; });
  ASSERT_NE(levelOne, stages.end()) << "no level 1 stage is shipped";
  std::vector<Flight> flights;
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    Flight f;
    f.stage = *levelOne;
    f.seed = seed;
    flights.push_back(f);
  }
  // Two seeds at a time, until one clears the stage.
  int cleared = 0;
  std::vector<Flight> flown;
  for (size_t first = 0; first < flights.size() && cleared == 0; first += kFlightsAtOnce) {
    std::vector<Flight> pair(flights.begin() + first, flights.begin() + std::min(flights.size(), first + kFlightsAtOnce));
    Fly(pair, temp.Path());
    for (const Flight& f : pair)
      cleared += f.run.exitCode == 0 && !e2e::FindLines(f.trace, {"\"step\":\"stage_clear\""}).empty() ? 1 : 0;
    flown.insert(flown.end(), pair.begin(), pair.end());
  }
  for (const Flight& f : flown) {
    const bool clear = f.run.exitCode == 0 && !e2e::FindLines(f.trace, {"\"step\":\"stage_clear\""}).empty();
    EXPECT_TRUE(e2e::FindLines(f.trace, {"\"event\":\"cheat\""}).empty());
    std::printf("[ autopilot ] %s without cheats, seed %d: %s, %zu ships lost, %s\n", f.stage.folder.c_str(),
                static_cast<int>(f.seed), clear ? "cleared" : "not cleared",
                e2e::FindLines(f.trace, {"\"event\":\"ship_destroyed\""}).size(), Tally(f).c_str());
  }
  if (flown.size() < flights.size())
    std::printf("[ autopilot ] seeds %zu to %zu not flown: a seed cleared the stage\n", flown.size() + 1, flights.size());
  EXPECT_GE(cleared, 1);
}

// Nothing of play depends on drawing: the level 1 stage flown with the cheat words at 50 ms
// frames, once drawn whole and once with --draw shots (only the frames before its two photographs
// drawn), gives the same trace line for line (the folder aside) and both photographs.
TEST(Autopilot, SkippingTheDrawingChangesNothingOfPlay) {
  e2e::TempFolder temp("autopilot_draw");
  const Stage stage = ShippedStages().front();
  const int frames = (stage.timeLimit + 60) * 1000 / 50;
  std::vector<std::unique_ptr<e2e::RunningProgram>> runs;
  for (const char* draw : {"all", "shots"}) {
    const std::string root = temp / draw;
    ASSERT_TRUE(MakeFlightFolder(root));
    ASSERT_TRUE(platform::WriteFileBytes(root + "/cheats.script",
                                         "at 6 text \"inmortal\"\nat 7 key PRESS Return\n"
                                         "at 9 text \"arsenal\"\nat 10 key PRESS Return\n"));
    runs.push_back(std::make_unique<e2e::RunningProgram>(
        kDist + "/SkarnidOnline",
        std::vector<std::string>{"--root", root, "--fixed-step", "50", "--seed", "1", "--frames", std::to_string(frames),
                                 "--trace", root + "/flight.trace", "--script", root + "/cheats.script", "--screenshot",
                                 "600:" + root + "/a.png", "--screenshot", "1800:" + root + "/b.png", "--draw", draw,
                                 "--play-stage", stage.folder, "--autopilot"}));
  }
  std::vector<std::vector<std::string>> traces;
  for (const char* draw : {"all", "shots"}) {
    const e2e::RunResult run = runs[traces.size()]->Wait(kFlightSeconds);
    EXPECT_EQ(run.exitCode, 0) << draw << ": " << run.output;
    const std::string root = temp / draw;
    std::vector<std::string> trace = e2e::ReadLines(root + "/flight.trace");
    for (std::string& line : trace)
      for (size_t at = line.find(root); at != std::string::npos; at = line.find(root, at)) line.replace(at, root.size(), "ROOT");
    traces.push_back(std::move(trace));
    EXPECT_TRUE(fs::exists(root + "/a.png") && fs::exists(root + "/b.png")) << draw;
  }
  ASSERT_FALSE(e2e::FindLines(traces[0], {"\"step\":\"stage_clear\""}).empty()) << "a flight through the boss";
  ASSERT_EQ(traces[0].size(), traces[1].size());
  for (size_t i = 0; i < traces[0].size(); ++i) ASSERT_EQ(traces[0][i], traces[1][i]) << "line " << i + 1;
}

// A campaign's next stage starts with the ship the stage before ended with: a flight given a
// ship (--ship, the fields autopilot_end traces) keeps its score and levels. Speed 4 is past what
// the autopilot takes itself (speed up to 2, 3 when capsules carry the cursor past it); the
// invulnerable ship never loses them, so its end shows at least them, and its score is the given
// one and more. A malformed ship is refused before anything starts.
TEST(Autopilot, AFlightGivenAShipStartsWithItsWeaponsAndScore) {
  e2e::TempFolder temp("autopilot_ship");
  const std::string root = temp / "game";
  ASSERT_TRUE(MakeFlightFolder(root));
  ASSERT_TRUE(platform::WriteFileBytes(root + "/cheats.script", "at 6 text \"inmortal\"\nat 7 key PRESS Return\n"));
  const Stage stage = ShippedStages().front();
  const std::string given =
      "score=12345 lives=3 next_life=100000 number=1 speed=4 missile=2 beam=1 up=0 diagonal=0 ripple=0 laser=1 "
      "options=2 shield=0 strength=0 shots=4 weapon=0 cursor=0 state=0";
  const e2e::RunResult run = e2e::RunProgram(
      kDist + "/SkarnidOnline",
      {"--root", root, "--fixed-step", "50", "--seed", "1", "--frames", std::to_string((stage.timeLimit + 60) * 20),
       "--trace", root + "/flight.trace", "--script", root + "/cheats.script", "--draw", "shots", "--play-stage",
       stage.folder, "--autopilot", "--ship", given},
      "", kFlightSeconds);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto ends = e2e::FindLines(e2e::ReadLines(root + "/flight.trace"), {"\"event\":\"autopilot_end\""});
  ASSERT_EQ(ends.size(), 1u);
  const std::string& end = ends[0];
  const size_t shipAt = end.find("\"ship\":\"");
  ASSERT_NE(shipAt, std::string::npos) << end;
  std::string ship = end.substr(shipAt + 7);   // from the value's opening quote
  ship[0] = ' ';
  const auto field = [&ship](const std::string& key) {
    const size_t at = ship.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atoi(ship.c_str() + at + key.size() + 2);
  };
  EXPECT_NE(end.find("\"cleared\":true"), std::string::npos) << end;
  EXPECT_GT(field("score"), 12345) << end;
  EXPECT_GE(field("speed"), 4) << end;
  EXPECT_GE(field("missile"), 2) << end;
  EXPECT_GE(field("options"), 2) << end;
  EXPECT_GE(field("laser"), 1) << end;

  for (const char* bad : {"speed=2", "score=1 lives=3 speed=99"}) {
    const e2e::RunResult refused = e2e::RunProgram(
        kDist + "/SkarnidOnline", {"--root", root, "--frames", "5", "--play-stage", stage.folder, "--autopilot", "--ship", bad});
    EXPECT_EQ(refused.exitCode, 2) << bad << ": " << refused.output;
    EXPECT_NE(refused.output.find("--ship"), std::string::npos) << refused.output;
  }
}

// Time over ends the game of a ship that has no spare left, as it does one with spares: a copy
// of the level 1 stage with a 5-second limit, flown with no spare ship.
TEST(Autopilot, TimeOverEndsTheGameOfTheLastShip) {
  e2e::TempFolder temp("autopilot_time");
  const std::string root = temp / "game";
  ASSERT_TRUE(MakeFlightFolder(root));
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini",
                                       "[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n"
                                       "[Trucos]\r\nNumVidas=0\r\n"));
  const Stage stage = ShippedStages().front();
  const std::string stageDir = root + "/Mapas/" + stage.folder;
  fs::remove_all(root + "/Mapas");
  fs::create_directories(stageDir);
  for (const auto& entry : fs::directory_iterator(kDist + "/Mapas/" + stage.folder))
    if (entry.path().filename() == "Config.ini" || entry.path().filename() == "Info.ini")
      fs::copy_file(entry.path(), stageDir + "/" + entry.path().filename().string());
    else
      fs::create_symlink(entry.path(), stageDir + "/" + entry.path().filename().string());
  platform::IniFile config(stageDir + "/Config.ini");
  ASSERT_TRUE(config.Load());
  config.WriteInteger("Datos", "Tiempo", 5);
  ASSERT_TRUE(config.Save());
  ASSERT_EQ(e2e::RunProgram(kDist + "/skarnid-stage", {"fix-crc", stageDir}, "", 60).exitCode, 0);

  const e2e::RunResult run =
      e2e::RunProgram(kDist + "/SkarnidOnline",
                      {"--root", root, "--fixed-step", "100", "--seed", "1", "--frames", "400", "--trace",
                       temp / "time.trace", "--play-stage", stage.folder, "--autopilot"},
                      "", 120);
  EXPECT_EQ(run.exitCode, 1) << "not cleared; " << run.output;
  const auto trace = e2e::ReadLines(temp / "time.trace");
  const int over = FrameOf(trace, {"\"step\":\"time_over\""});
  EXPECT_GE(over, 40) << "in the last second of 5 s of 100 ms frames";
  EXPECT_LE(over, 60);
  EXPECT_EQ(e2e::FindLines(trace, {"\"step\":\"time_over\""}).size(), 1u);
  EXPECT_EQ(FrameOf(trace, {"\"event\":\"ship_destroyed\"", "\"cause\":\"time\""}), over);
  const int end = FrameOf(trace, {"\"event\":\"autopilot_end\"", "\"cleared\":false"});
  EXPECT_GT(end, over) << "the game over ends the flight";
  EXPECT_LT(end, 400);
}

// The menu's demo: 30 s without input start a stage flown by the autopilot with "DEMO" over it;
// a key ends it, goes no further (the menu does not act on it), and the menu comes back with the
// settings and the stage's records as they were.
TEST(Autopilot, MenuDemoStartsAfterThirtySecondsAndAKeyEndsIt) {
  e2e::TempFolder temp("autopilot_demo");
  const std::string root = temp / "game";
  ASSERT_TRUE(MakeFlightFolder(root));
  std::vector<std::pair<std::string, std::string>> infoBefore;
  for (const Stage& stage : ShippedStages()) {
    std::string bytes;
    platform::ReadFileBytes(root + "/Mapas/" + stage.folder + "/Info.ini", bytes);
    infoBefore.emplace_back(stage.folder, bytes);
  }
  // 100 ms frames: the menu from frame 2, the demo from about frame 302; shown on, then off.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "demo.script", "at 420 key PRESS Space\n"));
  const e2e::RunResult run = e2e::RunProgram(
      kDist + "/SkarnidOnline",
      {"--root", root, "--fixed-step", "100", "--seed", "3", "--frames", "460", "--script", temp / "demo.script",
       "--trace", temp / "demo.trace", "--screenshot", "345:" + temp / "on.png", "--screenshot",
       "350:" + temp / "off.png", "--screenshot", "450:" + temp / "menu.png"},
      "", 300);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "demo.trace");
  const int start = FrameOf(trace, {"\"event\":\"demo_start\""});
  EXPECT_GE(start, 300);
  EXPECT_LE(start, 305);
  EXPECT_EQ(FrameOf(trace, {"\"event\":\"state\"", "\"to\":6"}), start) << "the stage starts at once";
  EXPECT_EQ(FrameOf(trace, {"\"event\":\"demo_end\"", "\"reason\":\"input\""}), 420);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"state\"", "\"to\":2"}).size(), 2u) << "back in the menu";
  EXPECT_EQ(FrameOf(trace, {"\"step\":\"menu_item\""}), -1) << "the key that ended the demo did nothing else";
  EXPECT_EQ(FrameOf(trace, {"\"step\":\"stage_clear\""}), -1);

  // "DEMO" in the big yellow font, three times its size, over the stage: on at 345, off at 350.
  auto yellow = [](uint32_t p) { return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 150 && (p & 0xFF) < 110; };
  e2e::Picture on, off;
  ASSERT_TRUE(on.Load(temp / "on.png"));
  ASSERT_TRUE(off.Load(temp / "off.png"));
  const int x0 = on.Width() / 2 - 120, x1 = on.Width() / 2 + 120;
  EXPECT_GT(on.Count(x0, 110, x1, 170, yellow), 400);
  EXPECT_LT(off.Count(x0, 110, x1, 170, yellow), on.Count(x0, 110, x1, 170, yellow) / 4);

  // Nothing of the demo stays: no record in the settings, no stage's Info.ini touched.
  platform::IniFile settings(root + "/Skarnid Online.ini");
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.ReadInteger("Perfil", "Record", 0), 0);
  for (const auto& [folder, bytes] : infoBefore) {
    std::string after;
    platform::ReadFileBytes(root + "/Mapas/" + folder + "/Info.ini", after);
    EXPECT_EQ(after, bytes) << folder;
  }
}

}  // namespace
