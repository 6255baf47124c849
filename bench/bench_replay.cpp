// Replays: how large they are and how fast the game plays them again.
//
// BM_ReplaySize: a minute of human-like play (frames of 15 to 17 ms as a real clock gives them,
// keys changed every few frames) written and read back: bytes per minute of play.
// BM_OnlineReplaySize: the same minute played as a guest of a two-player game: besides the input,
// a frame from the host every 60 ms (the send period) with the host's ship position and the states
// of six moving enemies, as the session received it: bytes per minute of play.
// BM_ReplayResimulation: the built game's autopilot flies the first 3000 frames of Orbita with
// --record, then `SkarnidOnline --replay` plays that replay again, headless (the program as the
// lobby's verifier runs it, with its start-up): the replay's bytes per minute and the minutes of
// play re-simulated per second of the child's CPU time (user + system).
// BM_ReplaySeekBack: the autopilot flies the shipped stage with the longest time limit to its end
// (invulnerable and fully armed), then the replay is watched on the real clock: Right pressed once
// for each whole 10 s before its end runs it ahead into its last 10 s, then Left seeks 10 s back
// from there, which starts the stage again and runs it ahead unpaced and undrawn to the place. Printed: the stage's play time, the place of the seek back and the real
// milliseconds it took (its `replay_arrived` trace event).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/net/messages.h"
#include "game/replay/replay_file.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace {

namespace replay = game::replay;

replay::Replay HumanMinute() {
  platform::Random random(42);
  replay::Replay r;
  r.stage = "Orbita";
  r.stageDigest = std::string(32, '0');
  uint8_t bits = 0;
  for (int ms = 0; ms < 60000;) {
    const uint16_t elapsed = static_cast<uint16_t>(15 + random.Below(3));
    if (random.Below(6) == 0) bits = static_cast<uint8_t>(random.Below(128) | replay::kBitFire);
    r.frames.push_back({elapsed, bits});
    ms += elapsed;
  }
  return r;
}

// Writes and reads `r` back on every iteration; the file's bytes.
std::string RoundTrips(benchmark::State& state, const replay::Replay& r) {
  std::string bytes;
  for (auto _ : state) {
    bytes = replay::Write(r);
    replay::Replay back;
    std::string error;
    benchmark::DoNotOptimize(replay::Read(bytes, back, error));
  }
  return bytes;
}

void BM_ReplaySize(benchmark::State& state) {
  const replay::Replay minute = HumanMinute();
  const std::string bytes = RoundTrips(state, minute);
  state.counters["bytes_per_min"] = static_cast<double>(bytes.size());
  state.counters["frames"] = static_cast<double>(minute.frames.size());
}
BENCHMARK(BM_ReplaySize)->Unit(benchmark::kMillisecond);

replay::Replay OnlineMinute() {
  replay::Replay r = HumanMinute();
  r.online = replay::OnlineStart{};
  r.online->index = 2;
  r.online->others.push_back({});
  r.online->others.back().index = 1;
  r.online->others.back().name = "hugo";
  platform::Random random(7);
  int ms = 0, sinceSent = 0;
  for (size_t frame = 0; frame < r.frames.size(); ++frame) {
    ms += r.frames[frame].elapsed;
    sinceSent += r.frames[frame].elapsed;
    if (sinceSent < 60) continue;
    sinceSent = 0;
    game::net::ShipPosition ship{200 + ms / 10, 240 + random.Below(20), random.Below(16), random.Below(2) == 0};
    std::string payload = game::net::PositionMessage(1, ship, 100);
    for (int id = 0; id < 6; ++id) {
      game::net::EnemyState enemy{640 - (ms / 8 + id * 50) % 700, 100 + id * 40 + random.Below(8), random.Below(32)};
      enemy.id = 300 + id + ms / 5000;
      payload += game::net::EnemyStateMessage(1, enemy);
    }
    r.net.push_back({static_cast<int>(frame), replay::NetKind::Received, 1, payload});
  }
  return r;
}

void BM_OnlineReplaySize(benchmark::State& state) {
  const replay::Replay minute = OnlineMinute();
  const std::string bytes = RoundTrips(state, minute);
  size_t received = 0;
  for (const replay::NetMessage& m : minute.net) received += m.bytes.size();
  state.counters["bytes_per_min"] = static_cast<double>(bytes.size());
  state.counters["received_bytes"] = static_cast<double>(received);
  state.counters["messages"] = static_cast<double>(minute.net.size());
}
BENCHMARK(BM_OnlineReplaySize)->Unit(benchmark::kMillisecond);

