#pragma once
// A program folder in a temporary directory with one stage, "Prueba", that every stage test
// starts from and changes as it needs: three pictures (a one-frame rock, a four-frame crystal, a
// background), a music file, the shipped enemy image list, and a StageContext over a sprite
// engine and image lists of its own that records what the stage tells the player.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/language.h"
#include "game/shell/frame_loop.h"
#include "game/shell/player_state.h"
#include "game/shell/settings.h"
#include "game/shell/sonido.h"
#include "game/stage/stage_context.h"
#include "platform/automation.h"
#include "platform/dxg.h"
#include "platform/image_list.h"
#include "platform/paths.h"
#include "platform/sprite_engine.h"
#include "stageformat/digest.h"

namespace stage_test {

inline constexpr uint32_t kRock = 0xC08040;     // roca.bmp: 32 x 32, one frame
inline constexpr uint32_t kCrystal = 0x40C0F0;  // cristal.bmp: 4 frames of 16 x 16
inline constexpr uint32_t kSky = 0x203080;      // fondo.bmp: 64 x 64, opaque

// A 24-bit BMP of w x h in `colour`, with the bottom-left pixel of every frame of `frameW` in
// black (the key colour).
inline void WriteBmp(const std::string& path, int w, int h, uint32_t colour, int frameW) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
  for (int x = 0; x < w; x += frameW) {
    SDL_Rect key{x, h - 1, 1, 1};
    SDL_FillRect(s, &key, SDL_MapRGB(s->format, 0, 0, 0));
  }
  ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// A mono 16-bit PCM WAV of silence.
inline std::string SilentWav(int ms) {
  const int rate = 22050, samples = rate * ms / 1000;
  std::string out = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out += static_cast<char>(v >> (8 * i)); };
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out += "data";
  u32(samples * 2);
  out.append(static_cast<size_t>(samples) * 2, '\0');
  return out;
}

inline platform::DxgEntry DxgPicture(const std::string& name, int w, int h, uint32_t argb) {
  platform::DxgEntry e;
  e.name = name;
  e.width = w;
  e.height = h;
  e.pixels.assign(static_cast<size_t>(w) * h, argb);
  e.pixels[static_cast<size_t>(h - 1) * w] = 0;  // the key corner
  return e;
}

struct ShownMessage {
  std::string text, left, middle, right;
};

class StageFixture : public ::testing::Test {
public:
  static constexpr const char* kConfig =
      "[Datos]\r\nNivel=2\r\nTiempo=120\r\nMusica1=uno.wav\r\nMusica3=falta.wav\r\nEstrellas=1\r\nNuves=1\r\n"
      "[Fondo1]\r\nGrafico=fondo.bmp\r\nAlpha=200\r\nTipoDraw=1\r\nSpeed=5\r\n"
      "[Fondo2]\r\nGrafico=no_existe.bmp\r\n"
      "[Configuracion]\r\nVersionEditor=12\r\n";
  static constexpr const char* kGraficos = "[cristal.bmp]\r\nFramesH=4\r\n";
  // Collision rock at 600 (2 x 1 tiles, one sprite), background rock on plane 2 at 100, a
  // collision crystal (4 frames: 2 tiles) at 300, a wall of 3 tiles at 900 and a Regenerate
  // crystal at 40.
  static constexpr const char* kMap =
      "12\r\n\r\n"
      "600,400,2,1,1,roca.bmp,0,\r\n"
      "100,50,1,1,-5,roca.bmp,1,0,2,255,0,\r\n"
      "300,200,2,1,1,cristal.bmp,0,40,0,180,0,\r\n"
      "900,100,3,1,2,roca.bmp,2,\r\n"
      "40,300,1,1,2,cristal.bmp,3,\r\n";
  static constexpr const char* kEvents =
      "500,0,700,200,1,0,10,0,0,4,0,\r\n"
      "1,1,0,0,0,0,0,0,0,8,0,\r\n"
      "2400,6,0,0,0,0,0,0,0,4,0,\r\n";

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static int serial = 0;
    root = testing::TempDir() + "/stage_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    std::system(("rm -rf '" + root + "'").c_str());
    ASSERT_TRUE(platform::CreateDirectories(root + "/Enemigos"));
    WriteEnemyList();
    UseStage("Prueba");

    images.Add(Solid("Estrellas", 16, 16, 0xFFFFFFFF));
    images.Add(Solid("Nuves", 16, 16, 0xFF102030));
    images.Add(Solid("PreviewDefecto", 120, 96, 0xFF808080));

