/*
 * Tests the platform Ui layer over ImGui and SDL, and RunModal, which runs a dialog in its own
 * frame loop and ends it on Done, Quit or Refused. Each test gets a fresh UiTest fixture: a hidden
 * window and a software renderer, with Ui shut down before the renderer and window are destroyed.
 * Input comes either from Automation scripts, which give text, clicks, keys and quit at given
 * frame numbers, or from raw SDL events passed to HandleEvent. Results are checked through pixels
 * read back from the renderer, ImGui's state between NewFrame and Render, and the automation frame
 * counter.
 */
#include <gtest/gtest.h>

#include "platform/automation.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <SDL2/SDL_image.h>
#include <imgui.h>

#include <vector>

namespace {

// A hidden 320x240 window with the software renderer, as the programs run in the tests.
class UiTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("ui test", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    // Empties SDL's queue so each test starts with no pending events from window creation or an
    // earlier test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    // Ui goes first, while the renderer it was initialised with still exists.
    ui.Shutdown();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Automation running `script` on a fixed 20 ms step, at most `frames` frames.
  void Automate(const std::string& script, int frames) {
    // Every call rewrites the same file, and a second Configure replaces the first, as
    // QuitAndFrameLimitEndTheModal relies on.
    const std::string path = testing::TempDir() + "/ui_test_script.txt";
    ASSERT_TRUE(platform::WriteFileBytes(path, script));
    platform::AutomationOptions options;
    options.script = path;
    options.fixedStepMs = 20;
    options.frames = frames;
    std::string error;
    ASSERT_TRUE(automation.Configure(options, error)) << error;
  }
  uint32_t PixelAt(int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    // Drops the alpha byte so results compare as 0xRRGGBB, for example red reads 0xFF0000.
    return pixel & 0xFFFFFF;
  }
  void FillRed() {
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderClear(renderer);
  }

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  platform::Ui ui;
  platform::Automation automation;
};

// A small message window at (60, 60) with one text field and an OK button.
struct MessageWindow {
  char name[32] = "";
  bool okClicked = false;
  bool enterPressed = false;
  bool Draw() {
    ImGui::SetNextWindowPos(ImVec2(60, 60));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("message", nullptr, ImGuiWindowFlags_NoDecoration);
    // On the window's first frame the text field takes focus, so scripted text goes into name
    // without a click.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##name", name, sizeof name);
    ImGui::SetCursorPos(ImVec2(10, 60));
    okClicked = ImGui::Button("OK", ImVec2(80, 30));
    // Read every frame; Draw returns true on either the button or Enter, which ends RunModal with
    // Done.
    enterPressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    ImGui::End();
    return okClicked || enterPressed;
  }
};

}  // namespace

TEST_F(UiTest, MissingFontFallsBackAndTheStyleIsTheGames) {
  std::string error;
  ASSERT_TRUE(ui.Init(window, renderer, "/no/such/font.ttf", 15, &error)) << error;
  ASSERT_NE(ui.Font(), nullptr);
  // The expected style has a black window background, white text and no window border.
  EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 0.0f);
  EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_Text].x, 1.0f);
  EXPECT_EQ(ImGui::GetStyle().WindowBorderSize, 0.0f);
  // Cyrillic glyphs are in the atlas (DejaVu Sans has them).
  EXPECT_NE(ui.Font()->FindGlyphNoFallback(0x0416), nullptr);
  EXPECT_NE(ui.Font()->FindGlyphNoFallback(0x00F1), nullptr);
  // A file that is no font at all is not handed to the rasteriser either.
  const std::string junk = testing::TempDir() + "/junk_font.ttf";
  // Init still succeeds with this file, and the Cyrillic glyph is still found, so the fallback
  // font was loaded instead.
  ASSERT_TRUE(platform::WriteFileBytes(junk, std::string(5000, '\x17')));
  ASSERT_TRUE(ui.Init(window, renderer, junk, 15, &error)) << error;
  EXPECT_NE(ui.Font()->FindGlyphNoFallback(0x0416), nullptr);
  // A null window makes Init fail.
  EXPECT_FALSE(ui.Init(nullptr, renderer, platform::kFallbackFontPath, 15, &error));
}

