#pragma once
// A headless game screen for the game's own windows: the real display (software renderer) with
// a drawn game frame, the user interface, scripted automation with a trace, the input component
// with fire on the blank key, and a pointer that records what the windows do with it.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/frontend/cursor.h"
#include "game/frontend/language.h"
#include "game/frontend/message_windows.h"
#include "game/frontend/window_host.h"
#include "platform/automation.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace frontend_test {

inline constexpr uint32_t kGameColour = 0x3060C0;   // the game frame under the windows
inline constexpr int kFireKey = 32;                  // virtual key of the blank key

struct RecordingCursor final : game::CursorControl {
  game::CursorLook look;   // the game's pointer: hidden
  game::CursorLook Current() const override { return look; }
  void Set(const game::CursorLook& l) override { look = l; }
};

// 0xRRGGBB pixels of a picture file.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  bool Load(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    w = argb->w;
    h = argb->h;
    px.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px[static_cast<size_t>(y) * w + x] =
            static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] & 0xFFFFFF;
    SDL_FreeSurface(argb);
    return true;
  }
  uint32_t At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[static_cast<size_t>(y) * w + x] : 0; }
  // Pixels of the rectangle brighter than mid grey in every channel (text).
  int Bright(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = At(x, y);
        n += ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128;
      }
    return n;
  }
};

class WindowScreen : public testing::Test {
protected:
  WindowScreen() : language(testing::TempDir()) {}

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    std::string error;
    ASSERT_TRUE(display.Open("frontend test", platform::DisplayOptions{}, &error)) << error;
    ASSERT_TRUE(ui.Init(display.Window(), display.Renderer(), platform::kFallbackFontPath, 15, &error)) << error;
    input.SetKeys(platform::ButtonState(1), {kFireKey, 0, 0});
    host.drawingFrame = [this] { return display.InScene(); };
    DrawGameFrame();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    ui.Shutdown();
    display.Close();
  }

  void DrawGameFrame() {
    display.BeginScene();
    display.Fill(kGameColour);
    display.EndScene();
  }

  // Scripted run: `script` lines, at most `frames` frames, 20 ms each, a trace, screenshots.
  void Automate(const std::string& script, int frames = 200, std::vector<platform::ScreenshotRequest> shots = {}) {
    static int runs = 0;
    const std::string base = testing::TempDir() + "/frontend_run" + std::to_string(++runs);
    ASSERT_TRUE(platform::WriteFileBytes(base + ".script", script));
    platform::AutomationOptions options;
    options.script = base + ".script";
    options.fixedStepMs = 20;
    options.frames = frames;
    options.trace = tracePath = base + ".trace";
    options.screenshots = std::move(shots);
    std::string error;
    ASSERT_TRUE(automation.Configure(options, error)) << error;
  }
  std::vector<std::string> TraceLines(const std::string& fragment) {
    automation.GetTrace().Close();
    std::string all;
    EXPECT_TRUE(platform::ReadFileBytes(tracePath, all));
    std::vector<std::string> found;
    for (const std::string& line : platform::Split(all, '\n'))
      if (line.find(fragment) != std::string::npos) found.push_back(line);
    return found;
  }

  // A key event as SDL gives it to the game between frames.
  static SDL_Event Key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }

  platform::Display display;
  platform::Ui ui;
  platform::Automation automation;
  platform::Input input;
  game::Language language;
  RecordingCursor cursor;
  bool loopSuspended = false;
  game::WindowHost host{ui, automation, input, language, cursor, loopSuspended, [this] { display.EndScene(); }};
  game::MessageWindows windows{host};
  std::string tracePath;
};

}  // namespace frontend_test
