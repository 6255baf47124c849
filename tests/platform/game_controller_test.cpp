/*
 * Checks how a game controller becomes the game's input. ReadControllerStates turns one
 * ControllerReading of buttons and axes into direction states plus a bitmask of numbered game
 * buttons. Input then reads a live pad, listed by ListJoysticks, through the same mapping. The
 * second test drives an SDL virtual joystick, so no hardware is needed.
 */
#include "platform/game_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input.h"

namespace {

using platform::ControllerReading;
using platform::InputState;

TEST(GameController, ButtonsSticksAndTriggersBecomeTheGamesJoystickButtons) {
  struct Case {
    const char* name;
    std::vector<SDL_GameControllerButton> buttons;
    std::vector<std::pair<SDL_GameControllerAxis, int16_t>> axes;
    std::vector<InputState> directions;   // exactly these directions
    std::vector<int> pressed;             // exactly these game buttons
  };
  // By these cases, a left-stick value of 20000 or -32768 steers, while -16000 and 16000 do not. A
  // trigger at 30000 or 20000 presses its button, and one at 8000 does not.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, {}, {}},
      {"A fires, B takes the power-up, X is the speed key",
       {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X}, {}, {}, {1, 2, 3}},
      {"commands: Y help, Start pause, Back leave",
       {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK}, {}, {}, {4, 5, 12}},
      {"shoulders watch the next and the previous player, the stick clicks are the chat",
       {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_MISC1},
       {}, {}, {10, 11, 6, 7, 9}},
      {"D-pad", {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {}, {InputState::Up, InputState::Left}, {}},
      {"left stick beyond the dead zone",
       {}, {{SDL_CONTROLLER_AXIS_LEFTX, 20000}, {SDL_CONTROLLER_AXIS_LEFTY, -32768}}, {InputState::Right, InputState::Up}, {}},
      {"left stick inside the dead zone", {}, {{SDL_CONTROLLER_AXIS_LEFTX, -16000}, {SDL_CONTROLLER_AXIS_LEFTY, 16000}}, {}, {}},
      {"the right stick steers nothing", {}, {{SDL_CONTROLLER_AXIS_RIGHTX, 32767}}, {}, {}},
      {"triggers past half way: fire and speed",
       {}, {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000}}, {}, {1, 3}},
      {"a trigger touched lightly", {}, {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000}}, {}, {}},
  };
  for (const Case& c : cases) {
    ControllerReading r;
    for (SDL_GameControllerButton b : c.buttons) r.buttons[b] = true;
    for (auto [axis, value] : c.axes) r.axes[axis] = value;
    platform::InputStates states;
    uint32_t pressed = 0;
    // Both outputs are filled from the one reading: the direction and button states, and the
    // pressed bitmask.
    platform::ReadControllerStates(r, 50, states, pressed);
    for (InputState d : {InputState::Up, InputState::Down, InputState::Left, InputState::Right})
      EXPECT_EQ(states.Has(d), std::find(c.directions.begin(), c.directions.end(), d) != c.directions.end())
          << c.name << ", direction " << static_cast<int>(d);
    uint32_t want = 0;
    // Game button n is bit n - 1, so buttons 1, 2 and 3 give 0b111.
    for (int n : c.pressed) want |= 1u << (n - 1);
    EXPECT_EQ(pressed, want) << c.name;
    // Each of the kInputButtonCount button states must agree with the bitmask, so no button is set
    // in one but not the other.
    for (int n = 1; n <= platform::kInputButtonCount; ++n)
      EXPECT_EQ(states.Has(platform::ButtonState(n)), (want >> (n - 1) & 1u) != 0) << c.name << ", button " << n;
  }
}

// A virtual pad of SDL's own, which its mappings know as a game controller: listed as one, and
// read through the table by the game's input.
TEST(GameController, AVirtualPadIsListedAndSteersTheGamesInput) {
  // Virtual joysticks and controller mappings need this subsystem; it is shut down at the end of
  // the test.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  // The pad gets as many axes and buttons as SDL's controller enums and no hats, so the enums
  // below serve directly as its axis and button numbers.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  const std::vector<platform::JoystickInfo> list = platform::ListJoysticks();
  // The list is indexed by device index, so it must reach the pad's index.
  ASSERT_GT(list.size(), static_cast<size_t>(index));
  EXPECT_TRUE(list[index].gameController) << list[index].name;
  EXPECT_FALSE(list[index].name.empty());
  {
    SDL_Joystick* pad = SDL_JoystickOpen(index);   // to move its buttons and sticks
    ASSERT_NE(pad, nullptr);
    platform::Input input;
    input.SetJoystickIndex(index);
    // Before any button or stick is moved, nothing is on.
    input.Update();
    ASSERT_TRUE(input.GameControllerPresent());
    EXPECT_FALSE(input.Current().Any());
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    // -32000 lies far outside the range that the table test above shows as dead.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32000);
    input.Update();
    EXPECT_TRUE(input.IsOn(InputState::Button1));
    EXPECT_TRUE(input.JoystickButton(5));   // pause
    EXPECT_TRUE(input.IsOn(InputState::Left));
    EXPECT_FALSE(input.IsOn(InputState::Right));
    // Releasing A must clear Button1 on the next Update, so button states do not latch.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    input.Update();
    EXPECT_FALSE(input.IsOn(InputState::Button1));
    // The handle is closed and Input is destroyed at the closing brace, both before the pad is
    // detached.
    SDL_JoystickClose(pad);
  }
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
