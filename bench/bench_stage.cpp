// The running stage: a generated stage of 5000 map objects (tiled rocks, wall tiles, animated
// crystals and additive lights, decoration on parallax planes 1-3) loaded through TMapa and
// scrolled for 10000 frames of 15 ms at the normal scroll speed, moved and drawn into a 640 x 480
// surface through a software renderer, as the game draws its frame without a GPU. Prints the microseconds per frame (CPU time of the thread) of the move
// pass (with the dead pass) and of the draw pass, without and with the star, cloud and background
// layers (targets: move + draw under 500 us per frame for the objects alone, under 1000 us with the
// layers).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "game/stage/mapa.h"
#include "platform/draw.h"
#include "platform/dxg.h"
#include "platform/image_list.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "bench/generated_stage.h"

namespace {

constexpr int kFrames = 10000;
constexpr int kFrameMs = 15;
constexpr double kScrollPerFrame = 6.0 / 128 * kFrameMs;   // FlameLevel 6 at factor 1.0
constexpr int kViewW = 640, kViewH = 480;

// This thread's CPU time as a std::chrono clock.
struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

std::unique_ptr<platform::Picture> Sky(const char* name, uint32_t argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0);
  for (int i = 0; i < 400; ++i) {
    SDL_Rect dot{(i * 97) % 512, (i * 57) % 511, 2, 2};
    SDL_FillRect(s, &dot, argb);
  }
  auto p = platform::Picture::FromSurface(name, s, 256, 256);
  SDL_FreeSurface(s);
  return p;
}

void Scroll(benchmark::State& state, bool layers) {
  platform::SetLogLevel(platform::LogLevel::Error);
  const std::string root = bench::MakeGeneratedStage("bench_stage");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = platform::CreateSurfaceRenderer(surface);
  {
    platform::SpriteEngine engine;
    platform::ImageList images, enemyImages, mapImages, previews;
    images.Add(Sky("Estrellas", 0xFFFFFFFF));
    images.Add(Sky("Nuves", 0xFF403060));
    game::FrameState frame;
    game::PantallaSettings pantalla;
    game::StageContext ctx;
    ctx.programFolder = root;
    ctx.engine = &engine;
    ctx.images = &images;
    ctx.enemyImages = &enemyImages;
    ctx.mapImages = &mapImages;
    ctx.previews = &previews;
    ctx.frame = &frame;
    ctx.pantalla = &pantalla;
    game::TMapa mapa(ctx, "Bench");
    if (!mapa.Loaded() || !mapa.StartPlay()) {
      state.SkipWithError("the generated stage did not load");
    } else {
      if (layers) {
        mapa.CreateStarsAndClouds();
        mapa.Fondos[0]->Visible = true;
        mapa.Fondos[0]->Opacity = 255;
      }
      const size_t sprites = engine.Count();
      // Times are this thread's CPU time: other work on the machine does not count.
      using Clock = ThreadCpuClock;
      Clock::duration move{}, draw{};
      size_t drawn = 0;
      for (auto _ : state) {
        engine.WorldX -= kScrollPerFrame;
        const auto t0 = Clock::now();
        engine.Move(kFrameMs);
        engine.Dead();
        const auto t1 = Clock::now();
        platform::ClearTarget(renderer, 0x000000);   // as the game's display clears its frame
        engine.Draw(renderer);
        SDL_RenderFlush(renderer);
        draw += Clock::now() - t1;
        drawn += engine.DrawnCount();
        move += t1 - t0;
      }
      const double frames = static_cast<double>(state.iterations());
      const double moveUs = std::chrono::duration<double, std::micro>(move).count() / frames;
      const double drawUs = std::chrono::duration<double, std::micro>(draw).count() / frames;
      state.counters["move_us"] = moveUs;
      state.counters["draw_us"] = drawUs;
      state.counters["sprites"] = static_cast<double>(sprites);
      state.counters["drawn"] = static_cast<double>(drawn) / frames;
      state.counters["scrolled_px"] = -engine.WorldX;
      std::printf("%s: %zu sprites (%.0f drawn per frame), %.0f px scrolled: move %.1f us + draw %.1f us = %.1f us "
                  "per frame of CPU time (target < %d)\n",
                  layers ? "with stars, clouds and a background layer" : "map objects only", sprites,
                  static_cast<double>(drawn) / frames, -engine.WorldX, moveUs, drawUs, moveUs + drawUs, layers ? 1000 : 500);
    }
  }
  platform::DestroySurfaceRenderer(renderer);
  SDL_FreeSurface(surface);
  std::system(("rm -rf '" + root + "'").c_str());
}

void BM_StageObjects(benchmark::State& state) { Scroll(state, false); }
void BM_StageWithLayers(benchmark::State& state) { Scroll(state, true); }

BENCHMARK(BM_StageObjects)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageWithLayers)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
