// The running stage: a generated stage of 5000 map objects (tiled rocks, wall tiles, animated
// crystals and additive lights, decoration on parallax planes 1-3) loaded through TMapa and
// scrolled for 10000 frames of 15 ms at the normal scroll speed, moved and drawn into a 640 x 480
// software renderer target. Prints the microseconds per frame of the move pass (with the dead
// pass) and of the draw pass, without and with the star, cloud and background layers (target:
// move + draw under 1000 us per frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "game/stage/mapa.h"
#include "platform/dxg.h"
#include "platform/image_list.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "stageformat/digest.h"

namespace {

constexpr int kObjects = 5000;
constexpr int kFrames = 10000;
constexpr int kFrameMs = 15;
constexpr double kScrollPerFrame = 6.0 / 128 * kFrameMs;   // FlameLevel 6 at factor 1.0
constexpr int kViewW = 640, kViewH = 480;

void WritePicture(const std::string& path, int w, int h, uint32_t rgb, int frameW) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  for (int x = 0; x < w; x += 4) {
    SDL_Rect stripe{x, 0, 2, h};
    SDL_FillRect(s, &stripe, SDL_MapRGB(s->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  for (int x = 0; x < w; x += frameW) {
    SDL_Rect key{x, h - 1, 1, 1};
    SDL_FillRect(s, &key, 0);
  }
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
}

// A program folder with the stage "Bench": objects spread over the 7000 pixels the view scrolls.
std::string MakeProgramFolder() {
  const std::string root = "/tmp/bench_stage_" + std::to_string(getpid());
  const std::string stage = root + "/Mapas/Bench";
  platform::CreateDirectories(stage + "/Graficos");
  platform::CreateDirectories(root + "/Enemigos");
  platform::DxgEntry entry;
  entry.name = "Enemy01A";
  entry.width = entry.height = 8;
  entry.pixels.assign(64, 0xFF00FF00u);
  platform::WriteDxg(root + "/Enemigos/enemigos.dxg", {entry});
  WritePicture(stage + "/Graficos/roca.bmp", 32, 32, 0xA06030, 32);
  WritePicture(stage + "/Graficos/muro.bmp", 32, 32, 0x904020, 32);
  WritePicture(stage + "/Graficos/cristal.bmp", 64, 16, 0x40C0F0, 16);
  WritePicture(stage + "/Graficos/luz.bmp", 64, 16, 0xFFE080, 16);
  WritePicture(stage + "/Graficos/asteroide.bmp", 48, 40, 0x808890, 48);
  WritePicture(stage + "/Graficos/fondo.bmp", 640, 480, 0x302050, 640);
  platform::WriteFileBytes(stage + "/Graficos.ini", "[cristal.bmp]\r\nFramesH=4\r\n[luz.bmp]\r\nFramesH=4\r\n");
  platform::WriteFileBytes(stage + "/Config.ini",
                           "[Datos]\r\nEstrellas=1\r\nNuves=1\r\n[Fondo1]\r\nGrafico=fondo.bmp\r\nSpeed=2\r\n"
                           "Trasparente=1\r\n[Configuracion]\r\nVersionEditor=12\r\n");
  platform::WriteFileBytes(stage + "/Enemigos.ini", "");
  platform::WriteFileBytes(stage + "/eventos.pme", "1,1,0,0,0,0,0,0,0,16,0,\r\n");
  std::string map = "12\r\n\r\n";
  for (int i = 0; i < kObjects; ++i) {
    const int x = i * 7700 / kObjects, y = (i * 131) % 600;
    char line[128];
    switch (i % 5) {
      case 0: std::snprintf(line, sizeof line, "%d,%d,3,1,1,roca.bmp,0,\r\n", x, y); break;
      case 1: std::snprintf(line, sizeof line, "%d,%d,1,1,2,muro.bmp,2,\r\n", x, y); break;
      case 2: std::snprintf(line, sizeof line, "%d,%d,1,1,2,cristal.bmp,3,40,\r\n", x, y); break;
      case 3: std::snprintf(line, sizeof line, "%d,%d,1,1,3,luz.bmp,1,60,0,200,1,\r\n", x, y); break;
      default: std::snprintf(line, sizeof line, "%d,%d,1,1,-5,asteroide.bmp,1,0,%d,255,0,\r\n", x, y, 1 + i % 3); break;
    }
    map += line;
  }
  platform::WriteFileBytes(stage + "/mapa.pmg", map);
  platform::WriteFileBytes(stage + "/Info.ini", "[Configuracion]\r\nCRC=" + stage::StageDigest(stage) + "\r\n");
  return root;
}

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
  const std::string root = MakeProgramFolder();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kViewW, kViewH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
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
      using Clock = std::chrono::steady_clock;
      Clock::duration move{}, draw{};
      size_t drawn = 0;
      for (auto _ : state) {
        engine.WorldX -= kScrollPerFrame;
        const auto t0 = Clock::now();
        engine.Move(kFrameMs);
        engine.Dead();
        const auto t1 = Clock::now();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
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
                  "per frame (target < 1000)\n",
                  layers ? "with stars, clouds and a background layer" : "map objects only", sprites,
                  static_cast<double>(drawn) / frames, -engine.WorldX, moveUs, drawUs, moveUs + drawUs);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  std::system(("rm -rf '" + root + "'").c_str());
}

void BM_StageObjects(benchmark::State& state) { Scroll(state, false); }
void BM_StageWithLayers(benchmark::State& state) { Scroll(state, true); }

BENCHMARK(BM_StageObjects)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageWithLayers)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
