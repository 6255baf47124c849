// The players' weapons at their fullest: eight ships, each with four options, fire for the whole
// run (four with the 8-way beam, four with the screw laser; all with the diagonal quad and homing
// missiles) at 200 enemies (20 of them ground bases the missiles home on) over a map of 5000
// objects (ceiling and floor tiles, a quarter of them destructible). The ships sway so the
// options trail them. Prints the microseconds per frame of the move pass with its collision
// tests (and the dead pass) (target: at most 500), and the draw pass of that scene against bare
// SDL_RenderCopy calls of the same frames, each with the sprite's blend mode, alpha and turn
// (target ratio: at most 1.25).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/enemigo.h"
#include "game/player/jugador.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"
#include "game/shell/principal.h"
#include "game/stage/map_objects.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/key_codes.h"

namespace {

constexpr int kShips = 8, kOptions = 4, kEnemies = 200, kBases = 20, kMapObjects = 5000;
constexpr int kFrameMs = 16;
constexpr int kWarmFrames = 150;   // every weapon in flight

// A shaded picture of `frames` frames of w x h, keyed at each frame's bottom-left pixel.
std::unique_ptr<platform::Picture> MakePicture(const std::string& name, int w, int h, int frames) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w * frames, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w * frames; ++x) row[x] = 0xFF000000u | (uint32_t(40 + x % w * 4) << 16) | (uint32_t(60 + y * 3) << 8) | 200u;
    for (int f = 0; f < frames; ++f) row[f * w] = y == h - 1 ? 0xFFFF00FFu : row[f * w];
  }
  return platform::Picture::Adopt(name, s, w, h, nullptr);
}

class BenchMap : public game::MapTargets {
public:
  const game::MapObjectList& Destructibles() const override { return destructibles; }
  const game::MapObjectList& Solids() const override { return solids; }
  bool HitDestructible(game::TObjetoMapa& object) override {
    object.AsSprite().Dead();
    return true;
  }
  game::MapObjectList destructibles, solids;
};

