// Mapwright's picture import end to end, headless and driven by scripted mouse and keys: a PNG
// strip with see-through pixels and a JPEG photo made here, in a folder outside the program,
// are imported into a copy of Orbita (frames typed, the JPEG's key colour typed), one is placed
// on the map and the stage saved. The stage's Graficos\ then holds 24-bit BMPs the game reads,
// keyed as chosen and cut as typed, and the stage checker names the JPEG's uneven frames.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ini.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

// Window positions (1120 x 662: the panel at x 720; the import dialog 720 x 560 in the middle,
// its corner at 200, 51).
constexpr int kDialogX = 200, kDialogY = 40;

std::string At(int frame, const std::string& event) { return "at " + std::to_string(frame) + " " + event + "\n"; }

// Types `text` over the field at dialog position (x, y): click, Ctrl+A, the text, Enter.
std::string TypeInDialog(int* frame, int x, int y, const std::string& text) {
  std::string s = At(*frame, "mouse click " + std::to_string(kDialogX + x) + " " + std::to_string(kDialogY + y));
  s += At(*frame + 2, "key DOWN Left Ctrl") + At(*frame + 3, "key PRESS A") + At(*frame + 4, "key UP Left Ctrl");
  s += At(*frame + 5, "text \"" + text + "\"") + At(*frame + 6, "key PRESS Return");
  *frame += 10;
  return s;
}

// Imports `file` with `framesH` frames across (and `key` typed when not empty); ends on "Import".
std::string Import(int* frame, const std::string& file, int framesH, const std::string& key = "") {
  std::string s = At(*frame, "mouse click 1086 152");  // Objects tab: Import
  *frame += 8;
  s += TypeInDialog(frame, 300, 40, file);
  s += TypeInDialog(frame, 150, 377, std::to_string(framesH));
  if (!key.empty()) s += TypeInDialog(frame, 180, 406, key);
  s += At(*frame, "mouse click " + std::to_string(kDialogX + 565) + " " + std::to_string(kDialogY + 535));
  *frame += 8;
  return s;
}

uint32_t Pixel(SDL_Surface* s, int x, int y) {
  uint8_t r = 0, g = 0, b = 0;
  SDL_LockSurface(s);
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  uint32_t raw = 0;
  std::memcpy(&raw, p, s->format->BytesPerPixel);
  SDL_GetRGB(raw, s->format, &r, &g, &b);
  SDL_UnlockSurface(s);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

}  // namespace

