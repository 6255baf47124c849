// Replays end to end, headless, with the real program: the autopilot flies a stage with
// `--record FILE` (Orbita whole, the first seconds of every other shipped stage), then
// `SkarnidOnline --replay FILE` plays it again with the simulation alone, where no display or
// sound device could be opened: the same trace events from the stage's start on, frame for
// frame, and the same final score as the game window's flight. The same replay with one input
// bit changed plays to another outcome (other events in the 1000 frames after it). A replay whose
// stage files changed, or a damaged one, is refused. Watched (--watch), the window plays it.
//
// A record uploaded with its replay is kept at once, unverified; the lobby verifies it in the
// background only when the replay is a fresh start of the stage with its player's play ticket,
// which the game asked the lobby for when the stage started, and its verifier (the game, in a
// sandboxed child) plays it to the uploaded score on the lobby's own stage files: then it is
// marked verified (the replay downloads as uploaded). Every forgery of the table (another
// player's replay edited, a start edited, cheat words, a time limit raised, a replay too long)
// stays unverified; a 100 MB body is turned away and the lobby keeps serving; the verifier wrote
// nothing in the lobby's stages folder and left no folder behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/replay/replay_alone.h"
#include "game/replay/replay_file.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "stageformat/digest.h"
#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
namespace replay = game::replay;

const std::string kDist = SKARNID_DIST_DIR;
const std::string kGame = kDist + "/SkarnidOnline";
constexpr int kStepMs = 15;
constexpr int kFirstSecondsFrames = 1000;   // the part flown of the other stages: 15 s

struct Flight {
  std::string stage;
  std::string folder{};
  int frames = 0;   // 0: the whole stage
  std::string settings{};   // the flight's settings file (empty: piloto's, offline)
  e2e::RunResult run{};
  std::string Replay() const { return folder + "/flight.skr"; }
  std::string Trace() const { return folder + "/flight.trace"; }
};

std::vector<std::string> OtherStages() {
  std::vector<std::string> stages;
  for (const auto& entry : fs::directory_iterator(kDist + "/Mapas"))
    if (entry.is_directory() && entry.path().filename() != "Orbita" && fs::exists(entry.path() / "eventos.pme"))
      stages.push_back(entry.path().filename().string());
  std::sort(stages.begin(), stages.end());
  return stages;
}

// The autopilot's flights, two at a time, each recording its replay.
void Fly(std::vector<Flight>& flights, const e2e::TempFolder& temp) {
  for (size_t first = 0; first < flights.size(); first += 2) {
    std::vector<std::unique_ptr<e2e::RunningProgram>> running;
    for (size_t i = first; i < std::min(flights.size(), first + 2); ++i) {
      Flight& f = flights[i];
      f.folder = temp / f.stage;
      ASSERT_TRUE(e2e::LinkProgramFolder(
          f.folder, f.settings.empty() ? "[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n" : f.settings));
      std::vector<std::string> args = {"--root",  f.folder,  "--fixed-step", std::to_string(kStepMs),
                                       "--seed",  "11",      "--trace",      f.Trace(),
                                       "--record", f.Replay(), "--play-stage", f.stage, "--autopilot",
                                       "--draw",   "shots"};
      if (f.frames > 0) args.insert(args.end(), {"--frames", std::to_string(f.frames)});
      running.push_back(std::make_unique<e2e::RunningProgram>(kGame, args));
    }
    for (size_t i = first; i < std::min(flights.size(), first + 2); ++i)
      flights[i].run = running[i - first]->Wait(600);
  }
}

replay::Replay ReadReplay(const std::string& path) {
  std::string bytes, error;
  replay::Replay r;
  EXPECT_TRUE(platform::ReadFileBytes(path, bytes)) << path;
  EXPECT_TRUE(replay::Read(bytes, r, error)) << path << ": " << error;
  return r;
}

// `frames` > 0: only the first frames of the run (the program's start-up frames included). A
// replay that plays alone is played where no video or audio driver works and there is no desktop:
// without a window. One with cheat words needs the window (SDL's dummy drivers); a damaged one is
// refused either way.
e2e::RunResult PlayBack(const std::string& root, const std::string& file, const std::string& trace, int frames = 0) {
  std::vector<std::string> args = {"--root", root, "--replay", file, "--trace", trace, "--draw", "shots"};
  if (frames > 0) args.insert(args.end(), {"--frames", std::to_string(frames)});
  std::string bytes, error;
  replay::Replay r;
  const bool readable = platform::ReadFileBytes(file, bytes) && replay::Read(bytes, r, error);
  if (readable && !replay::PlaysAlone(r)) return e2e::RunProgram(kGame, args, "", 600);
  return e2e::RunProgram(kGame, args, "", 600,
                         {"SDL_VIDEODRIVER=none", "SDL_AUDIODRIVER=none", "DISPLAY=", "WAYLAND_DISPLAY="});
}

std::string ReplayEnd(const std::vector<std::string>& trace) {
  const auto ends = e2e::FindLines(trace, {"\"event\":\"replay_end\""});
  return ends.empty() ? "" : ends.back();
}

