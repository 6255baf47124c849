// The message and wait windows on a headless game screen, answered by scripted keys and clicks.
#include <SDL2/SDL_ttf.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "tests/game/frontend/window_fixture.h"

namespace {

using frontend_test::kGameColour;
using frontend_test::Shot;
using game::CursorLook;
using game::CursorShape;

constexpr CursorLook kHidden{false, CursorShape::Arrow};
constexpr CursorLook kArrow{true, CursorShape::Arrow};
constexpr CursorLook kBusy{true, CursorShape::Busy};

class MessageWindow : public frontend_test::WindowScreen {};

TEST_F(MessageWindow, KeysAndClicksAnswerWithTheirButton) {
  // The yes/no question lies centred: 340 x 105, its right button 140 wide at 180 in the window.
  const int right = (640 - 340) / 2 + 180 + 70, buttons = (480 - 105) / 2 + 55 + 14;
  // The window's left is 150 and its top 187, so the click lands at (400, 256), the middle of the
  // right button.
  const std::string clickRight = "at 4 mouse click " + std::to_string(right) + " " + std::to_string(buttons) + "\n";
  struct Case {
    const char* what;
    std::array<const char*, 3> captions;
    std::string script;
    int button;
    int frames;   // frames the window ran
  };
  // Keys answer as ButtonForKey decides; a key that has no shown button, or that the window does
  // not answer, leaves it open for a later key.
  const Case cases[] = {
      {"notice, Enter", {"", "aceptar", ""}, "at 3 key PRESS Return\n", 2, 3},
      {"notice, Escape", {"", "aceptar", ""}, "at 3 key PRESS Escape\n", 2, 3},
      {"notice, blank", {"", "aceptar", ""}, "at 3 key PRESS Space\n", 2, 3},
      {"question, Enter is the left", {"si", "", "no"}, "at 3 key PRESS Keypad Enter\n", 1, 3},
      {"question, Escape is the right", {"si", "", "no"}, "at 3 key PRESS Escape\n", 3, 3},
      {"question, the blank key has no button", {"si", "", "no"}, "at 3 key PRESS Space\nat 6 key PRESS Return\n", 1, 6},
      {"question, other keys do nothing", {"si", "", "no"}, "at 2 key PRESS A\nat 3 key PRESS F1\nat 5 key PRESS Escape\n", 3, 5},
      {"question, a click on the right", {"si", "", "no"}, clickRight, 3, 5},
      {"only a left button ignores Escape", {"ok", "", ""}, "at 3 key PRESS Escape\nat 5 key PRESS Space\nat 7 key PRESS Return\n", 1, 7},
      {"no caption still has a middle button", {"", "", ""}, "at 3 key PRESS Space\n", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Automate(c.script);
    EXPECT_EQ(windows.ShowMessageBox("\xC2\xBF desea salir del juego ?", c.captions[0], c.captions[1], c.captions[2]),
              c.button);
    // A key scripted at frame N ends the run with Frame() at N + 1, so the window closes in the
    // frame that key arrives; the click scripted at 4 answers at 5.
    EXPECT_EQ(automation.Frame() - 1, c.frames);
    // Each Automate writes a fresh trace, so exactly one message_box line holds both the answer
    // and the text.
    const auto traced = TraceLines("\"event\":\"message_box\"");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("\"button\":" + std::to_string(c.button)), std::string::npos) << traced[0];
    EXPECT_NE(traced[0].find("desea salir"), std::string::npos) << traced[0];
  }
}

TEST_F(MessageWindow, EndingWithoutAnAnswerGivesZero) {
  // A quit in the script closes the window with 0, meaning no button.
  Automate("at 3 quit\n");
  EXPECT_EQ(windows.ShowMessageBox("closing", "si", "", "no"), 0);
  Automate("", 4);
  // With a 4-frame limit and no key the window gives 0 and the automation reports the limit; only
  // this run's trace is read, hence a single "button":0 line.
  EXPECT_EQ(windows.ShowMessageBox("frame limit", "", "aceptar", ""), 0);
  EXPECT_TRUE(automation.LimitReached());
  EXPECT_EQ(TraceLines("\"button\":0").size(), 1u);

  // Without a user interface the text goes to the log and nothing waits.
  ui.Shutdown();
  Automate("");
  // After ui.Shutdown the box returns 0 at once, and no frame is run.
  EXPECT_EQ(windows.ShowMessageBox("no screen", "", "aceptar", ""), 0);
  EXPECT_EQ(automation.Frame(), 1);
}

TEST_F(MessageWindow, TheGameLoopIsSuspendedWhileItWaits) {
  // Runs once with the loop running and once already suspended: the window must suspend it while
  // it draws underneath and then restore the earlier value, not just clear it.
  for (const bool before : {false, true}) {
    loopSuspended = before;
    bool seen = false;
    host.drawUnderneath = [&] {
      seen = loopSuspended;
      display.EndScene();
    };
    Automate("at 2 key PRESS Return\n");
    EXPECT_EQ(windows.ShowMessageBox("x", "", "aceptar", ""), 2);
    EXPECT_TRUE(seen);
    EXPECT_EQ(loopSuspended, before) << "put back as it was";
  }
}

TEST_F(MessageWindow, PointerRules) {
  struct Step {
    enum { Message, Wait, CloseWait } action;
    CursorLook during;    // while a message runs (messages only)
    CursorLook after;
    bool waitOpen;
  };
  struct Case {
    const char* what;
    CursorLook start;
    std::vector<Step> steps;
  };
  // After each step both cursor.look and WaitBoxOpen are checked; the pointer seen during a window
  // is checked only for Message steps.
  const Case cases[] = {
      {"a message shows the arrow and hides it again", kHidden, {{Step::Message, kArrow, kHidden, false}}},
      {"a message keeps a shown pointer", kArrow, {{Step::Message, kArrow, kArrow, false}}},
      {"wait, then close", kHidden, {{Step::Wait, {}, kBusy, true}, {Step::CloseWait, {}, kHidden, false}}},
      {"a second wait replaces the first; closing brings back the first pointer",
       kHidden,
       {{Step::Wait, {}, kBusy, true}, {Step::Wait, {}, kBusy, true}, {Step::CloseWait, {}, kHidden, false}}},
      {"a message closes the wait window",
       kHidden,
       {{Step::Wait, {}, kBusy, true}, {Step::Message, kArrow, kHidden, false}, {Step::CloseWait, {}, kHidden, false}}},
      {"closing without a wait window changes nothing", kArrow, {{Step::CloseWait, {}, kArrow, false}}},
  };
  // The pointer as the game frame underneath last saw it; it outlives every window the cases open.
  CursorLook during;
  host.drawUnderneath = [&] {
    during = cursor.look;
    display.EndScene();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cursor.look = c.start;
    for (const Step& step : c.steps) {
      switch (step.action) {
        case Step::Message:
          // Reset so that a message which never draws the frame underneath fails the check instead
          // of passing on an earlier value.
          during = {};
          Automate("at 2 key PRESS Return\n");
          windows.ShowMessageBox("x", "", "aceptar", "");
          EXPECT_EQ(during, step.during);
          break;
        case Step::Wait:
          // The busy pointer stays after ShowWaitBox returns; a second wait replaces the first,
          // and closing brings back the look from before the first wait.
          windows.ShowWaitBox("wait");
          break;
        default:
          windows.CloseWaitBox();
          break;
      }
      EXPECT_EQ(cursor.look, step.after);
      EXPECT_EQ(windows.WaitBoxOpen(), step.waitOpen);
    }
  }
}

TEST_F(MessageWindow, TheUserInterfaceLeavesThePointerToTheGame) {
  // The same host parts but with the real SDL pointer, started hidden, so the checks read SDL's
  // own pointer state.
  game::SdlCursor real;
  SDL_ShowCursor(SDL_DISABLE);
  game::WindowHost sdlHost{ui, automation, input, language, real, loopSuspended, [this] { display.EndScene(); }};
  game::MessageWindows sdlWindows(sdlHost);
  int shownDuring = -1;
  sdlHost.drawUnderneath = [&] {
    shownDuring = SDL_ShowCursor(SDL_QUERY);
    display.EndScene();
  };
  Automate("at 3 key PRESS Return\n");
  EXPECT_EQ(sdlWindows.ShowMessageBox("x", "", "aceptar", ""), 2);
  EXPECT_EQ(shownDuring, SDL_ENABLE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "hidden again";
  // Later frames of the user interface leave the game's pointer alone.
  for (int i = 0; i < 2; ++i) {
    // Two plain interface frames run after the window has closed; the pointer must stay hidden
    // through them.
    ui.NewFrame(0.02f);
    ui.Render();
  }
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(MessageWindow, TheKeyThatAnsweredDoesNotFire) {
  // The blank key is fire. It answers the notice and stays down; the keyboard repeats it.
  Automate("at 3 key DOWN Space\n");
  // The DOWN with no UP leaves Space held after it has answered the notice with button 2.
  ASSERT_EQ(windows.ShowMessageBox("x", "", "aceptar", ""), 2);
  EXPECT_FALSE(input.WentDown(platform::ButtonState(1))) << "the rest of the frame that opened it";
  // Key repeats, which have the repeat flag set, keep the button on but never count as a fresh
  // press; only a release and a new press fire again.
  const SDL_Event repeat = Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true);
  input.HandleEvent(repeat);
  input.Update();
  EXPECT_TRUE(input.IsOn(platform::ButtonState(1)));
  EXPECT_FALSE(input.WentDown(platform::ButtonState(1)));
  input.HandleEvent(repeat);
  input.Update();
  EXPECT_FALSE(input.WentDown(platform::ButtonState(1)));
  // Released and pressed again, it fires as usual.
  input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
  input.Update();
  input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  input.Update();
  EXPECT_TRUE(input.WentDown(platform::ButtonState(1)));
}

TEST_F(MessageWindow, AKeyReleasedInsideIsNotLeftHeld) {
  // Space is held before the window opens; its release at frame 2 comes while the window has the
  // keyboard, yet input must see it released afterwards.
  input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  input.Update();
  ASSERT_TRUE(input.IsOn(platform::ButtonState(1)));
  Automate("at 2 key UP Space\nat 4 key PRESS Return\n");
  ASSERT_EQ(windows.ShowMessageBox("x", "si", "", "no"), 1);
  input.Update();
  EXPECT_FALSE(input.IsOn(platform::ButtonState(1)));
}

TEST_F(MessageWindow, DrawnOverTheGameFrame) {
  const std::string shot = testing::TempDir() + "/message_over_game.png";
  // The screenshot at frame 2 catches the window open; the Return at 3 closes it.
  Automate("at 3 key PRESS Return\n", 200, {{2, shot}});
  // One line wider than the 300-pixel minimum.
  const std::string text = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
  ASSERT_EQ(windows.ShowMessageBox(text, "", "aceptar", ""), 2);
  Shot picture;
  ASSERT_TRUE(picture.Load(shot));
  ASSERT_EQ(picture.w, 640);
  EXPECT_EQ(picture.At(5, 5), kGameColour);
  EXPECT_EQ(picture.At(634, 474), kGameColour);

  ImFont* font = ui.Font();
  // Measures the text with the interface font to rebuild the layout the window used, with 15-pixel
  // lines, and so find its boxes on screen.
  const int textWidth = static_cast<int>(std::ceil(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.c_str()).x));
  ASSERT_GT(textWidth, 300);
  const game::MessageLayout layout = game::LayoutMessage(textWidth, 15, {false, true, false});
  const int left = (640 - layout.width) / 2, top = (480 - layout.height) / 2;
  // Just inside the window's left edge is black; three pixels outside it the game frame still
  // shows.
  EXPECT_EQ(picture.At(left + 5, top + layout.height / 2), 0x000000u) << "black window";
  EXPECT_EQ(picture.At(left - 3, top + layout.height / 2), kGameColour) << "and only there";
  const game::Box& t = layout.text;
  EXPECT_GT(picture.Bright(left + t.x, top + t.y, left + t.x + t.w, top + t.y + t.h), 200) << "the text";
  EXPECT_EQ(picture.Bright(left + 2, top + 2, left + t.x - 2, top + layout.height - 2), 0) << "left margin";
  const game::Box& b = *layout.buttons[1];
  EXPECT_GT(picture.Bright(left + b.x, top + b.y, left + b.x + b.w, top + b.y + b.h), 20) << "the caption";
}

TEST_F(MessageWindow, ALongLineIsCutAtTheTextArea) {
  const std::string shot = testing::TempDir() + "/message_cut.png";
  Automate("at 3 key PRESS Return\n", 200, {{2, shot}});
  // 150 W's go far past 600, so the window takes the cap: 640 wide, left at 0, top at 187.
  ASSERT_EQ(windows.ShowMessageBox(std::string(150, 'W'), "", "aceptar", ""), 2);
  Shot picture;
  ASSERT_TRUE(picture.Load(shot));
  // The area is 600 wide in a 640 window: the text stops 20 pixels before the window's edge.
  const int left = 0, top = (480 - 105) / 2;
  // Ink reaches the band 580..620 at the end of the text area, and nothing bright lies in 621..639
  // between the area and the window's right edge.
  EXPECT_GT(picture.Bright(left + 580, top + 20, left + 620, top + 35), 20);
  EXPECT_EQ(picture.Bright(left + 621, top + 20, left + 639, top + 35), 0);
}

// A language file in code page 1251 shows its Cyrillic text as DejaVu draws it.
TEST_F(MessageWindow, RussianTextInCodePage1251) {
  const std::string root = testing::TempDir() + "/frontend_russian";
  // Copies the test data's language file into root/Lenguajes, where a Language built on root loads
  // it by name.
  ASSERT_TRUE(platform::CreateDirectories(root + "/Lenguajes"));
  std::string file;
  ASSERT_TRUE(platform::ReadFileBytes(std::string(SKARNID_TEST_DATA) + "/lang/Russian.lng", file));
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Lenguajes/Russian.lng", file));
  game::Language russian(root);
  ASSERT_TRUE(russian.LoadLanguage("russian"));
  ASSERT_EQ(russian.CharSet(), 204);
  const std::string expected = "\xD0\xB2\xD1\x8B\xD0\xB9\xD1\x82\xD0\xB8 \xD0\xB8\xD0\xB7 "
                               "\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B?";  // выйти из игры?

  // One scripted run per text, with a screenshot at frame 2 while the window is open; returns that
  // screenshot's pixels.
  auto shoot = [&](const std::string& text, const std::string& caption, const std::string& path) {
    Automate("at 3 key PRESS Return\n", 200, {{2, path}});
    EXPECT_EQ(windows.ShowMessageBox(text, "", caption, ""), 2);
    Shot s;
    EXPECT_TRUE(s.Load(path));
    return s;
  };
  // m24 and Button(1) from the file must draw pixel for pixel like the UTF-8 source text, so text
  // loaded from the code-page file reaches the screen as the same characters.
  const Shot fromFile = shoot(russian.Message("m24"), russian.Button(1), testing::TempDir() + "/ru_file.png");
  const Shot fromSource = shoot(expected, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBD\xD1\x8F\xD1\x82\xD1\x8C",  // принять
                                testing::TempDir() + "/ru_source.png");
  const Shot unknown = shoot("?????? ?? ?????", "???????", testing::TempDir() + "/ru_unknown.png");

  // The 300 x 15 text area of a 340 x 105 window in the middle of the screen.
  const int x0 = (640 - 340) / 2 + 20, y0 = (480 - 105) / 2 + 20;
  int minX = 10000, maxX = -1;
  // Finds the leftmost and rightmost bright columns of the drawn text, which give its ink width.
  for (int y = y0; y < y0 + 15; ++y)
    for (int x = x0; x < x0 + 300; ++x)
      if (fromFile.Bright(x, y, x + 1, y + 1)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX, 0) << "the text area is not empty";
  EXPECT_EQ(fromFile.px, fromSource.px) << "the file's text is the Cyrillic text";
  EXPECT_NE(fromFile.px, unknown.px) << "glyphs, not question marks";

  // SDL_ttf with DejaVu Sans at the same height gives the same ink width.
  const bool ttfStarted = !TTF_WasInit();
  if (ttfStarted) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
  TTF_Font* font = TTF_OpenFont(platform::kFallbackFontPath, 13);  // 15-pixel line height
  ASSERT_NE(font, nullptr) << TTF_GetError();
  SDL_Surface* ref = TTF_RenderUTF8_Blended(font, expected.c_str(), SDL_Color{255, 255, 255, 255});
  ASSERT_NE(ref, nullptr);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(ref, SDL_PIXELFORMAT_ARGB8888, 0);
  int refMin = 10000, refMax = -1;
  // A reference column counts as ink where alpha is above 128; pitch is in bytes, hence the
  // division by 4 for 32-bit pixels.
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if ((static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] >> 24) > 128) {
        refMin = std::min(refMin, x);
        refMax = std::max(refMax, x);
      }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(ref);
  TTF_CloseFont(font);
  if (ttfStarted) TTF_Quit();
  EXPECT_NEAR(maxX - minX, refMax - refMin, 4);
}

