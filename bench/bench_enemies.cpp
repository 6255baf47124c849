// The enemies at full load: 200 air enemies (kinds 1, 4 and 5), 500 enemy shots, one ship and
// the generated 5000-object stage, moved (with every collision test: shots and enemies against
// the ship, shots against the map and the bases) and drawn into a 720 x 480 software renderer
// target for 5000 frames of 15 ms. Enemies and shots that leave are replaced, so the load stays
// full. Prints the microseconds per frame of the move pass with its collisions (target: at most
// 500) and of the draw pass, beside a bare loop of SDL_RenderCopy calls that draws the same
// sprites on every fifth frame (target ratio: at most 1.25). Times are the thread's CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/generated_stage.h"
#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_shots.h"
#include "game/enemies/kinds.h"
#include "game/player/jugador.h"
#include "game/shell/principal.h"
#include "game/stage/mapa.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/log.h"

namespace {

constexpr int kFrames = 5000;
constexpr int kFrameMs = 15;
constexpr int kEnemies = 200, kShots = 500;
constexpr int kViewW = 720, kViewH = 480;
constexpr double kScrollPerFrame = 6.0 / 128 * kFrameMs;
constexpr int kCompareEvery = 5;   // frames between two bare-loop comparisons

// A picture of `frames` frames of w x h: a shaded disc on the key colour.
std::unique_ptr<platform::Picture> Disc(const std::string& name, int w, int h, int frames, uint32_t rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w * frames, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w * frames; ++x) {
      const double dx = (x % w - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      row[x] = dx * dx + dy * dy < 0.9 ? 0xFF000000u | rgb : 0xFFFF00FFu;
    }
  }
  auto p = platform::Picture::FromSurface(name, s, w, h);
  SDL_FreeSurface(s);
  return p;
}

// What the bare loop draws for one sprite: its texture, source and target rectangles, its blend.
struct Copy {
  SDL_Texture* texture;
  SDL_Rect src, dst;
  SDL_BlendMode blend;
  uint8_t alpha;
  double angle;
};

SDL_BlendMode BlendOf(platform::DrawMode mode) {
  switch (mode) {
    case platform::DrawMode::Additive: return SDL_BLENDMODE_ADD;
    case platform::DrawMode::Subtractive: return SDL_BLENDMODE_MOD;
    default: return SDL_BLENDMODE_BLEND;
  }
}

// The copies the engine's draw pass makes this frame, in its order (Z, then creation), for the
// visible sprites inside the view; tiled sprites give one copy per cell in view.
std::vector<Copy> CopiesOf(const platform::SpriteEngine& engine, SDL_Renderer* renderer) {
  std::vector<const platform::Sprite*> order;
  for (const auto& s : engine.Sprites())
    if (!s->IsDead() && s->Visible) order.push_back(s.get());
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->Z < b->Z; });
  std::vector<Copy> copies;
  const SDL_Rect view{0, 0, kViewW, kViewH};
  for (const platform::Sprite* s : order) {
    const int sx = static_cast<int>(std::floor(s->X + engine.WorldX)), sy = static_cast<int>(std::floor(s->Y + engine.WorldY));
    const SDL_BlendMode blend = BlendOf(s->Mode);
    const auto alpha = static_cast<uint8_t>(std::clamp(s->Alpha, 0, 255));
    if (auto* image = dynamic_cast<const platform::ImageSprite*>(s)) {
      platform::Picture* p = image->GetPicture();
      if (!p) continue;
      const SDL_Rect dst{sx, sy, s->Width, s->Height};
      if (!SDL_HasIntersection(&dst, &view)) continue;
      copies.push_back({p->Texture(renderer), p->FrameRect(s->CurrentFrame()), dst, blend, alpha, s->Angle * 360 / 256});
    } else if (auto* tiled = dynamic_cast<const platform::BackgroundSprite*>(s)) {
      platform::Picture* p = tiled->GetPicture();
      if (!p || p->FrameWidth() <= 0) continue;
      for (int c = 0; c < tiled->MapColumns(); ++c)
        for (int r = 0; r < tiled->MapRows(); ++r) {
          const SDL_Rect dst{sx + c * p->FrameWidth(), sy + r * p->FrameHeight(), p->FrameWidth(), p->FrameHeight()};
          if (tiled->Cell(c, r) < 0 || !SDL_HasIntersection(&dst, &view)) continue;
          copies.push_back({p->Texture(renderer), p->FrameRect(s->CurrentFrame() + tiled->Cell(c, r)), dst, blend, alpha, 0});
        }
    }
  }
  return copies;
}

// The CPU time of this thread: the figure that other programs on the machine disturb least.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec));
  }
};

void Clear(SDL_Renderer* renderer) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
}