TEST(Replays, AutopilotFlightsPlayBackTheSameAndOneFlippedBitChangesTheOutcome) {
  e2e::TempFolder temp("replays");
  std::vector<Flight> flights = {{"Orbita"}};
  for (const std::string& stage : OtherStages()) flights.push_back({stage, "", kFirstSecondsFrames});
  Fly(flights, temp);
  for (const Flight& f : flights) {
    SCOPED_TRACE(f.stage);
    ASSERT_FALSE(f.run.timedOut) << f.run.output;
    const replay::Replay recorded = ReadReplay(f.Replay());
    ASSERT_GT(recorded.frames.size(), 100u);
    EXPECT_EQ(recorded.stage, f.stage);
    EXPECT_EQ(recorded.player, "piloto");
    const std::vector<std::string> flown = e2e::PlayTrace(e2e::ReadLines(f.Trace()));
    ASSERT_GT(flown.size(), 3u);

    const e2e::RunResult back = PlayBack(f.folder, f.Replay(), f.folder + "/back.trace");
    ASSERT_EQ(back.exitCode, 0) << back.output;
    const std::vector<std::string> backTrace = e2e::ReadLines(f.folder + "/back.trace");
    EXPECT_EQ(e2e::PlayTrace(backTrace), flown);
    const std::string end = ReplayEnd(backTrace);
    EXPECT_NE(end.find("\"score\":" + std::to_string(recorded.score) + ","), std::string::npos) << end;
    EXPECT_NE(end.find("\"total\":" + std::to_string(recorded.total) + ","), std::string::npos) << end;
    EXPECT_NE(back.output.find("replay_result score=" + std::to_string(recorded.score) + " total=" +
                               std::to_string(recorded.total)),
              std::string::npos)
        << back.output;
    if (f.frames == 0) {
      EXPECT_TRUE(recorded.cleared);
      EXPECT_GT(recorded.total, 0);
    }
  }

  // Orbita again with the first press of the weapon button left out: one bit of one frame. The
  // 1000 frames that follow it are played and compared.
  const Flight& orbita = flights.front();
  replay::Replay flipped = ReadReplay(orbita.Replay());
  auto press = std::find_if(flipped.frames.begin() + 1, flipped.frames.end(), [](const replay::ReplayFrame& f) {
    return (f.bits & replay::kBitWeapon) != 0;
  });
  ASSERT_NE(press, flipped.frames.end()) << "the autopilot took no power-up";
  press->bits &= static_cast<uint8_t>(~replay::kBitWeapon);
  const int until = static_cast<int>(press - flipped.frames.begin()) + 1000;
  ASSERT_TRUE(platform::WriteFileBytes(temp / "flipped.skr", replay::Write(flipped)));
  const e2e::RunResult other = PlayBack(orbita.folder, temp / "flipped.skr", temp / "flipped.trace", until + 10);
  ASSERT_EQ(other.exitCode, 0) << other.output;
  const auto firstFrames = [until](std::vector<std::string> lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), [until](const std::string& l) { return std::atoi(l.c_str()) > until; }),
                lines.end());
    return lines;
  };
  const std::vector<std::string> otherPlay = firstFrames(e2e::PlayTrace(e2e::ReadLines(temp / "flipped.trace")));
  const std::vector<std::string> flownPlay = firstFrames(e2e::PlayTrace(e2e::ReadLines(orbita.Trace())));
  ASSERT_FALSE(otherPlay.empty());
  EXPECT_NE(otherPlay, flownPlay) << "the same play without the power-up";
}

TEST(Replays, AChangedStageOrADamagedReplayIsRefused) {
  e2e::TempFolder temp("replays_refused");
  Flight f{"Orbita", temp / "Orbita", 300};
  std::vector<Flight> flights = {f};
  Fly(flights, temp);
  f = flights.front();
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(f.Replay(), bytes));

  // Another copy of the program whose Orbita has one event less.
  const std::string changed = temp / "changed";
  ASSERT_EQ(std::system(("cp -r '" + kDist + "' '" + changed + "'").c_str()), 0);
  std::vector<std::string> events = e2e::ReadLines(changed + "/Mapas/Orbita/eventos.pme");
  ASSERT_GT(events.size(), 2u);
  events.pop_back();
  std::string joined;
  for (const std::string& line : events) joined += line + "\n";
  ASSERT_TRUE(e2e::ReplaceEvents(changed, changed + "/Mapas/Orbita", joined));
  e2e::RunResult run = PlayBack(changed, f.Replay(), temp / "changed.trace");
  EXPECT_EQ(run.exitCode, 4) << run.output;
  EXPECT_NE(run.output.find("replay_refused the stage's files differ"), std::string::npos) << run.output;

  ASSERT_TRUE(platform::WriteFileBytes(temp / "damaged.skr", bytes.substr(0, bytes.size() - 5)));
  run = PlayBack(f.folder, temp / "damaged.skr", temp / "damaged.trace");
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find("replay_refused malformed"), std::string::npos) << run.output;
}