TEST_F(MessageWindow, TheWaitWindowStaysInFront) {
  Automate("");
  windows.ShowWaitBox("cargando...");
  // Each frame draws the wait window, optionally opens another window that takes the focus, and
  // reads the name of ImGui's focused window before Render.
  auto frame = [&](bool other) {
    ui.NewFrame(0.02f);
    windows.DrawWaitBox();
    if (other) {
      ImGui::SetNextWindowFocus();
      ImGui::Begin("other window");
      ImGui::End();
    }
    const std::string focused = GImGui->NavWindow ? GImGui->NavWindow->Name : "";
    ui.Render();
    return focused;
  };
  frame(false);
  // The other window holds the focus in the frame it opens; two plain frames later the wait
  // window, TF_Espera, has it back.
  EXPECT_EQ(frame(true), "other window");
  frame(false);
  EXPECT_NE(frame(false).find("TF_Espera"), std::string::npos);
}

TEST_F(MessageWindow, TheWaitWindowIsShownAtOnceAndReplacedByTheNext) {
  int redraws = 0;
  host.drawUnderneath = [&] {
    ++redraws;
    display.EndScene();
  };
  Automate("");
  // Inside a scene the first ShowWaitBox must not redraw; once the scene has ended, the next
  // ShowWaitBox at once draws the frame underneath with the window over it.
  display.BeginScene();
  windows.ShowWaitBox("uno");
  EXPECT_EQ(redraws, 0) << "not in the middle of a game frame";
  display.EndScene();
  windows.ShowWaitBox("capturando pantalla...");
  EXPECT_EQ(redraws, 1);

  // Reads the renderer's current output directly, since no screenshot was scripted; the low 24
  // bits give 0xRRGGBB, as in Shot.
  SDL_Surface* screen = platform::CaptureRenderer(display.Renderer());
  ASSERT_NE(screen, nullptr);
  Shot picture;
  picture.w = screen->w;
  picture.h = screen->h;
  for (int y = 0; y < screen->h; ++y)
    for (int x = 0; x < screen->w; ++x)
      picture.px.push_back(static_cast<const uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x] & 0xFFFFFF);
  SDL_FreeSurface(screen);
  // A 290 x 79 window in the middle, its text line across the middle of the screen.
  EXPECT_EQ(picture.At(2, 2), kGameColour);
  // The window's left is (640 - 290) / 2 = 175 and its top 200, so x 180 is inside and x 170
  // outside; the text occupies y 232 to 247.
  EXPECT_EQ(picture.At(180, 205), 0x000000u);
  EXPECT_EQ(picture.At(170, 205), kGameColour);
  EXPECT_GT(picture.Bright(180, 232, 460, 248), 30);

  windows.CloseWaitBox();
  EXPECT_FALSE(windows.WaitBoxOpen());
  const auto traced = TraceLines("\"event\":\"wait_box\"");
  // The second ShowWaitBox closes "uno" before it opens its own window, and CloseWaitBox closes
  // that one, so open and close lines alternate, four in all.
  ASSERT_EQ(traced.size(), 4u);
  const std::pair<const char*, const char*> expected[] = {
      {"true", "uno"}, {"false", "uno"}, {"true", "capturando"}, {"false", "capturando"}};
  for (size_t i = 0; i < traced.size(); ++i) {
    EXPECT_NE(traced[i].find(std::string("\"open\":") + expected[i].first), std::string::npos) << traced[i];
    EXPECT_NE(traced[i].find(expected[i].second), std::string::npos) << traced[i];
  }
}

}  // namespace
