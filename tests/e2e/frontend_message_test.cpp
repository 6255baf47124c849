// The game's message window in the real program, headless: the closing question answered by
// scripted keys, and a Russian language file (code page 1251) shown in it.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/ui.h"
#include "tests/e2e/e2e_support.h"

namespace {

const std::string kGame = SKARNID_DIST_DIR "/SkarnidOnline";

// A program folder with only the splash picture, windowed at 640 x 480, and `settings` added.
void MakeProgramFolder(const std::string& root, const std::string& settings) {
  ASSERT_TRUE(e2e::MakeProgramFolder(
      root, "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n" + settings));
}

struct GameRun {
  e2e::RunResult result;
  std::vector<std::string> trace;
};

GameRun RunGame(const e2e::TempFolder& temp, const std::string& root, const std::string& script,
            std::vector<std::string> extra = {}) {
  EXPECT_TRUE(platform::WriteFileBytes(temp / "run.script", script));
  std::vector<std::string> args = {"--root", root, "--script", temp / "run.script", "--fixed-step", "15",
                                   "--frames", "60", "--trace", temp / "run.trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  GameRun run;
  run.result = e2e::RunProgram(kGame, args);
  run.trace = e2e::ReadLines(temp / "run.trace");
  return run;
}

int FrameOf(const std::string& line) { return std::stoi(line.substr(line.find(':') + 1)); }

TEST(FrontendMessage, TheClosingQuestionAnswersEnterEscapeAndIgnoresTheBlankKey) {
  e2e::TempFolder temp("frontend_closing");
  const std::string root = temp / "program";
  MakeProgramFolder(root, "");
  // Asked at frame 4: the blank key (no middle button) does nothing, Escape is "no". Asked again
  // at frame 12: keypad Enter is "yes", and the game closes.
  const GameRun run = RunGame(temp, root,
                          "at 4 quit\nat 6 key PRESS Space\nat 8 key PRESS Escape\n"
                          "at 12 quit\nat 14 key PRESS Keypad Enter\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const auto asked = e2e::FindLines(run.trace, {"\"event\":\"message_box\"", "salir del juego"});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find("\"button\":3"), std::string::npos) << asked[0];
  // An answer is stamped with the frame after the one that answered.
  EXPECT_EQ(FrameOf(asked[0]), 9) << "still open after the blank key";
  EXPECT_NE(asked[1].find("\"button\":1"), std::string::npos) << asked[1];
  EXPECT_EQ(FrameOf(asked[1]), 15);
  const auto closed = e2e::FindLines(run.trace, {"\"event\":\"closed\""});
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_LT(FrameOf(closed[0]), 20) << "closed by the answer, long before the frame limit";
}

// With transparent windows on, a window's black background lets 15 % of the game through: where
// the opaque window is black, the translucent one shows the game's picture at 0.15 of its light.
TEST(FrontendMessage, TranslucentWindowsLetFifteenPerCentOfTheGameThrough) {
  e2e::TempFolder temp("frontend_translucent");
  std::vector<e2e::Picture> before(2), during(2);
  for (int translucent = 0; translucent < 2; ++translucent) {
    const std::string root = temp / ("program" + std::to_string(translucent));
    // The whole program folder: the menu's picture.
    ASSERT_TRUE(e2e::LinkProgramFolder(root, "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\nVTransparentes=" +
                                                 std::to_string(translucent) + "\r\n[Perfil]\r\nNombre=pilot\r\n"));
    // Frames of 100 ms: the menu's lit picture from 5 s; the closing question over it at 6 s.
    const std::string tag = temp / std::to_string(translucent);
    ASSERT_TRUE(platform::WriteFileBytes(tag + ".script", "at 60 quit\nat 66 key PRESS Escape\n"));
    const e2e::RunResult run =
        e2e::RunProgram(kGame, {"--root", root, "--script", tag + ".script", "--fixed-step", "100", "--frames", "70",
                                "--screenshot", "59:" + tag + "before.png", "--screenshot", "62:" + tag + "during.png"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(before[translucent].Load(tag + "before.png"));
    ASSERT_TRUE(during[translucent].Load(tag + "during.png"));
  }
  const auto light = [](uint32_t p) { return static_cast<double>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); };
  double game = 0, through = 0;
  int pixels = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The opaque window's black background over a lit part of the game.
      if ((during[0].Pixel(x, y) & 0xFFFFFF) != 0 || light(before[0].Pixel(x, y)) < 90) continue;
      if (before[0].Pixel(x, y) != before[1].Pixel(x, y)) continue;
      game += light(before[1].Pixel(x, y));
      through += light(during[1].Pixel(x, y));
      ++pixels;
    }
  ASSERT_GT(pixels, 2000) << "the window stands over the lit picture";
  EXPECT_NEAR(through / game, 0.15, 0.02);   // blending rounds down a little
}

