/*
 * Checks the two-way mapping between virtual key codes and SDL scancodes, the key names used in
 * help text, and how Input turns SDL key and window events into per-frame InputState sets. The
 * Input tests feed synthetic events through HandleEvent and then call Update, so every query about
 * states follows an Update. After each Update, Previous holds the set of the frame before. The
 * fixture turns the joystick off and binds button 1 to codes 90 and 32, so results depend on the
 * keyboard alone.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/key_codes.h"

using platform::Input;
using platform::InputState;

TEST(KeyCodes, RangesMapBothWays) {
  // Each range is contiguous on both sides, so a code's scancode is the first scancode plus the
  // offset. For example, 67 is two past 65 and so expects SDL_SCANCODE_A + 2, which is
  // SDL_SCANCODE_C. Code 96 is a range of its own because SDL places keypad 0 after keypad 9, not
  // before keypad 1.
  struct Range { int firstVk, lastVk; SDL_Scancode firstScancode; } ranges[] = {
      {65, 90, SDL_SCANCODE_A}, {49, 57, SDL_SCANCODE_1}, {112, 123, SDL_SCANCODE_F1},
      {96, 96, SDL_SCANCODE_KP_0}, {97, 105, SDL_SCANCODE_KP_1}, {37, 37, SDL_SCANCODE_LEFT},
  };
  for (const Range& r : ranges) {
    for (int vk = r.firstVk; vk <= r.lastVk; ++vk) {
      const auto sc = static_cast<SDL_Scancode>(r.firstScancode + (vk - r.firstVk));
      EXPECT_EQ(platform::ScancodeOfVirtualKey(vk), sc) << vk;
      EXPECT_EQ(platform::VirtualKeyOfScancode(sc), vk) << vk;
    }
  }
  // Keys whose scancodes do not run alongside their neighbours are checked one by one, again in
  // both directions.
  struct Pair { int vk; SDL_Scancode sc; } pairs[] = {
      {48, SDL_SCANCODE_0}, {13, SDL_SCANCODE_RETURN}, {27, SDL_SCANCODE_ESCAPE}, {32, SDL_SCANCODE_SPACE},
      {38, SDL_SCANCODE_UP}, {39, SDL_SCANCODE_RIGHT}, {40, SDL_SCANCODE_DOWN}, {33, SDL_SCANCODE_PAGEUP},
      {34, SDL_SCANCODE_PAGEDOWN}, {16, SDL_SCANCODE_LSHIFT}, {17, SDL_SCANCODE_LCTRL}, {18, SDL_SCANCODE_LALT},
      {186, SDL_SCANCODE_SEMICOLON}, {192, SDL_SCANCODE_GRAVE}, {219, SDL_SCANCODE_LEFTBRACKET},
      {222, SDL_SCANCODE_APOSTROPHE}, {111, SDL_SCANCODE_KP_DIVIDE},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(platform::ScancodeOfVirtualKey(p.vk), p.sc) << p.vk;
    EXPECT_EQ(platform::VirtualKeyOfScancode(p.sc), p.vk) << p.vk;
  }
  // Right-hand modifiers and the keypad Enter read as the generic codes.
  EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_RSHIFT), 16);
  EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_KP_ENTER), 13);
  // The mapping is not one-to-one: 161 reaches the right shift, while reading RSHIFT back gives
  // 16, as checked above.
  EXPECT_EQ(platform::ScancodeOfVirtualKey(161), SDL_SCANCODE_RSHIFT);
}

TEST(KeyCodes, UnknownCodesMapToNothing) {
  // Negative, unassigned, just-past-the-end and huge values all yield SDL_SCANCODE_UNKNOWN, so
  // callers need no range check before a lookup.
  for (int vk : {0, -1, 7, 255, 256, 1 << 30, -(1 << 30)})
    EXPECT_EQ(platform::ScancodeOfVirtualKey(vk), SDL_SCANCODE_UNKNOWN) << vk;
  EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_AUDIOPLAY), 0);
  // Even a scancode beyond SDL_NUM_SCANCODES reads as 0, the same answer as any key without a
  // code.
  EXPECT_EQ(platform::VirtualKeyOfScancode(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5)), 0);
}

TEST(KeyCodes, KeyNamesForHelpText) {
  // Letters and digits name themselves, and function and control keys get lower-case words. Codes
  // without a key, including 0, 256 and negatives, give an empty string.
  struct Case { int vk; const char* name; } cases[] = {
      {112, "f1"}, {123, "f12"}, {77, "M"}, {48, "0"}, {27, "esc"}, {13, "enter"}, {32, "space"},
      {33, "page up"}, {34, "page down"}, {8, "back space"}, {37, "left"}, {40, "down"}, {46, "delete"},
      {17, "control"}, {186, "\xc2\xba"},  // the character 186 of the western code page
      {0, ""}, {256, ""}, {-4, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::KeyName(c.vk), c.name) << c.vk;
}

namespace {

// Builds a zeroed key event that carries only a type and a scancode. The key code and modifiers
// stay zero, so these tests exercise mapping from the scancode alone.
SDL_Event Key(Uint32 type, SDL_Scancode sc) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  return e;
}

// Builds a window event of the given kind, such as focus lost or gained.
SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Each test gets a fresh Input. SetUp binds button 1 to codes 90 and 32, which the ranges above
// map to Z and Space, and leaves the third slot 0.
class InputTest : public testing::Test {
protected:
  void SetUp() override {
    input.SetJoystickEnabled(false);
    input.SetKeys(platform::ButtonState(1), {90, 32, 0});  // Z or Space fires
  }
  // Press and Release only hand events to Input, and the tests read states only after the next
  // Update.
  void Press(SDL_Scancode sc) { input.HandleEvent(Key(SDL_KEYDOWN, sc)); }
  void Release(SDL_Scancode sc) { input.HandleEvent(Key(SDL_KEYUP, sc)); }
  Input input;
};

}  // namespace

// WentDown is true only in the first frame a state is on. After the release, Previous still
// reports Left for that one frame.
TEST_F(InputTest, KeysSetStatesWithThePreviousFrame) {
  Press(SDL_SCANCODE_LEFT);
  input.Update();
  EXPECT_TRUE(input.IsOn(InputState::Left));
  EXPECT_TRUE(input.WentDown(InputState::Left));
  EXPECT_FALSE(input.IsOn(InputState::Right));
  input.Update();
  EXPECT_TRUE(input.IsOn(InputState::Left));
  EXPECT_FALSE(input.WentDown(InputState::Left)) << "held, not new";
  EXPECT_TRUE(input.Previous().Has(InputState::Left));
  Release(SDL_SCANCODE_LEFT);
  input.Update();
  EXPECT_FALSE(input.IsOn(InputState::Left));
  EXPECT_TRUE(input.Previous().Has(InputState::Left));
}

// The binding slots are alternatives: Space in the second slot is enough for button 1. KP_8 turns
// on Up without any SetKeys call. KeyDown takes a virtual key code and reports the raw key,
// whatever the bindings.
TEST_F(InputTest, AnyOfTheThreeSlotsAndTheDefaultKeypad) {
  Press(SDL_SCANCODE_SPACE);
  Press(SDL_SCANCODE_KP_8);  // default second key of "up"
  input.Update();
  EXPECT_TRUE(input.IsOn(platform::ButtonState(1)));
  EXPECT_TRUE(input.IsOn(InputState::Up));
  EXPECT_FALSE(input.IsOn(platform::ButtonState(2)));
  EXPECT_TRUE(input.KeyDown(32));
  EXPECT_FALSE(input.KeyDown(90));
}

// A press and a release that both arrive between two Updates still yield one frame with the button
// down, so a short tap is not lost. The following frame clears it.
TEST_F(InputTest, ATapWithinOneFrameStillCounts) {
  Press(SDL_SCANCODE_Z);
  Release(SDL_SCANCODE_Z);
  input.Update();
  EXPECT_TRUE(input.WentDown(platform::ButtonState(1)));
  input.Update();
  EXPECT_FALSE(input.IsOn(platform::ButtonState(1)));
}

// While focus is lost, the current set stays empty. After focus returns, Z is not on even though
// no key-up was sent, so a key held across the switch must be pressed anew.
TEST_F(InputTest, LosingFocusClearsAndDisablesUntilRegained) {
  Press(SDL_SCANCODE_Z);
  input.Update();
  input.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  input.Update();
  EXPECT_FALSE(input.Current().Any());
  input.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  input.Update();
  EXPECT_FALSE(input.IsOn(platform::ButtonState(1))) << "the key was released while away";
  Press(SDL_SCANCODE_Z);
  input.Update();
  EXPECT_TRUE(input.IsOn(platform::ButtonState(1)));
}

// MarkHeld takes effect at once and lasts past the next Update, so a key still down is not
// reported as a fresh press.
TEST_F(InputTest, MarkHeldHidesTheKeyThatClosedADialog) {
  Press(SDL_SCANCODE_Z);
  input.Update();
  input.MarkHeld(platform::ButtonState(1));
  EXPECT_FALSE(input.WentDown(platform::ButtonState(1)));
  input.Update();
  EXPECT_FALSE(input.WentDown(platform::ButtonState(1)));
}

// Codes 0, 999 and -3 have no scancode, so Down is left without keys, and events with unknown or
// out-of-range scancodes change nothing. With the keyboard off, a real press is ignored. With the
// joystick off, every button number, including 0 and 33, reads false.
TEST_F(InputTest, DisabledKeyboardAndBadEventsAreHarmless) {
  input.SetKeys(InputState::Down, {0, 999, -3});  // codes without a key bind nothing
  Press(SDL_SCANCODE_UNKNOWN);
  Press(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES));
  input.Update();
  EXPECT_FALSE(input.Current().Any());
  input.SetKeyboardEnabled(false);
  Press(SDL_SCANCODE_Z);
  input.Update();
  EXPECT_FALSE(input.IsOn(platform::ButtonState(1)));
  EXPECT_FALSE(input.JoystickButton(1));
  EXPECT_FALSE(input.JoystickButton(0));
  EXPECT_FALSE(input.JoystickButton(33));
}

// ButtonState clamps its argument: 0 gives Button1, and 32 or more gives the last state, so no
// button number can go past the enum.
TEST(InputStates, ButtonNumbersAreClamped) {
  EXPECT_EQ(platform::ButtonState(1), InputState::Button1);
  EXPECT_EQ(static_cast<int>(platform::ButtonState(32)), platform::kInputStateCount - 1);
  EXPECT_EQ(platform::ButtonState(0), InputState::Button1);
  EXPECT_EQ(static_cast<int>(platform::ButtonState(99)), platform::kInputStateCount - 1);
}

TEST(InputJoystick, AbsentJoystickReportsNothing) {
  // The hint is set before Input is constructed so that it is in place when joysticks are opened.
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  Input input;
  input.Update();
  // The check follows an Update so that any device detection has run. On a machine with a device,
  // the test is skipped rather than failed.
  if (input.JoystickPresent()) GTEST_SKIP() << "a joystick is attached to this machine";
  EXPECT_FALSE(input.JoystickStates().Any());
  EXPECT_FALSE(input.Current().Any());
}