TEST_F(UiTest, ScriptedTypingAndClickReachTheModalOverTheLastFrame) {
  ASSERT_TRUE(ui.Init(window, renderer));
  // The click point lies inside OK: the window sits at (60, 60) and the button at (10, 60) within
  // it, so the button spans x 70 to 150 and y 120 to 150, which contains (100, 135).
  Automate("at 4 text \"Zoe\"\nat 6 mouse click 100 135\n", 100);
  FillRed();
  MessageWindow message;
  EXPECT_EQ(platform::RunModal(ui, automation, [&] { return message.Draw(); }), platform::ModalResult::Done);
  EXPECT_TRUE(message.okClicked);
  EXPECT_STREQ(message.name, "Zoe");
  // The counter is one past the frame of the release.
  EXPECT_EQ(automation.Frame(), 8) << "pressed at frame 6, released (the click) at frame 7";
  // (5, 5) is outside the message window, so the red from FillRed must survive the modal's frames.
  EXPECT_EQ(PixelAt(5, 5), 0xFF0000u) << "the last game frame stays underneath";
  // (62, 62) is inside the window, whose background the style makes black.
  EXPECT_EQ(PixelAt(62, 62), 0x000000u) << "the window is black";
}

TEST_F(UiTest, ScriptedKeysReachTheModal) {
  ASSERT_TRUE(ui.Init(window, renderer));
  Automate("at 3 key PRESS Return\n", 100);
  MessageWindow message;
  int underneathCalls = 0;
  auto drawUnderneath = [&] {
    ++underneathCalls;
    SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
    SDL_RenderClear(renderer);
  };
  EXPECT_EQ(platform::RunModal(ui, automation, [&] { return message.Draw(); }, drawUnderneath),
            platform::ModalResult::Done);
  EXPECT_TRUE(message.enterPressed);
  // Return is pressed at frame 3 and the test expects exactly three calls, one for each modal
  // frame up to and including the one that ends it.
  EXPECT_EQ(underneathCalls, 3);
  EXPECT_EQ(PixelAt(5, 5), 0x0000FFu);
}

TEST_F(UiTest, QuitAndFrameLimitEndTheModal) {
  ASSERT_TRUE(ui.Init(window, renderer));
  Automate("at 3 quit\n", 100);
  MessageWindow message;
  EXPECT_EQ(platform::RunModal(ui, automation, [&] { return message.Draw(); }), platform::ModalResult::Quit);
  // A quit ends the modal at the frame it is scheduled for, with no extra frame counted.
  EXPECT_EQ(automation.Frame(), 3);

  Automate("", 5);
  EXPECT_EQ(platform::RunModal(ui, automation, [&] { return message.Draw(); }), platform::ModalResult::Quit);
  EXPECT_TRUE(automation.LimitReached());
  // With a limit of 5 frames the modal also returns Quit, and the counter stands at 6.
  EXPECT_EQ(automation.Frame(), 6);
}

TEST_F(UiTest, AModalCannotOpenInsideAFrame) {
  ASSERT_TRUE(ui.Init(window, renderer));
  Automate("", 10);
  ui.NewFrame(0.02f);
  EXPECT_TRUE(ui.InFrame());
  // With a frame already open between NewFrame and Render, RunModal returns Refused.
  EXPECT_EQ(platform::RunModal(ui, automation, [] { return true; }), platform::ModalResult::Refused);
  ui.Render();
  EXPECT_FALSE(ui.InFrame());
  // Once Render closes the frame, the same call runs and ends at once with Done, because the
  // lambda returns true.
  EXPECT_EQ(platform::RunModal(ui, automation, [] { return true; }), platform::ModalResult::Done);
}

TEST_F(UiTest, ScreenshotsOfTheScheduledFrame) {
  const std::string shot = testing::TempDir() + "/ui_shot.png";
  std::remove(shot.c_str());
  platform::AutomationOptions options;
  options.fixedStepMs = 10;
  // The screenshot is due at frame 2; the first FinishFrame below is frame 1 (red) and the second
  // is frame 2 (green).
  options.screenshots = {{2, shot}};
  std::string error;
  ASSERT_TRUE(automation.Configure(options, error));
  FillRed();
  automation.FinishFrame(renderer);
  EXPECT_FALSE(platform::FileExists(shot)) << "not yet";
  SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
  SDL_RenderClear(renderer);
  automation.FinishFrame(renderer);
  ASSERT_TRUE(platform::FileExists(shot));
  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, 320);
  EXPECT_EQ(argb->h, 240);
  // pitch is in bytes, so pitch / 4 is the number of 32-bit pixels in a row; the index picks row
  // 10, column 10.
  EXPECT_EQ(static_cast<uint32_t*>(argb->pixels)[10 * argb->pitch / 4 + 10] & 0xFFFFFF, 0x00FF00u)
      << "frame 2 (green), not frame 1 (red)";
  SDL_FreeSurface(argb);
  SDL_FreeSurface(loaded);
}