TEST(FrontendMessage, ARussianLanguageFileShowsItsCyrillicText) {
  e2e::TempFolder temp("frontend_russian");
  const std::string root = temp / "program";
  MakeProgramFolder(root, "[Configuracion]\r\nIdioma=russian\r\n");
  ASSERT_TRUE(platform::CreateDirectories(root + "/Lenguajes"));
  std::string file;
  ASSERT_TRUE(platform::ReadFileBytes(SKARNID_TEST_DATA "/lang/Russian.lng", file));
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Lenguajes/Russian.lng", file));
  const std::string shot = temp / "question.png";
  const GameRun run = RunGame(temp, root, "at 4 quit\nat 8 key PRESS Return\n", {"--screenshot", "6:" + shot});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;

  const std::string question = "\xD0\xB2\xD1\x8B\xD0\xB9\xD1\x82\xD0\xB8 \xD0\xB8\xD0\xB7 "
                               "\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B?";  // выйти из игры?
  const auto asked = e2e::FindLines(run.trace, {"\"event\":\"message_box\"", question});
  ASSERT_EQ(asked.size(), 1u) << "the question in the file's words";
  EXPECT_NE(asked[0].find("\"button\":1"), std::string::npos);

  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot));
  ASSERT_EQ(picture.Width(), 640);
  // A short one-line question with two buttons: a 340 x 105 window in the middle, its text area
  // 300 x 15 at (20, 20).
  const int x0 = (640 - 340) / 2 + 20, y0 = (480 - 105) / 2 + 20;
  auto bright = [](uint32_t p) { return ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128; };
  ASSERT_GT(picture.Count(x0, y0, x0 + 300, y0 + 15, bright), 100) << "the text area is not empty";
  int left = 10000, right = -1;
  for (int x = x0; x < x0 + 300; ++x)
    if (picture.Count(x, y0, x + 1, y0 + 15, bright) > 0) {
      left = std::min(left, x);
      right = std::max(right, x);
    }

  // The same text drawn by SDL_ttf with DejaVu Sans at the same line height has the same width.
  const bool started = !TTF_WasInit();
  if (started) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
  TTF_Font* font = TTF_OpenFont(platform::kFallbackFontPath, 13);
  ASSERT_NE(font, nullptr) << TTF_GetError();
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, question.c_str(), SDL_Color{255, 255, 255, 255});
  ASSERT_NE(drawn, nullptr) << TTF_GetError();
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  int refLeft = 10000, refRight = -1;
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if ((static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] >> 24) > 128) {
        refLeft = std::min(refLeft, x);
        refRight = std::max(refRight, x);
      }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(drawn);
  TTF_CloseFont(font);
  if (started) TTF_Quit();
  EXPECT_NEAR(right - left, refRight - refLeft, 4);
  // Centred in its area.
  EXPECT_LE(std::abs((left - x0) - (x0 + 299 - right)), 2);
}

}  // namespace