void BM_EnemiesFullLoad(benchmark::State& state) {
  platform::SetLogLevel(platform::LogLevel::Error);
  const std::string root = bench::MakeGeneratedStage("bench_enemies");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    platform::Automation automation;
    game::TF_Principal window(automation, root);
    window.DXImageList.Add(Disc("Nave1", 40, 28, 9, 0x4080FF));
    window.DXImageList.Add(Disc("DisparoEnemigo", 10, 10, 4, 0xFF4FA0));
    for (const char* name : {"Explosion1", "ExplosionMuerte", "Capsula"}) window.DXImageList.Add(Disc(name, 32, 32, 8, 0xFFC040));
    window.DXImageListEnemigos.Add(Disc("Enemy01A", 40, 28, 4, 0xD04030));
    window.DXImageListEnemigos.Add(Disc("Enemy04A", 40, 26, 4, 0x30A0D0));
    window.DXImageListEnemigos.Add(Disc("Enemy05A", 36, 36, 11, 0x60D040));
    window.Config.Trucos.Invulnerable = true;   // the ship takes every test but stays
    window.Frame.GameState = 6;

    game::StageContext sc;
    sc.programFolder = root;
    sc.engine = &window.DXSpriteEngine;
    sc.images = &window.DXImageList;
    sc.enemyImages = &window.DXImageListEnemigos;
    sc.mapImages = &window.DXImageListMapa;
    sc.previews = &window.DXImageListPreviews;
    sc.frame = &window.Frame;
    sc.pantalla = &window.Config.Pantalla;
    game::TMapa mapa(sc, "Bench");
    if (!mapa.Loaded() || !mapa.StartPlay()) {
      state.SkipWithError("the generated stage did not load");
    } else {
      game::EnemyContext& ctx = window.Enemigos();
      ctx.stage = [&mapa] { return &mapa; };
      game::TJugador* ship = game::TJugador::Create(window.Ships(), 1, true, "bench");
      window.SetLocalPlayer(ship);
      ship->LoadShipImage(true);
      ship->PlayState = game::kPlayStatePlaying;
      ship->LifeTimer = 0;
      platform::Random& random = automation.GetRandom();

      const int kinds[] = {1, 4, 5};
      auto refill = [&] {
        const double left = -window.DXSpriteEngine.WorldX;
        while (window.Enemies.size() < kEnemies) {
          stage::TEvento e;
          e.Numero = kinds[random.Below(3)];
          e.Valor = 1 + random.Below(249);
          e.X = static_cast<int>(left) + random.Range(100, 700);
          e.Y = random.Range(20, 440);
          e.Velocidad = random.Range(8, 40);
          e.TargetPlayer = 1;
          game::TEnemigo* enemy = game::SpawnEnemy(ctx, e);
          enemy->HitPoints = 1000;   // rams cost it a hit, never its life
        }
        int shots = 0;
        for (const auto& s : window.DXSpriteEngine.Sprites())
          shots += !s->IsDead() && dynamic_cast<game::TDisparoEnemigo*>(s.get()) ? 1 : 0;
        for (; shots < kShots; ++shots) {
          game::TEnemigo* from = window.Enemies[random.Below(static_cast<int>(window.Enemies.size()))];
          window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal1>(ctx, *from, random.Range(0, 8), 64, ship);
        }
      };
      refill();
      using Clock = ThreadClock;
      Clock::duration move{}, draw{}, bare{}, sampledDraw{};
      size_t drawn = 0;
      int frame = 0;
      for (auto _ : state) {
        window.Frame.ScrollDX = kScrollPerFrame;
        window.Frame.MoveCount = window.Frame.RawElapsed = kFrameMs;
        window.DXSpriteEngine.WorldX -= kScrollPerFrame;
        for (int& clock : window.Frame.SoundThrottle) clock += kFrameMs;
        ship->X = -window.DXSpriteEngine.WorldX + 150 + 100 * std::sin(state.iterations() * 0.01);
        ship->Y = 240 + 150 * std::cos(state.iterations() * 0.013);
        refill();
        const auto t0 = Clock::now();
        window.DXSpriteEngine.Move(kFrameMs);
        window.DXSpriteEngine.Dead();
        const auto t1 = Clock::now();
        Clear(renderer);
        window.DXSpriteEngine.Draw(renderer);
        SDL_RenderFlush(renderer);
        const auto t2 = Clock::now();
        drawn += window.DXSpriteEngine.DrawnCount();
        move += t1 - t0;
        draw += t2 - t1;
        if (frame++ % kCompareEvery == 0) {
          // The same sprites with bare SDL_RenderCopy calls (gathering them is not timed).
          const std::vector<Copy> copies = CopiesOf(window.DXSpriteEngine, renderer);
          const auto t3 = Clock::now();
          Clear(renderer);
          for (const Copy& c : copies) {
            SDL_SetTextureBlendMode(c.texture, c.blend);
            SDL_SetTextureAlphaMod(c.texture, c.alpha);
            if (c.angle != 0)
              SDL_RenderCopyEx(renderer, c.texture, &c.src, &c.dst, c.angle, nullptr, SDL_FLIP_NONE);
            else
              SDL_RenderCopy(renderer, c.texture, &c.src, &c.dst);
          }
          SDL_RenderFlush(renderer);
          bare += Clock::now() - t3;
          sampledDraw += t2 - t1;
        }
      }
      const double frames = static_cast<double>(state.iterations());
      auto us = [frames](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / frames; };
      state.counters["move_us"] = us(move);
      state.counters["draw_us"] = us(draw);
      const double sampled = frames / kCompareEvery;
      const double bareUs = us(bare) * frames / sampled, sampledUs = us(sampledDraw) * frames / sampled;
      state.counters["bare_us"] = bareUs;
      std::printf("enemies %d, enemy shots %d, map objects %d, %.0f sprites drawn per frame:\n"
                  "  move and collision %.1f us per frame (target <= 500)\n"
                  "  draw %.1f us per frame; on every %dth frame %.1f us against a bare SDL_RenderCopy loop's %.1f us, "
                  "ratio %.3f (target <= 1.25)\n",
                  kEnemies, kShots, bench::kObjects, static_cast<double>(drawn) / frames, us(move), us(draw),
                  kCompareEvery, sampledUs, bareUs, sampledUs / std::max(bareUs, 1e-9));
      window.DXSpriteEngine.Clear();
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  std::system(("rm -rf '" + root + "'").c_str());
}

BENCHMARK(BM_EnemiesFullLoad)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