// The scene: a game window without a display, its sprites, the map and the ships.
struct Scene {
  Scene() {
    platform::AutomationOptions options;
    options.fixedStepMs = kFrameMs;
    options.seed = 11;
    std::string error;
    automation.Configure(options, error);
    window = std::make_unique<game::TF_Principal>(automation, "/tmp");
    game::TF_Principal& w = *window;
    struct P { const char* name; int w, h, frames; } pictures[] = {
        {"DisparoNormal", 18, 8, 16},       {"DisparoScreewDer", 16, 56, 4},  {"DisparoScreew", 16, 56, 4},
        {"DisparoScreewIzq", 16, 56, 4},    {"DisparoScreewOrigen", 48, 48, 4}, {"DisparoLaserOrigen", 24, 24, 4},
        {"DisparoDiagonal1", 16, 16, 4},    {"DisparoDiagonal2", 16, 16, 4},  {"DisparoHommingMissile", 28, 28, 4},
        {"DisparoHawkMissile", 28, 28, 4},  {"ChoqueDisparo", 16, 16, 4},     {"Explosion1", 32, 32, 8},
        {"ExplosionMuerte", 64, 64, 12},    {"Llama", 32, 7, 4},              {"Shield1", 16, 46, 60},
        {"Shield2", 110, 44, 50},           {"Option", 20, 16, 6},            {"Nave1", 40, 28, 9},
        {"Roca", 32, 32, 1}};
    for (const P& p : pictures) w.DXImageList.Add(MakePicture(p.name, p.w, p.h, p.frames));
    w.DXImageListEnemigos.Add(MakePicture("Enemy04A", 32, 24, 4));
    w.Frame.GameState = 6;
    w.Config.Trucos.Invulnerable = true;   // rams do not strip the ships
    w.Ships().mapTargets = [this]() -> game::MapTargets* { return &map; };

    // Ceiling and floor, 5000 tiles in order of x; every fourth a destructible wall.
    for (int i = 0; i < kMapObjects; ++i) {
      auto* tile = w.DXSpriteEngine.Make<game::TObjetoMapaAnimado>(w.DXImageList.Find("Roca"), "Roca", nullptr);
      tile->WorldX = tile->X = (i / 2) * 32;
      tile->WorldY = tile->Y = i % 2 ? 448 : 0;
      tile->Tipo = i % 4 == 3 ? game::kTipoWall : game::kTipoCollision;
      tile->Enlist(i % 4 == 3 ? &map.destructibles : &map.solids);
    }
    // Enemies that take the hits and stay; the bases among them draw the homing missiles.
    for (int i = 0; i < kEnemies; ++i) {
      const bool base = i < kBases;
      auto* e = w.DXSpriteEngine.Make<game::TEnemigo>(w.Enemigos(), 1 + i, "A", 4, base ? 'B' : 'N');
      e->SetPicture(w.DXImageListEnemigos.Find("Enemy04A"));
      e->X = 200 + (i * 37) % 480;
      e->Y = base ? 420 : 60 + (i * 53) % 340;
      e->HitPoints = 30000;
      e->CoreRight = e->Width;
      e->CoreBottom = e->Height;
      if (base) w.Bases.push_back(e);
    }
    for (int i = 0; i < kShips; ++i) {
      game::TJugador* ship = game::TJugador::Create(w.Ships(), i + 1, true, "p" + std::to_string(i));
      if (i == 0) w.SetLocalPlayer(ship);
      ship->LoadShipImage(false);
      ship->PlayState = game::kPlayStatePlaying;
      ship->LifeTimer = 0;
      ship->X = 60 + (i % 2) * 50;
      ship->Y = 70 + i * 45;
      ship->ShowShip(true);
      const bool screw = i >= kShips / 2;
      ship->BeamLevel = screw ? 0 : 4;
      ship->LaserLevel = screw ? 3 : 0;
      ship->MainWeapon = screw ? 5 : 0;
      ship->MaxShots = screw ? 1 : 8;
      ship->DiagonalLevel = 3;
      ship->MissileLevel = 4;
      for (int o = 0; o < kOptions; ++o) ship->AddOption();
    }
    Key(32, true);   // fire, held for the whole run
    for (int f = 0; f < kWarmFrames; ++f) Frame();
  }

  void Key(int virtualKey, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = platform::ScancodeOfVirtualKey(virtualKey);
    window->DXInput.HandleEvent(e);
  }
  // One frame's sprite work; the ships sway up and down by turns so the options trail them.
  void Frame() {
    if (frame_ % 40 == 0) {
      Key(38, (frame_ / 40) % 2 == 0);
      Key(40, (frame_ / 40) % 2 == 1);
    }
    ++frame_;
    window->DXInput.Update();
    window->DXSpriteEngine.Move(kFrameMs);
    window->DXSpriteEngine.Dead();
  }
  size_t Shots() const {
    size_t n = 0;
    for (const auto& s : window->DXSpriteEngine.Sprites()) n += dynamic_cast<game::TDisparo*>(s.get()) != nullptr;
    return n;
  }

  BenchMap map;   // outlives the window, whose sprites leave its lists as they are freed
  platform::Automation automation;
  std::unique_ptr<game::TF_Principal> window;
  int frame_ = 0;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

struct Target {
  Target()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

void BM_WeaponsMoveAndCollide(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) scene.Frame();
  state.counters["shots"] = static_cast<double>(scene.Shots());
  state.counters["sprites"] = static_cast<double>(scene.window->DXSpriteEngine.Count());
}

void BM_WeaponsDraw(benchmark::State& state) {
  Scene& scene = TheScene();
  Target target;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    scene.window->DXSpriteEngine.Draw(target.renderer);
    SDL_RenderFlush(target.renderer);
  }
  state.counters["drawn"] = static_cast<double>(scene.window->DXSpriteEngine.DrawnCount());
}