namespace {

// Every language file's code page reaches the dialogs: Central European, Greek, Turkish, Baltic,
// Cyrillic, and cp1252's typography (curly quotes, dashes, euro, ellipsis).
TEST_F(UiTest, TheDialogFontHasTheLettersOfEveryLanguageCodePage) {
  ASSERT_TRUE(ui.Init(window, renderer, platform::kFallbackFontPath, 15.0f));
  ASSERT_NE(ui.Font(), nullptr);
  // FindGlyphNoFallback returns null for a letter missing from the atlas, so each non-null result
  // shows that code page's letter was loaded.
  const struct { char32_t c; const char* what; } letters[] = {
      {U'\u0151', "o double acute (cp1250)"}, {U'\u0159', "r caron (cp1250)"}, {U'\u03A9', "Omega (cp1253)"},
      {U'\u011F', "g breve (cp1254)"},        {U'\u0173', "u ogonek (cp1257)"}, {U'\u0416', "Zhe (cp1251)"},
      {U'\u201C', "left quote (cp1252)"},     {U'\u2014', "em dash (cp1252)"}, {U'\u20AC', "euro (cp1252)"},
      {U'\u2026', "ellipsis (cp1252)"},       {U'\u00F1', "n tilde (Latin-1)"},
  };
  for (const auto& [c, what] : letters)
    EXPECT_NE(ui.Font()->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << what;
}

}  // namespace

namespace {

// Builds a synthetic key event in which sym is derived from the scancode, as SDL does for real
// events.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, Uint16 mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  e.key.keysym.mod = mod;
  return e;
}

}  // namespace

// A key that goes down and up between two frames (a real keyboard's quick tap) counts as pressed
// in the next frame, with the modifiers it went down with, and as released in the one after.
TEST_F(UiTest, KeyTapsShorterThanAFrameArePressedForOneFrame) {
  ASSERT_TRUE(ui.Init(window, renderer));
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    ImGuiKey key;
    bool ctrl;
  } cases[] = {
      {"Enter", {KeyEvent(true, SDL_SCANCODE_RETURN, 0), KeyEvent(false, SDL_SCANCODE_RETURN, 0)}, ImGuiKey_Enter, false},
      {"Escape", {KeyEvent(true, SDL_SCANCODE_ESCAPE, 0), KeyEvent(false, SDL_SCANCODE_ESCAPE, 0)}, ImGuiKey_Escape,
       false},
      {"Ctrl+A",
       {KeyEvent(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL), KeyEvent(true, SDL_SCANCODE_A, KMOD_LCTRL),
        KeyEvent(false, SDL_SCANCODE_A, KMOD_LCTRL), KeyEvent(false, SDL_SCANCODE_LCTRL, 0)},
       ImGuiKey_A, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole tap, down and up, is delivered before NewFrame, so both reach the same frame.
    for (const SDL_Event& e : c.events) ui.HandleEvent(e);
    ui.NewFrame(0.016f);
    EXPECT_TRUE(ImGui::IsKeyPressed(ImGui::GetKeyIndex(c.key), false));
    EXPECT_EQ(ImGui::GetIO().KeyCtrl, c.ctrl);
    ui.Render();
    // The next frame must show the key and Ctrl released.
    ui.NewFrame(0.016f);
    EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(c.key))) << "let go in the frame after";
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
    ui.Render();
  }
  // A key still held stays held.
  ui.HandleEvent(KeyEvent(true, SDL_SCANCODE_RETURN, 0));
  // Return went down with no matching up, so it must read as down in each of three frames.
  for (int frame = 0; frame < 3; ++frame) {
    ui.NewFrame(0.016f);
    EXPECT_TRUE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Enter)));
    ui.Render();
  }
}
