#pragma once
// A game window without a display, with small made-up ship pictures, and this machine's ship
// playing a stage (game state 6). Keys are held through the input component as the window would.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/player/jugador.h"
#include "game/shell/principal.h"
#include "platform/image_list.h"
#include "platform/key_codes.h"

namespace player_test {

inline constexpr uint32_t kKey = 0xFF00FF;    // transparent colour of the made-up pictures
inline constexpr uint32_t kSolid = 0x2040C0;

// A picture of frames `fw` x `fh` (`frames` across), solid but for the transparent bottom-left pixel
// of each frame and, when `hollow`, a transparent left half.
inline std::unique_ptr<platform::Picture> MakePicture(const std::string& name, int fw, int fh, int frames,
                                                      bool hollow = false) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, fw * frames, fh, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF000000 | kSolid);
  for (int f = 0; f < frames; ++f) {
    SDL_Rect corner{f * fw, fh - 1, 1, 1};
    SDL_FillRect(s, &corner, 0xFF000000 | kKey);
    if (hollow) {
      SDL_Rect half{f * fw, 0, fw / 2, fh};
      SDL_FillRect(s, &half, 0xFF000000 | kKey);
    }
  }
  auto picture = platform::Picture::FromSurface(name, s, fw, fh);
  SDL_FreeSurface(s);
  return picture;
}

class ShipTest : public testing::Test {
protected:
  void SetUp() override {
    for (int n = 1; n <= 3; ++n) window.DXImageList.Add(MakePicture("Nave" + std::to_string(n), 40, 28, 9));
    window.DXImageList.Add(MakePicture("Llama", 32, 7, 4));
    window.DXImageList.Add(MakePicture("Shield1", 16, 46, 60));
    window.DXImageList.Add(MakePicture("Shield2", 110, 44, 50));
    window.DXImageList.Add(MakePicture("Option", 20, 16, 6));
    window.Hooks.online = [this] { return online; };
    window.Frame.GameState = 6;
    ship = game::TJugador::Create(window.Ships(), 1, true, "Ana");
    window.SetLocalPlayer(ship);
    ship->LoadShipImage(true);
    ship->PlayState = game::kPlayStatePlaying;
    window.OutBuffer.clear();
  }

  // Holds or releases the key of a virtual-key code and reads the input as a frame does.
  void Key(int virtualKey, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = platform::ScancodeOfVirtualKey(virtualKey);
    window.DXInput.HandleEvent(e);
  }
  void Frame(int ms = 15) {
    window.DXInput.Update();
    ship->Step(ms);
  }
  // Frames of `ms` until `total` milliseconds have passed.
  void Run(int total, int ms = 15) {
    for (int t = 0; t < total; t += ms) Frame(ms);
  }

  // A fixed-step clock (15 ms per finished frame), set before the window takes it.
  static bool UseFixedClock(platform::Automation& automation) {
    platform::AutomationOptions options;
    options.fixedStepMs = 15;
    std::string error;
    return automation.Configure(options, error);
  }
  platform::Automation automation;
  bool fixedClock = UseFixedClock(automation);
  game::TF_Principal window{automation, testing::TempDir()};
  game::TJugador* ship = nullptr;
  bool online = true;
};

}  // namespace player_test
