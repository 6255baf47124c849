// The game on a real X server (Xvfb, 1280 x 800, with the openbox window manager), full screen,
// so the 720 x 480 picture is scaled and letter-boxed: the closing question must sit in the
// middle of the game's picture, whole, its far edges as thick as its near ones, and screenshots
// are the frames as drawn. Skipped when Xvfb or openbox is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/x_display.h"

namespace {

const std::string kGame = SKARNID_DIST_DIR "/SkarnidOnline";

// The game window's outline colour (game/frontend/game_modal.cpp).
bool Outline(uint32_t rgb) {
  auto near = [](int v, int want) { return std::abs(v - want) <= 12; };
  return near(rgb >> 16 & 0xFF, 96) && near(rgb >> 8 & 0xFF, 96) && near(rgb & 0xFF, 160);
}

TEST(ScaledWindow, TheClosingQuestionIsCentredAndWholeInAFullScreenOf1280x800) {
  if (e2e::FindProgram("Xvfb").empty() || e2e::FindProgram("openbox").empty())
    GTEST_SKIP() << "Xvfb and openbox are needed for a real X display";
  e2e::XDisplay display;
  ASSERT_FALSE(display.Name().empty()) << display.Missing();

  e2e::TempFolder temp("scaled_window");
  const std::string root = temp / "program";
  ASSERT_TRUE(e2e::MakeProgramFolder(
      root, "[Pantalla]\r\nPantallaCompleta=1\r\nPanoramico=1\r\n[Perfil]\r\nNombre=pilot\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script", "at 30 quit\nat 70 key PRESS Return\n"));
  // Real time (15 ms frames), so the window manager has made the window full screen.
  const std::string shot = temp / "question.png";
  const e2e::RunResult run = e2e::RunProgram(
      kGame, {"--root", root, "--script", temp / "run.script", "--frames", "90", "--screenshot", "50:" + shot},
      "", 60, {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot)) << run.output;
  ASSERT_EQ(picture.Width(), 720);
  ASSERT_EQ(picture.Height(), 480);
  // The window's outline: its top and bottom edges are the rows with long runs of its colour.
  int top = -1, bottom = -1, left = 10000, right = -1;
  for (int y = 0; y < 480; ++y) {
    if (picture.Count(0, y, 720, y + 1, Outline) < 150) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = 0; x < 720; ++x)
      if (Outline(picture.Pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  ASSERT_GE(top, 0) << "no message window in the picture";
  ASSERT_GT(bottom - top, 60) << "the window's bottom edge is missing";
  EXPECT_NEAR((left + right) / 2.0, 360, 3) << "left " << left << ", right " << right;
  EXPECT_NEAR((top + bottom) / 2.0, 240, 3) << "top " << top << ", bottom " << bottom;
  // Both side edges are whole.
  for (int x : {left, right})
    EXPECT_GT(picture.Count(x - 1, top, x + 2, bottom + 1, Outline), (bottom - top) * 9 / 10) << "edge at x " << x;
  // The far edges are as thick as the near ones: a clip rectangle that ends short once scaled
  // thins the right and bottom edges.
  auto thickness = [&](int x, int y, int dx, int dy) {
    int n = 0;
    while (n < 8 && Outline(picture.Pixel(x + n * dx, y + n * dy))) ++n;
    return n;
  };
  const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  EXPECT_EQ(thickness(right, middleY, -1, 0), thickness(left, middleY, 1, 0));
  EXPECT_EQ(thickness(middleX, bottom, 0, -1), thickness(middleX, top, 0, 1));
}

// The screenshots of a full-screen game are its 720 x 480 frames pixel for pixel, as in a window,
// and taking one leaves the picture of the frames that follow as it was: the same seeded
// stage, flown by the autopilot, photographed twice in a window and twice full screen.
TEST(ScaledWindow, ScreenshotsOfAFullScreenGameAreItsFramesAsDrawn) {
  if (e2e::FindProgram("Xvfb").empty() || e2e::FindProgram("openbox").empty())
    GTEST_SKIP() << "Xvfb and openbox are needed for a real X display";
  e2e::XDisplay display;
  ASSERT_FALSE(display.Name().empty()) << display.Missing();

  e2e::TempFolder temp("scaled_shots");
  e2e::Picture pictures[2][2];
  for (int full = 0; full < 2; ++full) {
    const std::string root = temp / ("program" + std::to_string(full));
    ASSERT_TRUE(e2e::LinkProgramFolder(root, "[Pantalla]\r\nPantallaCompleta=" + std::to_string(full) +
                                                 "\r\nPanoramico=1\r\n[Perfil]\r\nNombre=pilot\r\n"));
    const std::string first = temp / ("first" + std::to_string(full) + ".png");
    const std::string second = temp / ("second" + std::to_string(full) + ".png");
    const e2e::RunResult run = e2e::RunProgram(
        kGame,
        {"--root", root, "--fixed-step", "50", "--seed", "4", "--frames", "130", "--play-stage", "Orbita",
         "--autopilot", "--screenshot", "60:" + first, "--screenshot", "120:" + second},
        "", 60, {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(pictures[full][0].Load(first)) << run.output;
    ASSERT_TRUE(pictures[full][1].Load(second)) << run.output;
  }
  for (int shot = 0; shot < 2; ++shot) {
    SCOPED_TRACE(shot == 0 ? "first screenshot" : "second screenshot");
    const e2e::Picture& window = pictures[0][shot];
    const e2e::Picture& full = pictures[1][shot];
    ASSERT_EQ(full.Width(), 720);
    ASSERT_EQ(full.Height(), 480);
    ASSERT_EQ(window.Width(), 720);
    ASSERT_EQ(window.Height(), 480);
    int differing = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 720; ++x) differing += window.Pixel(x, y) != full.Pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
