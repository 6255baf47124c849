/*
 * Exercises platform::Display on SDL's dummy video driver: opening with DisplayOptions, a logical
 * frame 640 or 720 wide by 480 high, screenshots to PNG and JPEG, and Apply changing options in
 * place or recreating the renderer, which passes through the release handler. A frame is drawn
 * with BeginScene, drawing on Renderer(), then Present. EndScene without a new BeginScene brings
 * back the last frame so a modal window can draw over it. ShowsLastFrame reports whether the
 * window still holds that frame alone, and one test compares the window surface with SDL's own
 * scaled copy to check partial updates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/display.h"
#include "tests/platform/graphics_canvas.h"

using platform::Display;
using platform::DisplayOptions;

namespace {

class DisplayTest : public testing::Test {
 protected:
  // The last argument 0 keeps a driver already named in the environment, so a real driver can be
  // tried. Otherwise no display is needed.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 0); }

  // Draws a known frame: a blue-grey background with a green square at (10, 10).
  static void DrawFrame(Display& display) {
    display.BeginScene();
    // Colours here are 0xRRGGBB, the form PixelOf returns and the cases compare against.
    display.Fill(0x336699);
    SDL_SetRenderDrawColor(display.Renderer(), 0, 255, 0, 255);
    const SDL_Rect square{10, 10, 5, 5};
    SDL_RenderFillRect(display.Renderer(), &square);
    display.Present();
  }

  // Reads one pixel of a loaded surface of any byte depth, for example 3 bytes a pixel for a JPEG
  // decode. It copies the pixel's BytesPerPixel bytes into a zeroed Uint32, then returns the
  // channels as 0xRRGGBB.
  static uint32_t PixelOf(SDL_Surface* s, int x, int y) {
    Uint8 r, g, b;
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    SDL_memcpy(&v, p, s->format->BytesPerPixel);
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }
};

TEST_F(DisplayTest, ScreenshotsHoldTheLogicalFrame) {
  struct Case {
    const char* file;
    bool wide, fullScreen;
    int tolerance;
  };
  // JPEG is lossy, so those cases allow 12 a channel. The upper-case extension checks that the
  // file kind is chosen without regard to case. Wide and full-screen shots must still hold the
  // logical frame size, not the window's.
  const Case cases[] = {
      {"shot.png", false, false, 0},
      {"shot_wide.PNG", true, false, 0},
      {"shot_full.png", false, true, 0},
      {"shot.jpg", false, false, 12},
      {"shot.jpeg", true, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DisplayOptions options;
    options.wide = c.wide;
    options.fullScreen = c.fullScreen;
    Display display;
    std::string error;
    ASSERT_TRUE(display.Open("Skarnid Online", options, &error)) << error;
    // Only the width follows the wide option; the height is 480 in every case.
    EXPECT_EQ(display.Width(), c.wide ? 720 : 640);
    DrawFrame(display);
    const std::string path = testing::TempDir() + "/" + c.file;
    ASSERT_TRUE(display.Screenshot(path, 90, &error)) << error;
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, display.Width());
    EXPECT_EQ(shot->h, 480);
    const auto near = [&](uint32_t got, uint32_t want) {
      EXPECT_NEAR(graphics_test::Red(got), graphics_test::Red(want), c.tolerance);
      EXPECT_NEAR(graphics_test::Green(got), graphics_test::Green(want), c.tolerance);
      EXPECT_NEAR(graphics_test::Blue(got), graphics_test::Blue(want), c.tolerance);
    };
    // Three probes: a background corner, a pixel inside the 5 x 5 square covering 10..14, and the
    // opposite corner, which shows the shot was neither cropped nor scaled.
    near(PixelOf(shot, 0, 0), 0x336699);
    near(PixelOf(shot, 12, 12), 0x00FF00);
    near(PixelOf(shot, display.Width() - 1, 479), 0x336699);
    SDL_FreeSurface(shot);
  }
}

TEST_F(DisplayTest, ScreenshotRefusesOtherFileKinds) {
  Display display;
  ASSERT_TRUE(display.Open("t", {}));
  std::string error;
  const std::string path = testing::TempDir() + "/shot.bmp";
  // A .bmp path is refused, and the error text names the path.
  EXPECT_FALSE(display.Screenshot(path, 80, &error));
  EXPECT_NE(error.find(path), std::string::npos);
  // A directory that does not exist makes the write fail, and a Display never opened has nothing
  // to save.
  EXPECT_FALSE(display.Screenshot(testing::TempDir() + "/no_such_dir/shot.png", 80, &error));
  Display closed;
  EXPECT_FALSE(closed.Screenshot(testing::TempDir() + "/closed.png", 80, &error));
}

TEST_F(DisplayTest, ApplyChangesWidthInPlaceAndRecreatesOnlyForTheRendererKind) {
  std::vector<SDL_Renderer*> released;
  Display display;
  display.SetRendererReleaseHandler([&](SDL_Renderer* r) { released.push_back(r); });
  DisplayOptions options;
  ASSERT_TRUE(display.Open("t", options));
  SDL_Renderer* first = display.Renderer();
  options.wide = true;
  options.vsync = true;
  options.doZBuffer = true;
  // Changes width, vsync and the z-buffer flag in one Apply. The screenshot after it must be 720
  // wide.
  ASSERT_TRUE(display.Apply(options));
  EXPECT_EQ(display.Width(), 720);
  EXPECT_TRUE(display.Options().doZBuffer);
  DrawFrame(display);
  const std::string path = testing::TempDir() + "/wide.png";
  ASSERT_TRUE(display.Screenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 720);
  SDL_FreeSurface(shot);

  // Flipping hardware changes the renderer kind, so by now the first renderer must have gone
  // through the release handler, and the display stays open.
  options.hardware = !options.hardware;
  ASSERT_TRUE(display.Apply(options));
  EXPECT_NE(std::find(released.begin(), released.end(), first), released.end());
  EXPECT_TRUE(display.IsOpen());
  // Every renderer handed out goes through the handler before it is destroyed: on the software
  // renderer the frame's own one (drawn with during a scene) first, then the window's.
  const size_t before = released.size();
  SDL_Renderer* last = display.Renderer();
  display.BeginScene();
  SDL_Renderer* scene = display.Renderer();
  display.EndScene();
  EXPECT_EQ(display.Renderer(), last);
  display.Close();
  // Close hands over the scene's renderer, if it is a separate one, before the window's. So
  // released[before] is the scene renderer and the last entry is the window's; with a single
  // renderer both checks hit the same entry.
  ASSERT_EQ(released.size(), before + (scene != last ? 2 : 1));
  EXPECT_EQ(released[before], scene);
  EXPECT_EQ(released.back(), last);
  EXPECT_FALSE(display.IsOpen());
}

TEST_F(DisplayTest, AcceleratedRequestFollowsTheDriverHintOrFallsBack) {
  // Overwrites the environment for the rest of the process; the renderer-name test further down
  // sets it back to software after clearing it.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  DisplayOptions options;
  options.hardware = true;
  Display display;
  std::string error;
  ASSERT_TRUE(display.Open("t", options, &error)) << error;
  // Asking for hardware does not override a software driver named in the environment.
  EXPECT_TRUE(display.IsSoftware());
}

TEST_F(DisplayTest, EndSceneWithoutANewSceneShowsTheLastFrameAgain) {
  Display display;
  ASSERT_TRUE(display.Open("t", {}));
  DrawFrame(display);
  // A modal window's loop: the last frame underneath, its own drawing on top.
  display.EndScene();
  Uint32 pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  // Reads one pixel as ARGB8888 with a 4-byte pitch; the mask drops the alpha byte before
  // comparing with the fill colour.
  ASSERT_EQ(SDL_RenderReadPixels(display.Renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
  EXPECT_EQ(pixel & 0xFFFFFFu, 0x336699u);
  display.Present();
}

TEST_F(DisplayTest, TheWindowShowsTheLastFrameUntilOtherDrawingOrAWindowEventLosesIt) {
  Display display;
  ASSERT_TRUE(display.Open("t", {}));
  EXPECT_FALSE(display.ShowsLastFrame());   // nothing presented yet
  DrawFrame(display);
  EXPECT_TRUE(display.ShowsLastFrame());
  // A modal window presents the frame with its own drawing over it.
  display.EndScene();
  display.Present();
  // Presenting drawing made over the frame means the window no longer shows the frame alone.
  EXPECT_FALSE(display.ShowsLastFrame());
  DrawFrame(display);
  ASSERT_TRUE(display.ShowsLastFrame());

  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(display.Window());
  event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;   // the contents stay
  display.HandleEvent(event);
  EXPECT_TRUE(display.ShowsLastFrame());
  event.window.windowID = SDL_GetWindowID(display.Window()) + 1;   // another window's
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  display.HandleEvent(event);
  EXPECT_TRUE(display.ShowsLastFrame());
  // Each of these events, aimed at this window, loses the contents. The frame is drawn again
  // before each one, so every case starts from ShowsLastFrame being true.
  for (Uint8 lost : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
    DrawFrame(display);
    event.window.windowID = SDL_GetWindowID(display.Window());
    event.window.event = lost;
    display.HandleEvent(event);
    EXPECT_FALSE(display.ShowsLastFrame()) << int{lost};
  }
  // A change of the window's mode loses it too.
  DrawFrame(display);
  DisplayOptions wide;
  wide.wide = true;
  ASSERT_TRUE(display.Apply(wide));
  EXPECT_FALSE(display.ShowsLastFrame());
}

// What SDL's own scaled copy would show of `frame` in a window surface of w x h (XRGB8888).
SDL_Surface* SdlScaledCopy(SDL_Surface* frame, int w, int h) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_RenderSetLogicalSize(renderer, frame->w, frame->h);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, frame);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  return target;
}

// The window's own pixels (the dummy video driver keeps them too) hold the last frame scaled, as
// SDL's copy of the whole frame would, though only the parts that changed are put there: after a
// change, after a modal window's drawing, a wait box drawn over the frame, a resize the display
// was not told of, and a change of width. The frame texture (what screenshots read) follows.
TEST_F(DisplayTest, TheWindowShowsTheFrameAfterPartialUpdatesAndDrawingOverIt) {
  Display display;
  ASSERT_TRUE(display.Open("t", {}));
  ASSERT_TRUE(display.IsSoftware());
  // A window larger than the frame, with a different height ratio (800 / 480 against 1280 / 640),
  // so Present must scale unevenly.
  SDL_SetWindowSize(display.Window(), 1280, 800);
  uint32_t seed = 1;
  SDL_Surface* frame = nullptr;
  // Draws a frame of noise, or the last one with a box changed.
  const auto drawFrame = [&](bool changeBox) {
    if (!frame || frame->w != display.Width()) {
      SDL_FreeSurface(frame);
      frame = SDL_CreateRGBSurfaceWithFormat(0, display.Width(), 480, 32, SDL_PIXELFORMAT_ARGB8888);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < frame->w; ++x) {
          // A fixed linear congruential step, so every run draws the same noise; seed also places
          // and colours the changed box later.
          seed = seed * 1664525u + 1013904223u;
          // Alpha is forced to 0xFF so that blending cannot change what the window shows.
          static_cast<uint32_t*>(frame->pixels)[y * frame->pitch / 4 + x] = 0xFF000000u | (seed >> 8);
        }
    }
    if (changeBox) {
      // The box's x runs from 100 to 299, always inside the frame, whether 640 or 720 wide.
      const SDL_Rect box{100 + static_cast<int>(seed % 200), 50, 30, 20};
      // Incrementing seed gives each changed box a new colour.
      SDL_FillRect(frame, &box, 0xFF000000u | ++seed);
    }
    display.BeginScene();
    // Makes a texture for each call, copies it without blending, and destroys it. The scene is
    // left open for the caller's Present.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(display.Renderer(), frame);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(display.Renderer(), texture, nullptr, nullptr);
    SDL_DestroyTexture(texture);
  };
  const auto expectWindowShowsFrame = [&](const char* when) {
    SCOPED_TRACE(when);
    SDL_Surface* window = SDL_GetWindowSurface(display.Window());
    ASSERT_NE(window, nullptr);
    // The row comparison below covers w * 4 bytes, which holds only for a 4-byte format.
    ASSERT_EQ(window->format->format, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* expected = SdlScaledCopy(frame, window->w, window->h);
    int differ = 0;
    for (int y = 0; y < window->h; ++y)
      differ += SDL_memcmp(static_cast<uint8_t*>(window->pixels) + y * window->pitch,
                           static_cast<uint8_t*>(expected->pixels) + y * expected->pitch, window->w * 4) != 0;
    EXPECT_EQ(differ, 0) << "rows differ";
    SDL_FreeSurface(expected);
    std::vector<uint32_t> texture(static_cast<size_t>(frame->w) * 480);
    // Makes the frame texture the render target to read it, then restores the window as the
    // target. The texture must hold the unscaled frame exactly.
    SDL_SetRenderTarget(display.Renderer(), display.FrameTexture());
    ASSERT_EQ(SDL_RenderReadPixels(display.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, texture.data(),
                                   frame->w * 4),
              0);
    SDL_SetRenderTarget(display.Renderer(), nullptr);
    EXPECT_EQ(SDL_memcmp(texture.data(), frame->pixels, texture.size() * 4), 0) << "frame texture";
  };
  const auto drawOverWindow = [&] {
    SDL_SetRenderDrawColor(display.Renderer(), 255, 0, 0, 255);
    const SDL_Rect box{0, 0, display.Width(), 480};
    SDL_RenderFillRect(display.Renderer(), &box);
  };

  drawFrame(false);
  display.Present();
  expectWindowShowsFrame("first frame");
  drawFrame(true);
  display.Present();
  expectWindowShowsFrame("a box changed");
  drawFrame(false);
  display.Present();
  expectWindowShowsFrame("nothing changed");

  display.EndScene();   // a modal window over the last frame
  drawOverWindow();
  display.Present();
  drawFrame(false);
  display.Present();
  expectWindowShowsFrame("after a modal window");

  drawFrame(true);
  display.EndScene();
  drawOverWindow();   // the wait box
  // After DrawnOver and this Present, the next frame must replace the whole red box on the window,
  // which the check after it expects.
  display.DrawnOver();
  display.Present();
  drawFrame(false);
  display.Present();
  expectWindowShowsFrame("after the wait box");

  SDL_SetWindowSize(display.Window(), 1000, 1000);   // no event handed to the display
  drawFrame(true);
  display.Present();
  expectWindowShowsFrame("after a resize");

  DisplayOptions wide;
  wide.wide = true;
  ASSERT_TRUE(display.Apply(wide));
  // Resizes after Apply so the wide frame is scaled into a third window size.
  SDL_SetWindowSize(display.Window(), 1366, 768);
  drawFrame(false);
  display.Present();
  expectWindowShowsFrame("wide");
  drawFrame(true);
  display.Present();
  expectWindowShowsFrame("wide, a box changed");
  SDL_FreeSurface(frame);
}

TEST_F(DisplayTest, TheSettingsRendererNameIsUsedUnlessTheEnvironmentNamesOne) {
  // With no renderer named in the environment, the name in the options decides.
  unsetenv("SDL_RENDER_DRIVER");
  DisplayOptions options;
  options.renderer = "software";
  Display display;
  std::string error;
  ASSERT_TRUE(display.Open("t", options, &error)) << error;
  EXPECT_EQ(display.RendererName(), "software");
  // A name SDL does not know falls back to the software renderer.
  options.renderer = "no-such-renderer";
  ASSERT_TRUE(display.Open("t", options, &error)) << error;
  EXPECT_TRUE(display.IsSoftware());
  // Leaves the environment as the accelerated-request test set it, for any test after this one.
  setenv("SDL_RENDER_DRIVER", "software", 1);
}

}  // namespace