// Runs the game with `args`, headless; its CPU seconds (user + system), -1 when it failed.
double RunGame(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::vector<char*> argv;
    std::string program = std::string(SKARNID_DIST_DIR) + "/SkarnidOnline";
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// A program folder of its own in `folder` (the built one's entries linked) with a pilot's name,
// so that a flight asks for no profile; its path.
std::string MakeRoot(const std::string& folder) {
  const std::string root = folder + "/game";
  std::filesystem::create_directory(root);
  for (const auto& entry : std::filesystem::directory_iterator(SKARNID_DIST_DIR))
    if (entry.path().filename() != "Skarnid Online.ini" && entry.path().filename() != "Replays")
      std::filesystem::create_symlink(entry.path(), root / entry.path().filename());
  platform::WriteFileBytes(root + "/Skarnid Online.ini", "[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n");
  return root;
}

void BM_ReplayResimulation(benchmark::State& state) {
  char folder[] = "/tmp/bench-replay-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string root = MakeRoot(folder);
  const std::string file = std::string(folder) + "/orbita.skr";
  if (RunGame({"--root", root, "--fixed-step", "15", "--seed", "5", "--frames", "3000", "--record", file,
               "--play-stage", "Orbita", "--autopilot", "--draw", "shots"}) < 0) {
    state.SkipWithError("the flight failed");
    return;
  }
  std::string bytes, error;
  replay::Replay r;
  if (!platform::ReadFileBytes(file, bytes) || !replay::Read(bytes, r, error)) {
    state.SkipWithError("no replay");
    return;
  }
  double cpu = 0;
  for (auto _ : state) cpu = RunGame({"--root", root, "--replay", file, "--draw", "shots"});
  std::filesystem::remove_all(folder);
  const double minutes = r.DurationMs() / 60000.0;
  state.counters["play_min"] = minutes;
  state.counters["bytes_per_min"] = bytes.size() / minutes;
  state.counters["cpu_s"] = cpu;
  state.counters["play_min_per_cpu_s"] = cpu > 0 ? minutes / cpu : 0;
}
BENCHMARK(BM_ReplayResimulation)->Iterations(1)->Unit(benchmark::kSecond);

// The shipped stage with the longest time limit (Tiempo of its Config.ini).
std::string LongestStage(int& seconds) {
  std::string longest;
  seconds = 0;
  for (const auto& stage : std::filesystem::directory_iterator(std::string(SKARNID_DIST_DIR) + "/Mapas")) {
    std::ifstream config(stage.path() / "Config.ini");
    for (std::string line; std::getline(config, line);)
      if (line.rfind("Tiempo=", 0) == 0 && std::atoi(line.c_str() + 7) > seconds) {
        seconds = std::atoi(line.c_str() + 7);
        longest = stage.path().filename().string();
      }
  }
  return longest;
}

// The number after `"key":` in the last trace line of `event`; -1 when there is none.
int LastTraceNumber(const std::string& trace, const std::string& event, const std::string& key) {
  std::ifstream in(trace);
  int value = -1;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("\"" + key + "\":");
    if (line.find("\"event\":\"" + event + "\"") != std::string::npos && at != std::string::npos)
      value = std::atoi(line.c_str() + at + key.size() + 3);
  }
  return value;
}

void BM_ReplaySeekBack(benchmark::State& state) {
  char folder[] = "/tmp/bench-replay-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string root = MakeRoot(folder);
  int limitSeconds = 0;
  const std::string stage = LongestStage(limitSeconds);
  const std::string file = std::string(folder) + "/longest.skr", cheats = std::string(folder) + "/cheats.script";
  platform::WriteFileBytes(cheats, "at 6 text \"inmortal\"\nat 7 key PRESS Return\nat 9 text \"arsenal\"\nat 10 key PRESS Return\n");
  std::string bytes, error;
  replay::Replay r;
  if (stage.empty() ||
      RunGame({"--root", root, "--fixed-step", "15", "--seed", "5", "--frames", std::to_string(limitSeconds * 1000 / 15 + 600),
               "--script", cheats, "--record", file, "--play-stage", stage, "--autopilot", "--draw", "shots"}) < 0 ||
      !platform::ReadFileBytes(file, bytes) || !replay::Read(bytes, r, error)) {
    state.SkipWithError("the flight failed");
    return;
  }
  // Right once for each whole 10 s before the end: into its last 10 s; the program's frames pass
  // one to one with the replay's while it runs ahead. Left 20 frames after it arrived there.
  constexpr int kFirst = 30, kSeekMs = 10000;
  const int64_t duration = r.DurationMs();
  const int rights = static_cast<int>((duration - 1) / kSeekMs);
  int64_t ms = 0;
  size_t place = 0;
  while (place < r.frames.size() && ms < int64_t{rights} * kSeekMs) ms += r.frames[place++].elapsed;
  std::string script = "at " + std::to_string(kFirst) + " key PRESS 4\n";   // the rest at four times the speed
  for (int i = 0; i < rights; ++i) script += "at " + std::to_string(kFirst) + " key PRESS Right\n";
  script += "at " + std::to_string(kFirst + static_cast<int>(place) + 20) + " key PRESS Left\n";
  const std::string scriptFile = std::string(folder) + "/seek.script", trace = std::string(folder) + "/seek.trace";
  platform::WriteFileBytes(scriptFile, script);
  for (auto _ : state)
    RunGame({"--root", root, "--replay", file, "--watch", "--script", scriptFile, "--trace", trace});
  const int arrived = LastTraceNumber(trace, "replay_arrived", "reached");
  int64_t placeMs = 0;
  for (int i = 0; i < arrived && i < static_cast<int>(r.frames.size()); ++i) placeMs += r.frames[static_cast<size_t>(i)].elapsed;
  state.SetLabel(stage);
  state.counters["stage_s"] = duration / 1000.0;
  state.counters["place_s"] = placeMs / 1000.0;
  state.counters["seek_back_ms"] = LastTraceNumber(trace, "replay_arrived", "ms");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReplaySeekBack)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