    ctx.programFolder = root;
    ctx.engine = &engine;
    ctx.images = &images;
    ctx.enemyImages = &enemyImages;
    ctx.mapImages = &mapImages;
    ctx.previews = &previews;
    ctx.frame = &frame;
    ctx.pantalla = &pantalla;
    ctx.language = &language;
    ctx.automation = &automation;
    ctx.localPlayer = [this] { return &local; };
    ctx.messageBox = [this](std::string_view t, std::string_view l, std::string_view m, std::string_view r) {
      messages.push_back({std::string(t), std::string(l), std::string(m), std::string(r)});
      return answer;
    };
    ctx.showWaitBox = [this](std::string_view t) { waits.emplace_back(t); };
    ctx.closeWaitBox = [this] { waits.emplace_back("<closed>"); };
    ctx.playSound = [this](std::string_view name) { sounds.emplace_back(name); };
    ctx.downloadAndQuit = [this](const std::string& url) { downloads.push_back(url); };
    ctx.enemyAlive = [this](int id) { return aliveEnemy == id; };
  }
  void TearDown() override {
    engine.Clear();
    std::system(("rm -rf '" + root + "'").c_str());
  }

  // Makes Mapas\<name>\ with the standard files and works on it from now on.
  void UseStage(const std::string& name) {
    stageName = name;
    ASSERT_TRUE(platform::CreateDirectories(Stage("Graficos")));
    ASSERT_TRUE(platform::CreateDirectories(Stage("Musicas")));
    WriteBmp(Stage("Graficos/roca.bmp"), 32, 32, kRock, 32);
    WriteBmp(Stage("Graficos/cristal.bmp"), 64, 16, kCrystal, 16);
    WriteBmp(Stage("Graficos/fondo.bmp"), 64, 64, kSky, 64);
    ASSERT_TRUE(platform::WriteFileBytes(Stage("Musicas/uno.wav"), SilentWav(200)));
    Write("Config.ini", kConfig);
    Write("Graficos.ini", kGraficos);
    Write("Enemigos.ini", "");
    Write("mapa.pmg", kMap);
    Write("eventos.pme", kEvents);
    Seal();
  }
  // A sound manager on the dummy audio driver (opening it takes a while, so only tests that
  // listen to the music have one).
  void WithSound() {
    sonido = std::make_unique<game::TSonido>([](std::string_view, std::string_view) {});
    ctx.sonido = sonido.get();
  }
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string text;
    ASSERT_TRUE(platform::ReadFileBytes(Stage(file), text));
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    Write(file, text.replace(at, from.size(), to));
  }
  void WriteEnemyList() {
    ASSERT_TRUE(platform::WriteDxg(root + "/Enemigos/enemigos.dxg",
                                   {DxgPicture("Enemy01A", 8, 8, 0xFF00FF00), DxgPicture("Laser1", 4, 4, 0xFFFF0000)}));
  }
  std::string Stage(const std::string& relative) const { return root + "/Mapas/" + stageName + "/" + relative; }
  void Write(const std::string& file, const std::string& text) { ASSERT_TRUE(platform::WriteFileBytes(Stage(file), text)); }
  void Append(const std::string& file, const std::string& text) {
    std::string old;
    platform::ReadFileBytes(Stage(file), old);
    Write(file, old + text);
  }
  // Info.ini with the stage's digest, as the editor leaves it after a save; `datos` are more
  // lines of [Datos], `extra` more sections.
  void Seal(const std::string& datos = "", const std::string& extra = "") {
    Write("Info.ini", "[Datos]\r\nNombre=" + stageName + "\r\n" + datos + "[Configuracion]\r\nCRC=" +
                          stage::StageDigest(Stage("")) + "\r\n" + extra);
  }
  static std::unique_ptr<platform::Picture> Solid(const std::string& name, int w, int h, uint32_t argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    auto p = platform::Picture::FromSurface(name, s, 0, 0);
    SDL_FreeSurface(s);
    if (p) p->SetTransparent(false);
    return p;
  }
  bool Told(const char* key) const {
    for (const ShownMessage& m : messages)
      if (m.text.find(language.Message(key)) != std::string::npos) return true;
    return false;
  }
  // Sprites of the engine that are not marked dead.
  size_t LiveSprites() const {
    size_t n = 0;
    for (const auto& s : engine.Sprites()) n += s->IsDead() ? 0 : 1;
    return n;
  }

  std::string root;
  std::string stageName;
  platform::SpriteEngine engine;
  platform::ImageList images, enemyImages, mapImages, previews;
  game::FrameState frame;
  game::PantallaSettings pantalla;
  game::Language language{testing::TempDir()};
  platform::Automation automation;
  std::unique_ptr<game::TSonido> sonido;
  game::PlayerState local;
  game::StageContext ctx;

  std::vector<ShownMessage> messages;
  int answer = 1;
  std::vector<std::string> waits, sounds, downloads;
  int aliveEnemy = -1;
};

}  // namespace stage_test
