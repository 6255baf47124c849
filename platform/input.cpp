/*
 * Turns SDL keyboard events and one joystick into per-frame InputStates. HandleEvent only records
 * raw facts: held and tapped scancodes, window focus and device plugging. Update then saves the
 * old frame in previous_, rebuilds current_ from the key bindings through ScancodeOfVirtualKey,
 * and ORs in the joystick's states. The joystick is opened lazily inside Update. joystickTried_
 * keeps a failed open from repeating every frame until a device is added or the index changes. A
 * frame's events must reach HandleEvent before that frame's Update runs.
 */
#include "platform/input.h"

#include "platform/game_controller.h"
#include "platform/key_codes.h"

#include <algorithm>

namespace platform {

// Clamps n to 1..kInputButtonCount and offsets it from Button1. For example, n = 3 gives Button1 +
// 2, n = 0 gives Button1, and n = 40 gives the last button, at index 35.
InputState ButtonState(int n) {
  n = std::clamp(n, 1, kInputButtonCount);
  return static_cast<InputState>(static_cast<int>(InputState::Button1) + n - 1);
}

Input::Input() : keyHeld_(SDL_NUM_SCANCODES, false), keyTapped_(SDL_NUM_SCANCODES, false) {
  // The trailing 0 is an empty slot: no table row has it, so Update maps it to
  // SDL_SCANCODE_UNKNOWN and skips it.
  SetKeys(InputState::Up, {38, 104, 0});
  SetKeys(InputState::Down, {40, 98, 0});
  SetKeys(InputState::Left, {37, 100, 0});
  SetKeys(InputState::Right, {39, 102, 0});
}

Input::~Input() {
  CloseJoystick();
  // Quits the controller subsystem only if OpenJoystick started it, so a subsystem started
  // elsewhere stays up.
  if (joystickSubsystemOwned_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Input::SetKeys(InputState s, const std::array<int, kKeySlots>& virtualKeys) {
  keys_[static_cast<size_t>(s)] = virtualKeys;
}

std::array<int, Input::kKeySlots> Input::Keys(InputState s) const {
  return keys_[static_cast<size_t>(s)];
}

void Input::SetJoystickIndex(int index) {
  if (index == joystickIndex_) return;
  joystickIndex_ = std::max(0, index);
  CloseJoystick();
  // Clearing the flag lets the next Update try opening the joystick at the new index.
  joystickTried_ = false;
}

void Input::SetJoystickDeadZone(int percent) { deadZonePercent_ = std::clamp(percent, 0, 100); }

bool Input::JoystickButton(int n) const {
  // Reads the bits collected by the last Update; any n outside 1..kInputButtonCount gives false.
  return n >= 1 && n <= kInputButtonCount && (joystickButtons_ >> (n - 1) & 1u) != 0;
}

bool Input::KeyDown(int virtualKey) const {
  const SDL_Scancode sc = ScancodeOfVirtualKey(virtualKey);
  // Only held keys count here; a key tapped and released before the next Update is not reported.
  return sc != SDL_SCANCODE_UNKNOWN && keyHeld_[sc];
}

void Input::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int sc = event.key.keysym.scancode;
      // Scancode 0 (unknown) and values past the vectors' size are ignored.
      if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) break;
      keyHeld_[sc] = event.type == SDL_KEYDOWN;
      // keyTapped_ survives the key-up, so a press and release between two Updates still shows for
      // one frame.
      if (event.type == SDL_KEYDOWN) keyTapped_[sc] = true;
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        active_ = false;
        // Releases that happen while the window is unfocused never arrive, so every key is dropped
        // to avoid stuck states.
        std::fill(keyHeld_.begin(), keyHeld_.end(), false);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        active_ = true;
      }
      break;
    case SDL_JOYDEVICEADDED:
      // With no joystick open, a newly added device makes the next Update try opening again.
      if (!joystick_) joystickTried_ = false;
      break;
    case SDL_JOYDEVICEREMOVED:
      if (joystick_ && SDL_JoystickInstanceID(joystick_) == event.jdevice.which) {
        CloseJoystick();
        joystickTried_ = false;
      }
      break;
    default:
      break;
  }
}

