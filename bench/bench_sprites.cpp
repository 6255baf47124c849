// The sprite engine against a bare loop: 2000 animated 32x32 sprites (a picture of 4 frames)
// moved and drawn per frame into a 720x480 software renderer target. The bare loop moves the
// same data in a plain array and makes the same SDL_RenderCopy calls. Prints both figures and
// their ratio (target: engine <= 1.25 x bare).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/image_list.h"
#include "platform/sprite_engine.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kViewW = 720, kViewH = 480;
constexpr int kSize = 32, kFrames = 4;
constexpr double kFrameMs = 16;
constexpr double kAnimSpeed = 0.01;

// A ship-like picture: four frames of a shaded disc whose colour shifts per frame, on a
// keyed-out background.
std::unique_ptr<platform::Picture> MakePicture() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize * kFrames, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kSize * kFrames; ++x) {
      const int f = x / kSize, dx = x % kSize - 16, dy = y - 16;
      const bool inside = dx * dx + dy * dy < 14 * 14;
      const uint32_t shade = static_cast<uint32_t>(255 - (dx + dy + 32) * 3);
      row[x] = inside ? 0xFF000000u | (shade << 16) | ((64u * f) << 8) | (255u - shade) : 0xFFFF00FFu;
    }
  }
  return platform::Picture::Adopt("bench", s, kSize, kSize, nullptr);
}

struct Target {
  Target()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        picture(MakePicture()) {}
  ~Target() {
    picture.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Clear() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<platform::Picture> picture;
};

double StartX(int i) { return (i * 37) % (kViewW - kSize); }
double StartY(int i) { return (i * 53) % (kViewH - kSize); }
double Speed(int i) { return 0.05 + (i % 7) * 0.02; }

class Mover : public platform::ImageSprite {
 public:
  Mover(platform::Picture* picture, double speed) : ImageSprite(picture), speed_(speed) {}
  void Step(double moveCount) override {
    X -= speed_ * moveCount;
    if (X < -kSize) X += kViewW + kSize;
    ImageSprite::Step(moveCount);
  }

 private:
  double speed_;
};

void BM_SpriteEngine(benchmark::State& state) {
  Target target;
  platform::SpriteEngine engine;
  for (int i = 0; i < kSprites; ++i) {
    auto* s = engine.Make<Mover>(target.picture.get(), Speed(i));
    s->X = StartX(i);
    s->Y = StartY(i);
    s->AnimSpeed = kAnimSpeed;
    s->AnimLooped = true;
    s->AnimPos = i % kFrames;
  }
  for (auto _ : state) {
    target.Clear();
    engine.Move(kFrameMs);
    engine.Dead();
    engine.Draw(target.renderer);
    SDL_RenderFlush(target.renderer);
  }
  state.counters["drawn"] = static_cast<double>(engine.DrawnCount());
}

void BM_BareLoop(benchmark::State& state) {
  Target target;
  struct Plain {
    double x, y, speed, anim;
  };
  std::vector<Plain> sprites;
  for (int i = 0; i < kSprites; ++i) sprites.push_back({StartX(i), StartY(i), Speed(i), double(i % kFrames)});
  SDL_Texture* texture = target.picture->Texture(target.renderer);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    target.Clear();
    for (Plain& p : sprites) {
      p.x -= p.speed * kFrameMs;
      if (p.x < -kSize) p.x += kViewW + kSize;
      p.anim = std::fmod(p.anim + kAnimSpeed * kFrameMs, kFrames);
    }
    for (const Plain& p : sprites) {
      const SDL_Rect src = target.picture->FrameRect(static_cast<int>(p.anim));
      const SDL_Rect dst{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), kSize, kSize};
      SDL_RenderCopy(target.renderer, texture, &src, &dst);
    }
    SDL_RenderFlush(target.renderer);
  }
}

BENCHMARK(BM_SpriteEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        // CPU time: the figure that other programs on the machine disturb least.
        seconds_[run.run_name.function_name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      }
    }
  }
  void PrintRatio() const {
    const auto engine = seconds_.find("BM_SpriteEngine"), bare = seconds_.find("BM_BareLoop");
    if (engine == seconds_.end() || bare == seconds_.end() || bare->second <= 0) return;
    std::printf("sprites: %d, CPU per frame: engine %.3f ms, bare loop %.3f ms, ratio %.3f (target <= 1.25)\n",
                kSprites, engine->second * 1e3, bare->second * 1e3, engine->second / bare->second);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
