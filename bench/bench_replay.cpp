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
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

void BM_ReplaySize(benchmark::State& state) {
  const replay::Replay minute = HumanMinute();
  std::string bytes;
  for (auto _ : state) {
    bytes = replay::Write(minute);
    replay::Replay back;
    std::string error;
    benchmark::DoNotOptimize(replay::Read(bytes, back, error));
  }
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
  std::string bytes;
  for (auto _ : state) {
    bytes = replay::Write(minute);
    replay::Replay back;
    std::string error;
    benchmark::DoNotOptimize(replay::Read(bytes, back, error));
  }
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

void BM_ReplayResimulation(benchmark::State& state) {
  char folder[] = "/tmp/bench-replay-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  // A program folder of its own (the built one's entries linked) with a pilot's name, so that the
  // flight asks for no profile.
  const std::string root = std::string(folder) + "/game";
  std::filesystem::create_directory(root);
  for (const auto& entry : std::filesystem::directory_iterator(SKARNID_DIST_DIR))
    if (entry.path().filename() != "Skarnid Online.ini" && entry.path().filename() != "Replays")
      std::filesystem::create_symlink(entry.path(), root / entry.path().filename());
  platform::WriteFileBytes(root + "/Skarnid Online.ini", "[Perfil]\r\nNombre=piloto\r\n[Pantalla]\r\nPantallaCompleta=0\r\n");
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

}  // namespace

BENCHMARK_MAIN();