// The same frame as bare calls: each sprite the engine would draw, its texture and frame
// rectangle copied with SDL_RenderCopy in the same order.
void BM_BareRenderCopy(benchmark::State& state) {
  Scene& scene = TheScene();
  Target target;
  struct Copy {
    SDL_Texture* texture;
    SDL_Rect src, dst;
    SDL_BlendMode blend;
    Uint8 alpha;
    double angle;
  };
  std::vector<std::pair<int, Copy>> copies;
  const platform::DrawContext context{target.renderer, scene.window->DXSpriteEngine.WorldX,
                                      scene.window->DXSpriteEngine.WorldY, 640, 480};
  for (const auto& s : scene.window->DXSpriteEngine.Sprites()) {
    auto* image = dynamic_cast<platform::ImageSprite*>(s.get());
    if (!image || !image->Visible || !image->GetPicture() || !image->OnScreen(context)) continue;
    platform::Picture* picture = image->GetPicture();
    SDL_Texture* texture = picture->Texture(target.renderer);
    // What the engine draws additively with CanalAlpha on: the lit shots, the flame, the force
    // field, the laser glows; the rest blend at their alpha; missiles turn; the flame stretches.
    const auto* shield = dynamic_cast<game::TShield*>(image);
    const bool additive = dynamic_cast<game::TDisparoLaser*>(image) || dynamic_cast<game::TDisparoDiagonal*>(image) ||
                          dynamic_cast<game::TLlama*>(image) || dynamic_cast<game::TDisparoLaserOrigen*>(image) ||
                          (shield && shield->Kind == 1) || image->Mode == platform::DrawMode::Additive;
    const Uint8 alpha = image->Mode == platform::DrawMode::Normal && !additive ? 255 : static_cast<Uint8>(image->Alpha);
    SDL_Rect dst = image->ScreenRect(context);
    if (dynamic_cast<game::TLlama*>(image)) dst.w = std::max(image->Width, 1);
    copies.push_back({image->Z, {texture, picture->FrameRect(image->CurrentFrame()), dst,
                                 additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, alpha, image->Angle}});
  }
  std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto _ : state) {
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    for (const auto& [z, c] : copies) {
      SDL_SetTextureBlendMode(c.texture, c.blend);
      SDL_SetTextureAlphaMod(c.texture, c.alpha);
      if (c.angle != 0)
        SDL_RenderCopyEx(target.renderer, c.texture, &c.src, &c.dst, c.angle * 360.0 / 256.0, nullptr, SDL_FLIP_NONE);
      else
        SDL_RenderCopy(target.renderer, c.texture, &c.src, &c.dst);
    }
    SDL_RenderFlush(target.renderer);
  }
  state.counters["drawn"] = static_cast<double>(copies.size());
}

BENCHMARK(BM_WeaponsMoveAndCollide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeaponsDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRenderCopy)->Unit(benchmark::kMicrosecond);

class FigureReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds_[run.run_name.function_name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
  }
  void Print() const {
    const auto move = seconds_.find("BM_WeaponsMoveAndCollide");
    const auto draw = seconds_.find("BM_WeaponsDraw"), bare = seconds_.find("BM_BareRenderCopy");
    if (move != seconds_.end())
      std::printf("weapons: %d ships x %d options, %d enemies, %d map objects: move and collision %.0f us per frame "
                  "(target <= 500)\n",
                  kShips, kOptions, kEnemies, kMapObjects, move->second * 1e6);
    if (draw != seconds_.end() && bare != seconds_.end() && bare->second > 0)
      std::printf("weapons: draw %.0f us, bare SDL_RenderCopy %.0f us, ratio %.3f (target <= 1.25)\n",
                  draw->second * 1e6, bare->second * 1e6, draw->second / bare->second);
  }

private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  // --frames N: the scene's move and dead passes N times after the warm-up, no timing; for
  // counting instructions (valgrind --tool=callgrind --toggle-collect=platform::SpriteEngine::Move(double)),
  // where N = 0 counts the warm-up alone.
  if (argc == 3 && std::string(argv[1]) == "--frames") {
    Scene& scene = TheScene();
    for (int n = std::atoi(argv[2]); n > 0; --n) scene.Frame();
    std::printf("weapons: %zu shots, %zu sprites\n", scene.Shots(), scene.window->DXSpriteEngine.Count());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Print();
  benchmark::Shutdown();
  return 0;
}