TEST(MapwrightImport, PngAndJpegFromAnyFolderBecomeStagePictures) {
  e2e::TempFolder temp("mapwright_import");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  const std::string stageDir = dist + "/Mapas/Orbita";
  ASSERT_TRUE(platform::CreateDirectories(temp / "drawings"));

  // A PNG strip of 4 frames 16 x 16: see-through around a square of a colour per frame.
  SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(png, nullptr);
  SDL_FillRect(png, nullptr, SDL_MapRGBA(png->format, 0, 0, 0, 0));
  for (int f = 0; f < 4; ++f) {
    const SDL_Rect square{f * 16 + 4, 4, 8, 8};
    SDL_FillRect(png, &square, SDL_MapRGBA(png->format, 200, 40 + f * 60, 30, 255));
  }
  // An opaque pixel of the key colour, which must stay visible.
  const SDL_Rect magenta{5, 5, 1, 1};
  SDL_FillRect(png, &magenta, SDL_MapRGBA(png->format, 255, 0, 255, 255));
  ASSERT_EQ(IMG_SavePNG(png, (temp / "drawings/nave roja.png").c_str()), 0);
  SDL_FreeSurface(png);
  // A JPEG photo 64 x 32 (blue sky, a yellow sun), to be cut in 3 frames (which do not divide it).
  SDL_Surface* jpg = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(jpg, nullptr);
  SDL_FillRect(jpg, nullptr, SDL_MapRGB(jpg->format, 40, 90, 200));
  const SDL_Rect sun{40, 6, 14, 14};
  SDL_FillRect(jpg, &sun, SDL_MapRGB(jpg->format, 250, 220, 40));
  ASSERT_EQ(IMG_SaveJPG(jpg, (temp / "drawings/foto.jpg").c_str(), 90), 0);
  SDL_FreeSurface(jpg);

  int frame = 20;
  std::string script = At(3, "mouse click 948 38");  // Load (Orbita)
  script += Import(&frame, temp / "drawings/nave roja.png", 4);
  script += Import(&frame, temp / "drawings/foto.jpg", 3, "102030");
  // A second import of the PNG: its name is taken, the dialog stays open; then Cancel.
  script += Import(&frame, temp / "drawings/nave roja.png", 4);
  script += At(frame, "key PRESS Return");  // the message
  script += At(frame + 4, "mouse click " + std::to_string(kDialogX + 665) + " " + std::to_string(kDialogY + 535));
  frame += 12;
  // The photo, imported last, is being added: a click places it; then Save and its message.
  script += At(frame, "mouse click 300 200") + At(frame + 6, "mouse click 826 66") + At(frame + 14, "key PRESS Return");
  frame += 20;
  ASSERT_TRUE(platform::WriteFileBytes(temp / "script.txt", script));
  const std::string trace = temp / "trace.jsonl";
  const e2e::RunResult run =
      e2e::RunProgram(dist + "/Mapwright", {"--root", dist, "--script", temp / "script.txt", "--trace", trace,
                                           "--frames", std::to_string(frame + 10), "--screenshot",
                                           std::to_string(frame - 40) + ":" + temp / "import.png"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = e2e::ReadLines(trace);
  ASSERT_EQ(e2e::FindLines(lines, {"\"picture_import\"", "\"name\":\"nave_roja.bmp\"", "\"frames_h\":4",
                                   "\"key\":\"#FF00FF\"", "\"warnings\":0", "\"ok\":true"}).size(), 1u)
      << run.output;
  ASSERT_EQ(e2e::FindLines(lines, {"\"picture_import\"", "\"name\":\"foto.bmp\"", "\"frames_h\":3",
                                   "\"key\":\"#102030\"", "\"warnings\":1", "\"ok\":true"}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(lines, {"\"message_box\"", "already has a picture"}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(lines, {"\"picture_import\"", "\"ok\":false"}).size(), 1u) << "cancelled after it";

  // The files: BMPs the game reads, keyed as chosen; the see-through pixels the key, the opaque
  // magenta nudged off it.
  SDL_Surface* sprite = SDL_LoadBMP((stageDir + "/Graficos/nave_roja.bmp").c_str());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->w, 64);
  EXPECT_EQ(sprite->h, 16);
  EXPECT_EQ(sprite->format->BitsPerPixel, 24);
  EXPECT_EQ(Pixel(sprite, 0, 15), 0xFF00FFu);
  EXPECT_EQ(Pixel(sprite, 30, 1), 0xFF00FFu);
  EXPECT_EQ(Pixel(sprite, 5, 5), 0xFF00FEu) << "one step off the key";
  EXPECT_EQ(Pixel(sprite, 53, 8), 0xC8DC1Eu) << "frame 3's square (200, 220, 30)";
  SDL_FreeSurface(sprite);
  SDL_Surface* photo = SDL_LoadBMP((stageDir + "/Graficos/foto.bmp").c_str());
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(Pixel(photo, 0, 31), 0x102030u);
  SDL_FreeSurface(photo);
  // The save wrote their sections and the placed photo; the checker reads both pictures as the
  // game does and names only the photo's uneven frames.
  platform::IniFile graficos(stageDir + "/Graficos.ini");
  EXPECT_EQ(graficos.ReadInteger("nave_roja.bmp", "FramesH", 0), 4);
  EXPECT_EQ(graficos.ReadInteger("foto.bmp", "FramesH", 0), 3);
  std::string map;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/mapa.pmg", map));
  EXPECT_NE(map.find(",foto.bmp,"), std::string::npos);
  const e2e::RunResult check = e2e::RunProgram(dist + "/skarnid-stage", {"check", stageDir});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("Graficos\\foto.bmp: game: width 64 is not divisible by 3"), std::string::npos)
      << check.output;
  EXPECT_EQ(check.output.find("nave_roja"), std::string::npos) << check.output;
}