void Input::Update() {
  // previous_ takes the old frame before anything is cleared; while active_ is false the new frame
  // stays empty.
  previous_ = current_;
  current_.Clear();
  joystickStates_.Clear();
  joystickButtons_ = 0;
  if (active_ && keyboardEnabled_) {
    for (size_t s = 0; s < keys_.size(); ++s) {
      for (int vk : keys_[s]) {
        const SDL_Scancode sc = ScancodeOfVirtualKey(vk);
        if (sc != SDL_SCANCODE_UNKNOWN && (keyHeld_[sc] || keyTapped_[sc]))
          current_.Set(static_cast<InputState>(s), true);
      }
    }
  }
  // Taps are spent here even when the keyboard is disabled or the window is inactive.
  std::fill(keyTapped_.begin(), keyTapped_.end(), false);
  if (active_ && joystickEnabled_) {
    if (!joystick_ && !joystickTried_) OpenJoystick();
    if (joystick_) ReadJoystick();
    current_.Merge(joystickStates_);
  }
}

void Input::OpenJoystick() {
  // Set first, so each early return below still counts as one attempt.
  joystickTried_ = true;
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;   // starts the joysticks too
    joystickSubsystemOwned_ = true;
  }
  // If there is no device at this index, both handles stay null and the joystick reports nothing.
  if (joystickIndex_ >= SDL_NumJoysticks()) return;
  // A pad that SDL's controller mappings know is read by the meaning of its buttons.
  if (SDL_IsGameController(joystickIndex_)) controller_ = SDL_GameControllerOpen(joystickIndex_);
  joystick_ = controller_ ? SDL_GameControllerGetJoystick(controller_) : SDL_JoystickOpen(joystickIndex_);
}

void Input::CloseJoystick() {
  if (controller_) SDL_GameControllerClose(controller_);   // closes its joystick too
  else if (joystick_) SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
}

void Input::ReadJoystick() {
  SDL_JoystickUpdate();
  if (controller_) {
    ReadControllerStates(ReadController(controller_), deadZonePercent_, joystickStates_, joystickButtons_);
    return;
  }
  // Axes scaled to -1000..1000; a direction is on outside the dead zone.
  const int threshold = deadZonePercent_ * 10;
  auto axis = [&](int i) {
    return i < SDL_JoystickNumAxes(joystick_) ? SDL_JoystickGetAxis(joystick_, i) * 1000 / 32768 : 0;
  };
  // With the default of 50 the threshold is 500. A raw value of -20000 scales to -610 (integer
  // division), so Left is on. A raw value of 16000 scales to 488 and stays off.
  const int x = axis(0), y = axis(1);
  // Hat 0 adds its direction bits to the axes; without a hat it contributes nothing.
  const Uint8 hat = SDL_JoystickNumHats(joystick_) > 0 ? SDL_JoystickGetHat(joystick_, 0) : 0;
  joystickStates_.Set(InputState::Left, x < -threshold || (hat & SDL_HAT_LEFT));
  joystickStates_.Set(InputState::Right, x > threshold || (hat & SDL_HAT_RIGHT));
  joystickStates_.Set(InputState::Up, y < -threshold || (hat & SDL_HAT_UP));
  joystickStates_.Set(InputState::Down, y > threshold || (hat & SDL_HAT_DOWN));
  // Only the first kInputButtonCount buttons are read, which keeps the shift below within 32 bits.
  const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kInputButtonCount);
  for (int b = 0; b < buttons; ++b) {
    if (SDL_JoystickGetButton(joystick_, b)) {
      joystickButtons_ |= 1u << b;
      joystickStates_.Set(ButtonState(b + 1), true);
    }
  }
}

}  // namespace platform