TEST(Replays, WatchedAtItsOwnPaceWithAPauseAndFourTimesTheSpeedItEndsTheSame) {
  e2e::TempFolder temp("replays_watched");
  std::vector<Flight> flights = {{"Orbita", "", 600}};
  Fly(flights, temp);
  const Flight& f = flights.front();
  // The real clock: frames of the settings' interval, a pause of 20 frames, then four times faster.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "watch.script",
                                       "at 40 key PRESS F1\nat 60 key PRESS F1\nat 80 key PRESS 4\n"));
  const e2e::RunResult watched =
      e2e::RunProgram(kGame, {"--root", f.folder, "--replay", f.Replay(), "--watch", "--script", temp / "watch.script",
                              "--trace", temp / "watched.trace"},
                      "", 120);
  ASSERT_EQ(watched.exitCode, 0) << watched.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "watched.trace");
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"pause\""}).size(), 2u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"replay_speed\"", "\"speed\":4"}).size(), 1u);
  std::vector<std::string> play = e2e::PlayTrace(trace), flown = e2e::PlayTrace(e2e::ReadLines(f.Trace()));
  const auto notPause = [](const std::string& line) { return line.find("\"event\":\"pause\"") == std::string::npos; };
  play.erase(std::stable_partition(play.begin(), play.end(), notPause), play.end());
  // The pause's frames count in the trace: the events compare in order, without their frames.
  for (auto* lines : {&play, &flown})
    for (std::string& line : *lines) line.erase(0, line.find(','));
  EXPECT_EQ(play, flown);
  const replay::Replay recorded = ReadReplay(f.Replay());
  EXPECT_NE(ReplayEnd(trace).find("\"total\":" + std::to_string(recorded.total) + ","), std::string::npos);
}

// Two playbacks of one replay, watched (each frame plays the replay's own time, whatever the real
// clock does), show the same picture at a late frame: the sky (stars and nebula) too, whose start
// comes from the replay's random state, not from each run's own.
TEST(Replays, TwoPlaybacksOfAReplayArePixelIdentical) {
  e2e::TempFolder temp("replays_same_picture");
  std::vector<Flight> flights = {{"Orbita", "", 1300}};
  Fly(flights, temp);
  const Flight& f = flights.front();
  std::vector<e2e::Picture> shots(2);
  for (size_t i = 0; i < shots.size(); ++i) {
    const std::string shot = temp / ("playback" + std::to_string(i) + ".png");
    const e2e::RunResult run =
        e2e::RunProgram(kGame, {"--root", f.folder, "--replay", f.Replay(), "--watch", "--frames", "1180", "--screenshot",
                                "1174:" + shot},
                        "", 240);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(shots[i].Load(shot));
  }
  ASSERT_EQ(shots[0].Width(), shots[1].Width());
  ASSERT_EQ(shots[0].Height(), shots[1].Height());
  int differing = 0, lit = 0;
  for (int y = 0; y < shots[0].Height(); ++y)
    for (int x = 0; x < shots[0].Width(); ++x) {
      differing += shots[0].Pixel(x, y) != shots[1].Pixel(x, y);
      lit += (shots[0].Pixel(x, y) & 0xFFFFFF) != 0;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(lit, 10000) << "a picture of play, not a blank one";
}

TEST(Replays, AGamePlayedFromTheMenuIsWatchedAgainFromTheMenusReplaysWindow) {
  e2e::TempFolder temp("replays_menu");
  const std::string root = temp / "game";
  ASSERT_TRUE(e2e::LinkProgramFolder(root, "[Perfil]\r\nNombre=piloto\r\nSubirOffline=0\r\n[Pantalla]\r\nPantallaCompleta=0\r\n"));
  // Frames of 100 ms: play offline, choose the stage, play; fire held while the ship climbs and
  // dives; give up; leave the room; F6, Enter: the replay; then the menu again.
  std::string script = "at 70 key PRESS Space\nat 90 key PRESS Space\nat 110 key PRESS Space\nat 115 key DOWN Space\n";
  for (int f = 120; f <= 360; f += 80)
    script += "at " + std::to_string(f) + " key DOWN Up\nat " + std::to_string(f + 15) + " key UP Up\nat " +
              std::to_string(f + 40) + " key DOWN Down\nat " + std::to_string(f + 55) + " key UP Down\n";
  script += "at 440 key UP Space\nat 450 key PRESS Escape\n"
            "at 470 key PRESS Escape\nat 475 key PRESS Return\n"
            "at 495 key PRESS F6\nat 500 key PRESS Return\n";
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script", script));
  const e2e::RunResult run =
      e2e::RunProgram(kGame, {"--root", root, "--seed", "7", "--fixed-step", "100", "--frames", "900", "--script",
                              temp / "play.script", "--trace", temp / "run.trace"},
                      "", 240);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "run.trace");
  const auto chosen = e2e::FindLines(trace, {"\"event\":\"replays_window\"", "\"replays\":1,", "Replays/"});
  ASSERT_EQ(chosen.size(), 1u);
  // The game's play and the replay's, each from its stage start to the give-up.
  std::vector<std::string> plays[2];   // [0] the game, [1] the replay
  int start = -1;
  size_t which = 0;
  for (const std::string& line : trace) {
    const int frame = std::atoi(line.c_str() + line.find(':') + 1);
    if (line == chosen.front()) which = 1;
    if (line.find("\"to\":6") != std::string::npos) start = frame;
    else if (line.find("\"event\":\"give_up\"") != std::string::npos) start = -1;
    else if (start >= 0 && line.find("replay_") == std::string::npos)
      plays[which].push_back(std::to_string(frame - start) + line.substr(line.find(',')));
  }
  EXPECT_FALSE(e2e::FindLines(plays[0], {"\"event\":\"enemy_die\""}).empty()) << "the ship shot nothing down";
  EXPECT_EQ(plays[1], plays[0]);
  // Back to the menu after it.
  const auto end = e2e::FindLines(trace, {"\"event\":\"replay_end\""});
  ASSERT_EQ(end.size(), 1u);
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"state\"", "\"to\":2"}).empty());
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"replay_saved\""}).size(), 1u) << "a replay watched is not recorded";
}

