/*
 * Builds a throwaway program folder under /tmp holding a stage named Bench for benchmarks: a
 * one-entry enemy DXG, striped BMP pictures, ini files, an events file and a map of kObjects
 * object lines. WritePicture makes each picture, and MakeGeneratedStage lays out the folders and
 * files and returns the root path. The stage's Info.ini is written last, because its CRC is the
 * digest of the stage folder as filled by the steps before.
 */
#pragma once
// A program folder with the generated stage "Bench" for the benchmarks: 5000 map objects (tiled
// rocks, wall tiles, Regenerate crystals, additive lights, decoration on parallax planes 1-3)
// spread over the 7700 pixels a benchmark scrolls.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dxg.h"
#include "platform/paths.h"
#include "stageformat/digest.h"

namespace bench {

inline constexpr int kObjects = 5000;

// Paints 2-pixel-wide stripes of rgb every 4 columns, then a black pixel on the bottom row at the
// start of each frame; with w 64 and frameW 16, the marks fall at x 0, 16, 32 and 48.
inline void WritePicture(const std::string& path, int w, int h, uint32_t rgb, int frameW) {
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
inline std::string MakeGeneratedStage(const std::string& name) {
  // The process id keeps two runs with the same name from sharing a folder.
  const std::string root = "/tmp/" + name + "_" + std::to_string(getpid());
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
    // x spreads objects evenly over 7700 pixels (i 4999 gives 7698), and y steps by 131 modulo 600
    // (i 5 gives 55).
    const int x = i * 7700 / kObjects, y = (i * 131) % 600;
    char line[128];
    // Cycling on i % 5 gives 1000 objects of each of the five kinds.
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

}  // namespace bench
