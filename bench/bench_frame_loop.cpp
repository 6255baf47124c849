// The frame loop's costs.
//   bench_frame_loop                 Google Benchmark: the loop's own bookkeeping per frame
//                                    (clocks, FPS, players, step dispatch), without sprite moves
//                                    or drawing; target at most 50 microseconds per frame.
//   bench_frame_loop --idle-cpu [S]  runs the loop for S seconds (default 10) on the real clock
//                                    with the default 15 ms interval, pumping SDL events and
//                                    reading input each frame, and prints the processor time
//                                    used as a share of one core (getrusage); target at most 10%.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/frame_loop.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

// Frame steps that do nothing but what a frame without sprites must do: optionally pump the
// window's events and update the input component.
class BareSteps : public game::FrameSteps {
public:
  BareSteps(platform::Clock& clock, platform::Input* input) : clock_(clock), input_(input) {}
  void PumpMessages() override {
    if (!input_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input_->HandleEvent(e);
  }
  void ReadInput(int) override {
    if (input_) input_->Update();
  }
  void MoveWorldOrigin(double dx, double dy) override {
    originX_ += dx;
    originY_ += dy;
  }
  bool StageLoaded() const override { return true; }
  void EnemyPass() override {}
  void StateStep() override {}
  void StageEventsPass() override {}
  bool Online() const override { return false; }
  void OnlineStep(int) override {}
  void FrameFinished() override { clock_.FrameDone(); }
  double Origin() const { return originX_ + originY_; }

private:
  platform::Clock& clock_;
  platform::Input* input_;
  double originX_ = 0, originY_ = 0;
};

// A playing frame with eight ships: every rule of the loop runs. Time per iteration = per frame.
void BM_LoopBookkeeping(benchmark::State& bench) {
  game::FrameState state;
  std::vector<game::PlayerState> ships(8);
  for (size_t i = 0; i < ships.size(); ++i) {
    ships[i].PlayState = game::kPlayStatePlaying;
    ships[i].ScrollOffset = 100.0 * i;
    state.Players.push_back(&ships[i]);
  }
  state.GameState = 6;
  state.ResultStatus = 3;
  state.GameRunning = true;
  platform::FixedStepClock clock(16);
  BareSteps steps(clock, nullptr);
  game::FrameLoop loop(clock, state, steps);
  loop.Enter(15);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(loop.Pass());
    game::ScrollStep(state, 6);
  }
  benchmark::DoNotOptimize(steps.Origin());
}
BENCHMARK(BM_LoopBookkeeping);

// The same with the window's event pump and the input update of every frame (dummy video).
void BM_LoopWithEventsAndInput(benchmark::State& bench) {
  game::FrameState state;
  state.GameState = 2;
  platform::FixedStepClock clock(16);
  platform::Input input;
  BareSteps steps(clock, &input);
  game::FrameLoop loop(clock, state, steps);
  loop.Enter(15);
  for (auto _ : bench) benchmark::DoNotOptimize(loop.Pass());
}
BENCHMARK(BM_LoopWithEventsAndInput);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int IdleCpu(int seconds) {
  platform::RealClock clock;
  platform::Input input;
  game::FrameState state;
  state.GameState = 2;
  BareSteps steps(clock, &input);
  game::FrameLoop loop(clock, state, steps);
  int frames = 0;
  const uint32_t start = clock.Ticks();
  const double cpuStart = CpuSeconds();
  loop.Enter(15);
  while (clock.Ticks() - start < static_cast<uint32_t>(seconds) * 1000u)
    if (loop.Pass()) ++frames;
  const double wall = (clock.Ticks() - start) / 1000.0;
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("idle loop, interval 15 ms: %d frames in %.2f s (%.1f frames/s), processor %.3f s = %.2f%% of one core\n",
              frames, wall, frames / wall, cpu, 100.0 * cpu / wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  int rc = 0;
  if (argc >= 2 && std::strcmp(argv[1], "--idle-cpu") == 0) {
    rc = IdleCpu(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 10);
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  SDL_Quit();
  return rc;
}