// The play of each stage of a run, as PlayTrace takes it: from each stage start (state 6) to the
// room (state 3) that follows it.
std::vector<std::vector<std::string>> StagePlays(const std::vector<std::string>& lines) {
  const auto stateTo = [](const std::string& line, int to) {
    return line.find("\"event\":\"state\"") != std::string::npos &&
           line.find("\"to\":" + std::to_string(to)) != std::string::npos;
  };
  std::vector<std::vector<std::string>> plays;
  for (auto start = lines.begin(); start != lines.end(); ++start) {
    if (!stateTo(*start, 6)) continue;
    const auto end = std::find_if(start, lines.end(), [&](const std::string& line) { return stateTo(line, 3); });
    plays.push_back(e2e::PlayTrace(std::vector<std::string>(start, end)));
  }
  return plays;
}

// A game of two stages played as a player plays it, from the menu and the room, the autopilot
// flying, with cheat words typed in the first stage, so that the ship takes its weapons, options
// and clocks into the second. Each stage's replay, played back in a fresh process, plays what the
// game played from that stage's start, to the same score; and the menu's replays window, later in
// the same run, plays the second stage's replay the same again after the game.
TEST(Replays, EveryStageOfAGameFromTheMenuPlaysBackAsPlayed) {
  e2e::TempFolder temp("replays_campaign");
  const std::string root = temp / "game";
  ASSERT_TRUE(e2e::LinkProgramFolder(root, "[Perfil]\r\nNombre=piloto\r\nSubirOffline=0\r\n[Pantalla]\r\nPantallaCompleta=0\r\n"));
  // Frames of 15 ms (seed 5): play offline, choose the first stage, play it; the cheat words. The
  // first stage is cleared by frame 9900: in the room choose the next stage (the stage button is
  // two steps right of play; down to the next stage) and play it. It is cleared by frame 21000:
  // leave the room for the menu; F6, Enter: the newest replay, the second stage's, watched to its
  // end by frame 35000.
  const std::string script = "at 470 key PRESS Space\nat 600 key PRESS Space\nat 730 key PRESS Space\n"
                             "at 1000 text \"inmortal\"\nat 1010 key PRESS Return\n"
                             "at 1020 text \"arsenal\"\nat 1030 key PRESS Return\n"
                             "at 10400 key PRESS Right\nat 10430 key PRESS Right\nat 10460 key PRESS Down\n"
                             "at 10500 key PRESS Space\nat 10600 key PRESS Space\n"
                             "at 24000 key PRESS Escape\nat 24020 key PRESS Return\n"
                             "at 24100 key PRESS F6\nat 24120 key PRESS Return\n";
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script", script));
  const e2e::RunResult run =
      e2e::RunProgram(kGame, {"--root", root, "--seed", "5", "--fixed-step", std::to_string(kStepMs), "--frames", "36000",
                              "--script", temp / "play.script", "--trace", temp / "run.trace",
                              "--autopilot", "--draw", "shots"},
                      "", 600);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "run.trace");
  const auto saved = e2e::FindLines(trace, {"\"event\":\"replay_saved\"", "\"ok\":true"});
  ASSERT_EQ(saved.size(), 2u) << "one replay a stage";
  const std::vector<std::vector<std::string>> plays = StagePlays(trace);
  ASSERT_EQ(plays.size(), 3u) << "two stages and the replay watched";
  EXPECT_EQ(e2e::FindLines(trace, {"\"step\":\"stage_clear\""}).size(), 3u);
  for (size_t stage = 0; stage < 2; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage + 1));
    const size_t at = saved[stage].find("\"file\":\"") + 8;
    const std::string file = saved[stage].substr(at, saved[stage].find('"', at) - at);
    const replay::Replay recorded = ReadReplay(file);
    EXPECT_EQ(recorded.Cheats().empty(), stage == 1) << "the cheat words act in the first stage";
    EXPECT_EQ(recorded.ship.options > 0, stage == 1) << "the second stage starts with the first's options";
    const e2e::RunResult back = PlayBack(root, file, temp / "back.trace");
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_NE(back.output.find("replay_result score=" + std::to_string(recorded.score) + " total=" +
                               std::to_string(recorded.total)),
              std::string::npos)
        << back.output;
    EXPECT_EQ(e2e::PlayTrace(e2e::ReadLines(temp / "back.trace")), plays[stage]);
  }
  EXPECT_EQ(plays[2], plays[1]) << "the replay watched from the menu";
}

