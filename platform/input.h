#pragma once
// Keyboard and joystick merged into input states (up, down, left, right, buttons 1-32), read
// once per frame, with the copy of the previous frame. The keyboard is followed through the SDL
// events handed to HandleEvent (so scripted events count like real ones); the joystick is the
// one with the configured index, read directly; a game controller that SDL's mappings know is
// read by the meaning of its buttons (game_controller.h). No joystick is fine: it reports nothing.
//
// Per frame:   for each SDL event: input.HandleEvent(e);   then   input.Update();
// Update copies the states to Previous() and reads the new ones into Current().
#include <SDL2/SDL.h>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace platform {

enum class InputState : int { Up = 0, Down, Left, Right, Button1 };
constexpr int kInputButtonCount = 32;
constexpr int kInputStateCount = 4 + kInputButtonCount;
// Button n (1..32) as a state; n outside 1..32 is clamped.
InputState ButtonState(int n);

class InputStates {
public:
  bool Has(InputState s) const { return bits_.test(static_cast<size_t>(s)); }
  void Set(InputState s, bool on) { bits_.set(static_cast<size_t>(s), on); }
  bool Any() const { return bits_.any(); }
  void Clear() { bits_.reset(); }
  void Merge(const InputStates& other) { bits_ |= other.bits_; }
  bool operator==(const InputStates&) const = default;
private:
  std::bitset<kInputStateCount> bits_;
};

class Input {
public:
  static constexpr int kKeySlots = 3;   // each state can be bound to three keys

  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Key bindings, as virtual-key codes (0 = empty slot). Defaults: the arrow keys and the
  // numeric pad for the directions, no keys for the buttons.
  void SetKeys(InputState s, const std::array<int, kKeySlots>& virtualKeys);
  std::array<int, kKeySlots> Keys(InputState s) const;

  void SetKeyboardEnabled(bool on) { keyboardEnabled_ = on; }
  void SetJoystickEnabled(bool on) { joystickEnabled_ = on; }
  // Which joystick (0-based, as SDL counts them); reopened on the next Update.
  void SetJoystickIndex(int index);
  // Axis dead zone in percent of the half range (default 50): a direction is on only when the
  // axis leaves it.
  void SetJoystickDeadZone(int percent);
  bool JoystickPresent() const { return joystick_ != nullptr; }
  bool GameControllerPresent() const { return controller_ != nullptr; }

  // Follows keys, focus (states are empty while the window is inactive) and joystick plugging.
  void HandleEvent(const SDL_Event& event);
  void Update();

  const InputStates& Current() const { return current_; }
  const InputStates& Previous() const { return previous_; }
  bool IsOn(InputState s) const { return current_.Has(s); }
  // Set now and not in the previous frame.
  bool WentDown(InputState s) const { return current_.Has(s) && !previous_.Has(s); }
  // Marks a state as already held in the previous copy, so a key that is still down (for
  // example the one that closed a dialog) does not count as going down.
  void MarkHeld(InputState s) { previous_.Set(s, true); }
  void ClearStates() { current_.Clear(); }
  // Replaces the states of this frame (after Update), as if these keys were held: a program
  // steering the ship itself (the autopilot) feeds it through here.
  void Override(const InputStates& states) { current_ = states; }
  // Replaces the copy of the previous frame (a replay starts with the keys held before it).
  void OverridePrevious(const InputStates& states) { previous_ = states; }

  // The joystick's own view: states from its axes and buttons only (empty without one), and
  // whether its button n (1..32) is down now.
  const InputStates& JoystickStates() const { return joystickStates_; }
  bool JoystickButton(int n) const;
  // Whether the key of a virtual-key code is down (keyboard events seen so far).
  bool KeyDown(int virtualKey) const;
  void SetActive(bool active) { active_ = active; }
  bool Active() const { return active_; }

private:
  void OpenJoystick();
  void CloseJoystick();
  void ReadJoystick();

  std::array<std::array<int, kKeySlots>, kInputStateCount> keys_{};
  std::vector<bool> keyHeld_;      // by scancode
  std::vector<bool> keyTapped_;    // went down since the last Update (kept for one frame)
  InputStates current_, previous_, joystickStates_;
  SDL_Joystick* joystick_ = nullptr;
  SDL_GameController* controller_ = nullptr;   // when SDL knows the joystick as a game controller
  int joystickIndex_ = 0;
  int deadZonePercent_ = 50;
  uint32_t joystickButtons_ = 0;   // bit n-1 = button n
  bool joystickTried_ = false;
  bool joystickSubsystemOwned_ = false;
  bool keyboardEnabled_ = true, joystickEnabled_ = true, active_ = true;
};

}  // namespace platform
