#pragma once
// Modern gamepads without any set-up: a joystick that SDL knows as a game controller (through its
// controller mappings) is read by the meaning of its buttons and sticks, and each is given the
// joystick button number that the game's settings bind (fire 1, weapon 2, speed 3, and the command
// buttons of the Joystick section: help 4, pause 5, show chat 6, write chat 7, snapshot 9, next
// player 10, previous player 11, leave 12). A plain joystick keeps its own button numbers.
#include <SDL2/SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class InputStates;

struct ControllerButton {
  SDL_GameControllerButton button;
  int number;   // the joystick button the game sees (1..32)
};

// Which game joystick button each controller button is.
inline constexpr std::array<ControllerButton, 12> kControllerButtons = {{
    {SDL_CONTROLLER_BUTTON_A, 1},              // fire
    {SDL_CONTROLLER_BUTTON_B, 2},              // take the power-up
    {SDL_CONTROLLER_BUTTON_X, 3},              // speed modifier
    {SDL_CONTROLLER_BUTTON_Y, 4},              // help
    {SDL_CONTROLLER_BUTTON_START, 5},          // pause
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 6},      // show or hide the chat
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 7},     // write a chat line
    {SDL_CONTROLLER_BUTTON_GUIDE, 8},
    {SDL_CONTROLLER_BUTTON_MISC1, 9},          // snapshot (share / capture button)
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 10}, // watch the next player
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 11},  // watch the previous player
    {SDL_CONTROLLER_BUTTON_BACK, 12},          // leave
}};
inline constexpr int kRightTriggerButton = 1;   // the right trigger fires too
inline constexpr int kLeftTriggerButton = 3;    // the left trigger is the speed modifier too

// What a controller reports at one moment.
struct ControllerReading {
  std::array<int16_t, SDL_CONTROLLER_AXIS_MAX> axes{};   // -32768..32767; triggers 0..32767
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
};

// The input states of a reading: directions from the left stick (outside the dead zone, in per
// cent of the half range) and the D-pad, buttons by the table above and the triggers (pressed
// beyond half way). `pressed` receives bit n-1 for each game button n that is down.
void ReadControllerStates(const ControllerReading& reading, int deadZonePercent, InputStates& states,
                          uint32_t& pressed);
ControllerReading ReadController(SDL_GameController* controller);

// The joysticks plugged in now, by SDL's index (the settings' IDJoystick): their names, a game
// controller marked as such. Starts SDL's joystick support when needed.
struct JoystickInfo {
  std::string name;
  bool gameController = false;
};
std::vector<JoystickInfo> ListJoysticks();

}  // namespace platform