TEST(Replays, SeekingOnRunsAheadToTheSameEnd) {
  e2e::TempFolder temp("replays_seek");
  std::vector<Flight> flights = {{"Orbita", "", 1500}};
  Fly(flights, temp);
  const Flight& f = flights.front();
  // Watched on the real clock: Right after about 100 frames (on by 10 s, unpaced), then paced to
  // the end.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "seek.script", "at 100 key PRESS Right\n"));
  const e2e::RunResult watched =
      e2e::RunProgram(kGame, {"--root", f.folder, "--replay", f.Replay(), "--watch", "--script", temp / "seek.script",
                              "--trace", temp / "seek.trace"},
                      "", 120);
  ASSERT_EQ(watched.exitCode, 0) << watched.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "seek.trace");
  const auto seeks = e2e::FindLines(trace, {"\"event\":\"replay_seek\""});
  ASSERT_EQ(seeks.size(), 1u);
  const int from = std::atoi(seeks[0].c_str() + seeks[0].find("\"from\":") + 7);
  const int to = std::atoi(seeks[0].c_str() + seeks[0].find("\"to\":") + 5);
  EXPECT_GT(to - from, 600) << seeks[0];   // 10 s of frames of about 15 ms
  EXPECT_EQ(e2e::PlayTrace(trace), e2e::PlayTrace(e2e::ReadLines(f.Trace())));
  const replay::Replay recorded = ReadReplay(f.Replay());
  EXPECT_NE(ReplayEnd(trace).find("\"total\":" + std::to_string(recorded.total) + ","), std::string::npos)
      << ReplayEnd(trace);
}

// The play of each start of the stage in a watched run, as PlayTrace takes it, and the frames it
// lasted: from each stage start (state 6) to the next way back through the menu (a seek back: the
// frame that starts it ends in the menu's state 2; 0 frames for the last start, which lasts to
// the end).
struct Pass {
  std::vector<std::string> play;
  int frames = 0;
};
std::vector<Pass> PlayPasses(const std::vector<std::string>& lines) {
  const auto stateTo = [](const std::string& line, int to) {
    return line.find("\"event\":\"state\"") != std::string::npos &&
           line.find("\"to\":" + std::to_string(to)) != std::string::npos;
  };
  const auto frameOf = [](const std::string& line) { return std::atoi(line.c_str() + line.find(':') + 1); };
  std::vector<Pass> passes;
  for (auto start = lines.begin(); start != lines.end(); ++start) {
    if (!stateTo(*start, 6)) continue;
    const auto end = std::find_if(start, lines.end(), [&](const std::string& line) { return stateTo(line, 2); });
    passes.push_back({e2e::PlayTrace(std::vector<std::string>(start, end)), end == lines.end() ? 0 : frameOf(*end) - frameOf(*start)});
  }
  return passes;
}

// Watched on the real clock at four times the speed, with seeks on, back and to the start: every
// start of the stage plays what the straight run played up to where the next seek back left it,
// and the last one plays it all, to the same score.
TEST(Replays, SeekingBackStartsTheStageAgainAndPlaysTheSame) {
  e2e::TempFolder temp("replays_seek_back");
  std::vector<Flight> flights = {{"Orbita", "", 2500}};
  Fly(flights, temp);
  const Flight& f = flights.front();
  const replay::Replay recorded = ReadReplay(f.Replay());
  const std::vector<std::string> flown = e2e::PlayTrace(e2e::ReadLines(f.Trace()));
  ASSERT_FALSE(e2e::FindLines(flown, {"\"event\":\"enemy_die\""}).empty()) << "the flight shot nothing down";
  struct Case {
    const char* name;
    std::string script;
    size_t starts;   // the stage's starts: the first and one per seek back
  };
  // The first fights are after about 1100 frames: the seeks back leave them behind.
  const Case cases[] = {
      // On 20 s, back 10 s from there, then on twice to the end.
      {"on, back, on to the end",
       "at 60 key PRESS 4\nat 100 key PRESS Right\nat 800 key PRESS Right\nat 1600 key PRESS Left\n"
       "at 2600 key PRESS Right\nat 2600 key PRESS Right\n",
       2},
      // On 20 s, then back to the start twice: once while playing, once while the stage is starting
      // again; then on 10 s.
      {"on, home, home while restarting, on",
       "at 60 key PRESS 4\nat 100 key PRESS Right\nat 800 key PRESS Right\nat 1500 key PRESS Home\n"
       "at 1502 key PRESS Home\nat 1503 key PRESS Right\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = temp / "seek.script", trace = temp / "seek.trace";
    ASSERT_TRUE(platform::WriteFileBytes(script, c.script));
    const e2e::RunResult watched = e2e::RunProgram(
        kGame, {"--root", f.folder, "--replay", f.Replay(), "--watch", "--script", script, "--trace", trace}, "", 180);
    ASSERT_EQ(watched.exitCode, 0) << watched.output;
    const std::vector<std::string> lines = e2e::ReadLines(trace);
    const std::vector<Pass> passes = PlayPasses(lines);
    ASSERT_EQ(passes.size(), c.starts);
    EXPECT_EQ(passes.back().play, flown);
    for (size_t i = 0; i + 1 < passes.size(); ++i) {
      // A start left by a seek back: what the straight run played in as many frames.
      std::vector<std::string> prefix;
      for (const std::string& line : flown)
        if (std::atoi(line.c_str()) < passes[i].frames) prefix.push_back(line);
      EXPECT_GT(prefix.size(), 3u);
      EXPECT_EQ(passes[i].play, prefix) << "start " << i;
    }
    // Every seek that moved arrived where it was going.
    std::vector<int> asked, arrived;
    for (const std::string& line : e2e::FindLines(lines, {"\"event\":\"replay_seek\""})) {
      const int from = std::atoi(line.c_str() + line.find("\"from\":") + 7);
      const int to = std::atoi(line.c_str() + line.find("\"to\":") + 5);
      if (to != from) asked.push_back(to);
    }
    for (const std::string& line : e2e::FindLines(lines, {"\"event\":\"replay_arrived\""}))
      arrived.push_back(std::atoi(line.c_str() + line.find("\"reached\":") + 10));
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.back(), asked.back());
    EXPECT_NE(ReplayEnd(lines).find("\"total\":" + std::to_string(recorded.total) + ","), std::string::npos)
        << ReplayEnd(lines);
    EXPECT_NE(watched.output.find("replay_result score=" + std::to_string(recorded.score) + " total=" +
                                  std::to_string(recorded.total)),
              std::string::npos)
        << watched.output;
  }
}

