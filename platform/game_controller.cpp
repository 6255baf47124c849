/*
 * Turns a controller snapshot into the game's input states. ReadController samples every axis and
 * button, and ReadControllerStates maps the left stick and D-pad to directions, and the button
 * table and both triggers to numbered game buttons. ListJoysticks names the devices SDL sees.
 */
#include "platform/game_controller.h"

#include "platform/input.h"

namespace platform {

void ReadControllerStates(const ControllerReading& r, int deadZonePercent, InputStates& states, uint32_t& pressed) {
  // A dead zone of 25 gives 25 * 32767 / 100 = 8191, so the stick must pass -8191 or 8191 to
  // count.
  const int threshold = deadZonePercent * 32767 / 100;
  const auto axis = [&](SDL_GameControllerAxis a) { return static_cast<int>(r.axes[a]); };
  const auto button = [&](SDL_GameControllerButton b) { return r.buttons[b]; };
  states.Set(InputState::Left, axis(SDL_CONTROLLER_AXIS_LEFTX) < -threshold || button(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  states.Set(InputState::Right, axis(SDL_CONTROLLER_AXIS_LEFTX) > threshold || button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  states.Set(InputState::Up, axis(SDL_CONTROLLER_AXIS_LEFTY) < -threshold || button(SDL_CONTROLLER_BUTTON_DPAD_UP));
  states.Set(InputState::Down, axis(SDL_CONTROLLER_AXIS_LEFTY) > threshold || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
  // Button states and bits of pressed are only turned on here, never off, while directions are set
  // both ways. Button 12 sets bit 11.
  const auto press = [&](int number) {
    pressed |= 1u << (number - 1);
    states.Set(ButtonState(number), true);
  };
  for (const ControllerButton& b : kControllerButtons)
    if (button(b.button)) press(b.number);
  // Triggers report 0..32767, so this means past half way. They add to buttons 1 and 3 rather than
  // replacing A and X.
  constexpr int kTriggerHalf = 16384;
  if (axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerHalf) press(kRightTriggerButton);
  if (axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerHalf) press(kLeftTriggerButton);
}

ControllerReading ReadController(SDL_GameController* controller) {
  ControllerReading r;
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
    r.axes[a] = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a));
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    r.buttons[b] = SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
  return r;
}

std::vector<JoystickInfo> ListJoysticks() {
  std::vector<JoystickInfo> list;
  // If the subsystem cannot be started, the list is empty.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return list;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    JoystickInfo info;
    info.gameController = SDL_IsGameController(i);
    const char* name = info.gameController ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
    info.name = name ? name : "?";
    list.push_back(std::move(info));
  }
  return list;
}

}  // namespace platform