// ---- the lobby's verified records ----

constexpr const char* kPassword = "Rp9secret";

class LobbyRecords : public ::testing::Test {
protected:
  void SetUp() override {
    // The lobby's program folder with its own copy of the stages (the rest linked to the built
    // program's), readable by the verifier's unprivileged user, and a temporary folder of its own
    // for the verifier's children.
    ASSERT_TRUE(e2e::LinkProgramFolder(stages_, ""));
    fs::remove(stages_ + "/Mapas");
    ASSERT_EQ(std::system(("cp -r '" + kDist + "/Mapas' '" + stages_ + "/'").c_str()), 0);
    fs::create_directories(childFolders_);
    Restart();
    // The flights' player, and another who downloads the replay of a verified record.
    for (const char* name : {"piloto", "ace"}) {
      const httplib::Params form = {{"nombre", name}, {"clave", kPassword}, {"clave2", kPassword}, {"pais", "es"}};
      auto made = http_->Post("/skarnid/online/registro.php", form);
      ASSERT_TRUE(made);
      ASSERT_NE(made->body.find(std::string("Cuenta creada: ") + name), std::string::npos) << made->body;
    }
  }
  void TearDown() override {
    lobby_->Terminate();
    lobby_->Wait(10);
  }
  // Starts the lobby (again, on the same database); its stages named relative to its working folder.
  void Restart() {
    lobby_ = std::make_unique<e2e::RunningProgram>(
        kDist + "/skarnid-lobby",
        std::vector<std::string>{"--port", "0", "--db", temp_ / "lobby.db", "--stages", "stages", "--verifier", kGame},
        temp_.Path(), std::vector<std::string>{"TMPDIR=" + childFolders_});
    port_ = e2e::LobbyPort(*lobby_);
    ASSERT_GT(port_, 0) << lobby_->OutputSoFar();
    http_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    http_->set_read_timeout(120);
  }
  // The verifier's children running: processes whose command line names the children's folder.
  int Children() const {
    int running = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string command;
      if (platform::ReadFileBytes((entry.path() / "cmdline").string(), command) &&
          command.find(childFolders_) != std::string::npos && command.find("--replay") != std::string::npos)
        ++running;
    }
    return running;
  }

  // The settings that let a flight ask this lobby for its play ticket, as piloto.
  std::string OnlineSettings() const {
    return "[Perfil]\r\nNombre=piloto\r\nContrasenya=" + platform::Md5Hex(kPassword) +
           "\r\n[Pantalla]\r\nPantallaCompleta=0\r\n[Conexiones]\r\nURL=http://127.0.0.1:" + std::to_string(port_) +
           "/skarnid/online/\r\n";
  }

  // `player`'s record upload of `stage` with `score`/`total` as the game sends it, posting `body`.
  httplib::Result Upload(const std::string& stage, int score, int total, const std::string& body,
                         const std::string& player = "piloto") {
    const std::string digest = stage::StageDigest(kDist + "/Mapas/" + stage);
    httplib::Params query = {{"Fas", stage},
                             {"Jug", player},
                             {"Pas", platform::Md5Hex(kPassword)},
                             {"Rec", std::to_string(score)},
                             {"ReF", std::to_string(total)},
                             {"CRC", platform::Md5Hex(std::to_string(score) + stage + player + std::to_string(total))},
                             {"CRF", digest},
                             {"Lng", "es"},
                             {"Ver", "44"},
                             {"SVer", "B"},
                             {"VFas", "1"},
                             {"Vic", "N"},
                             {"Onl", "N"},
                             {"VOn", "N"},
                             {"Idm", "english"},
                             {"idp", "1"},
                             {"fdg", platform::MachineMark()},
                             {"trk", "N"}};
    const std::string path = httplib::append_query_params("/skarnid/online/actualizarrecord.php", query);
    return http_->Post(path, body, "application/octet-stream");
  }
  // The mark the records page shows for `player`'s record of Orbita: "verificado", "pendiente" or "".
  std::string Mark(const std::string& player) {
    auto page = http_->Get("/skarnid/online/jugadores.php?fase=Orbita&publi=n&jugador=" + player);
    if (!page) return "no page";
    if (page->body.find(">verificado</a>") != std::string::npos) return "verificado";
    return page->body.find(">pendiente<") != std::string::npos ? "pendiente" : "";
  }
  // The mark once nothing is pending any more (at most two minutes).
  std::string SettledMark(const std::string& player) {
    std::string mark = Mark(player);
    for (int i = 0; i < 1200 && mark == "pendiente"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      mark = Mark(player);
    }
    return mark;
  }
  // The lines of the lobby's log that tell why a replay stays unverified.
  std::vector<std::string> Unverified() const {
    std::vector<std::string> lines;
    std::istringstream log(lobby_->OutputSoFar());
    for (std::string line; std::getline(log, line);)
      if (line.find("stays unverified") != std::string::npos) lines.push_back(line);
    return lines;
  }
  // Every file of the lobby's program folder (but the links to the built program's) with its
  // content's digest.
  std::vector<std::string> StageFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(stages_)) {
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      std::string bytes;
      platform::ReadFileBytes(entry.path().string(), bytes);
      files.push_back(entry.path().string() + " " + platform::Md5Hex(bytes));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  e2e::TempFolder temp_{"lobby_replays"};
  const std::string stages_ = temp_ / "stages";
  const std::string childFolders_ = temp_ / "children";
  std::unique_ptr<e2e::RunningProgram> lobby_;
  std::unique_ptr<httplib::Client> http_;
  int port_ = 0;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(LobbyRecords, OnlyTheUneditedReplayOfItsOwnPlayerVerifies) {
  const std::vector<std::string> stagesBefore = StageFiles();
  std::vector<Flight> flights = {{"Orbita", "", 1500, OnlineSettings()}};
  Fly(flights, temp_);
  std::string orbita;
  ASSERT_TRUE(platform::ReadFileBytes(flights[0].Replay(), orbita));
  const replay::Replay played = ReadReplay(flights[0].Replay());
  ASSERT_GT(played.total, 0) << "the autopilot scored nothing in 22 s";
  ASSERT_TRUE(replay::IsTicket(played.ticket)) << "the flight got no play ticket\n" << orbita.substr(0, 600);
  const std::string timeLeft = "TimeLeft: " + std::to_string(played.timeLeftMs) + "\n";
  const auto copy = [&](const std::string& bytes) { return Replaced(bytes, "Player: piloto\n", "Player: ace\n"); };
  const auto rewritten = [&](auto edit) {
    replay::Replay r = played;
    edit(r);
    return replay::Write(r);
  };
  const std::string held = "Held: " + std::to_string(played.held) + "\n";
  // Each with why the lobby's log says it stays unverified.
  const struct {
    const char* what;
    std::string player, bytes, why;
  } forgeries[] = {
      {"a copy", "ace", copy(orbita), "its ticket is not this player's"},
      {"a copy, one less of the time limit", "ace", Replaced(copy(orbita), timeLeft, "TimeLeft: 299999\n"),
       "not the stage's time limit"},
      {"a copy, the next extra life", "ace", Replaced(copy(orbita), "next_life=100000", "next_life=99999"),
       "not a new ship"},
      {"a copy, options_total", "ace", Replaced(copy(orbita), "options_total=4", "options_total=5"), "cheat settings"},
      {"a copy, one added Clock line", "ace", Replaced(copy(orbita), held, held + "Clock: 0 -1\n"),
       "its ticket is not this player's"},
      {"invulnerable", "piloto", Replaced(orbita, "invulnerable=0", "invulnerable=1"), "cheat settings"},
      {"eight options", "piloto", Replaced(orbita, "options=2 options_total=4", "options=8 options_total=8"),
       "cheat settings"},
      {"99 lives", "piloto", Replaced(orbita, "lives=3 options", "lives=99 options"), "cheat settings"},
      {"an armed ship", "piloto",
       Replaced(orbita, "lives=3 next_life=100000 number=1 speed=0 missile=0 beam=1",
                "lives=9 next_life=100000 number=1 speed=3 missile=2 beam=2"),
       "not a new ship"},
      {"cheat words inmortal and arsenal", "piloto",
       Replaced(Replaced(orbita, "CheatWords: none", "CheatWords: 1 4"), held, held + "Cheat: 5 1\nCheat: 6 4\n"),
       "cheat words"},
      {"a time limit raised", "piloto", Replaced(orbita, timeLeft, "TimeLeft: 310000\n"), "not the stage's time limit"},
      {"a day's time limit and 90,000 idle frames", "piloto", rewritten([](replay::Replay& r) {
         r.timeLeftMs = 86400000;
         r.frames.resize(r.frames.size() + 90000, {16, 0});
       }),
       "not the stage's time limit"},
      {"90,000 idle frames", "piloto",
       rewritten([](replay::Replay& r) { r.frames.resize(r.frames.size() + 90000, {16, 0}); }), "longer than its stage"},
      {"2,000,000 frames of fire held", "piloto",
       rewritten([](replay::Replay& r) { r.frames.assign(2000000, {16, replay::kBitFire}); }), "longer than its stage"},
  };
  for (const auto& f : forgeries) {
    auto reply = Upload("Orbita", played.score, played.total, f.bytes, f.player);
    ASSERT_TRUE(reply) << f.what;
    EXPECT_TRUE(reply->body.starts_with("OK")) << f.what << ": " << reply->body;
    EXPECT_EQ(SettledMark(f.player), "") << f.what;
  }
  const std::vector<std::string> told = Unverified();
  ASSERT_EQ(told.size(), std::size(forgeries)) << lobby_->OutputSoFar();
  for (size_t i = 0; i < told.size(); ++i)
    EXPECT_NE(told[i].find(std::string(forgeries[i].player) + "'s replay of Orbita stays unverified: " + forgeries[i].why),
              std::string::npos)
        << forgeries[i].what << ": " << told[i];
  EXPECT_LT(forgeries[13].bytes.size(), 2000u) << "the long replay is small";
  // 100 MB: turned away before it is read. The lobby may close while the body is still being sent:
  // the client then gets EPIPE, not the signal that would end this test program.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  auto reply = Upload("Orbita", played.score, played.total, std::string(100u << 20, 'x'));
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_TRUE(!reply || reply->status == 413) << reply->status;

  // The genuine replay, by its player: answered at once, verified in the background, downloadable
  // as uploaded.
  reply = Upload("Orbita", played.score, played.total, orbita);
  ASSERT_TRUE(reply) << "the lobby stopped serving";
  EXPECT_TRUE(reply->body.starts_with("OK")) << reply->body;
  EXPECT_EQ(SettledMark("piloto"), "verificado") << lobby_->OutputSoFar();
  auto download = http_->Get("/skarnid/online/repeticion.php?fase=Orbita&jugador=piloto");
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_TRUE(download->body == orbita) << "the replay changed on its way";
  // Its copy by another, after it was proved, and its second upload on the spent ticket: nothing
  // more is verified.
  for (const std::string& player : {"ace", "piloto"}) {
    reply = Upload("Orbita", played.score, played.total, player == "ace" ? copy(download->body) : orbita, player);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->body.starts_with("OK")) << reply->body;
  }
  EXPECT_EQ(SettledMark("ace"), "");
  EXPECT_EQ(Unverified().size(), told.size() + 2) << lobby_->OutputSoFar();
  // The verifier wrote nothing outside its folders, which are gone.
  EXPECT_EQ(StageFiles(), stagesBefore);
  EXPECT_TRUE(fs::is_empty(childFolders_));
}

// A long replay within its stage's bound (the time limit and the end of play after it at 2 ms a
// frame, fire held) is being played when the lobby gets SIGTERM: the lobby ends within two
// seconds, its child with it, and the child's folder is gone. The next lobby plays it again;
// killed with SIGKILL, its child dies with it, and the lobby after it removes the folder left.
TEST_F(LobbyRecords, SigtermEndsTheVerifiersChildAndRemovesItsFolder) {
  const std::string digest = stage::StageDigest(stages_ + "/Mapas/Orbita");
  auto ticket = http_->Get("/skarnid/online/billete.php?Jug=piloto&Fas=Orbita&CRF=" + digest +
                           "&Pas=" + platform::Md5Hex(kPassword));
  ASSERT_TRUE(ticket);
  ASSERT_TRUE(ticket->body.starts_with("OK&&")) << ticket->body;
  replay::Replay r;
  r.stage = "Orbita";
  r.stageDigest = digest;
  r.player = "piloto";
  r.ticket = ticket->body.substr(4, 32);
  r.random = replay::TicketRandom(r.ticket);
  r.timeLeftMs = 300000;   // Orbita's limit
  r.ship.playState = 4;
  r.frames.assign((300000 + 30000) / 2, {2, replay::kBitFire});
  auto reply = Upload("Orbita", 0, 0, replay::Write(r));
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->body.starts_with("OK")) << reply->body;
  EXPECT_EQ(Mark("piloto"), "pendiente") << lobby_->OutputSoFar();
  for (int i = 0; i < 1000 && fs::is_empty(childFolders_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(fs::is_empty(childFolders_)) << "no child started\n" << lobby_->OutputSoFar();
  // (At once: on a quiet machine the child plays the ship to its game over within a second.)
  const auto sent = std::chrono::steady_clock::now();
  lobby_->Terminate();
  const e2e::RunResult ended = lobby_->Wait(10);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
  std::printf("SIGTERM to the lobby's end, its child and the child's folder gone: %.0f ms\n", ms);
  EXPECT_EQ(ended.exitCode, 0) << ended.output;
  EXPECT_LT(ms, 2000);
  EXPECT_TRUE(fs::is_empty(childFolders_));
  EXPECT_EQ(Children(), 0);

  // The replay went back to the queue: the next lobby plays it. Killed (SIGKILL), it takes its
  // child with it, and the lobby after it removes the folder left behind.
  Restart();
  for (int i = 0; i < 1000 && Children() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(Children(), 1) << "the replay was not played again\n" << lobby_->OutputSoFar();
  lobby_->Kill();
  lobby_->Wait(10);
  for (int i = 0; i < 200 && Children() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Children(), 0) << "the child outlived its lobby";
  EXPECT_FALSE(fs::is_empty(childFolders_)) << "the killed lobby could not remove its child's folder";
  Restart();
  EXPECT_TRUE(fs::is_empty(childFolders_)) << "the folder a dead lobby left stays";
}

}  // namespace
