#pragma once
// The command keys of the game window and the per-frame input step: pause, help, chat view,
// snapshot, FPS, watched player, full screen and leave, the same commands from joystick buttons,
// the joystick-driven mouse pointer of the full-screen menu, the typed text and its cheat words.
//
// The game window owns one InputCommands and hands it every window event (HandleEvent) and, after
// the input update of each frame, the input step (InputStep). Key downs become FormKeyDown with
// the virtual-key code; typed characters (and Enter, Escape, Tab, Backspace) become FormKeyPress.
#include <SDL2/SDL_events.h>

#include <string>

#include "game/shell/settings.h"

namespace game {

class Language;
class TF_Principal;

inline constexpr int kSnapshotQuality = 80;
inline constexpr int kCheatCount = 16;
inline constexpr double kJoystickMouseTopSpeed = 15;

// The help window's text in the player's language: how to play with the ship's keys, then the
// command keys (a title, a blank line, one line per command).
std::string HelpText(const CommandBindings& keys, const ShipKeys& ship, const Language& lang);
// The first free "Snapshot<n>.jpg" in `folder`, n from 1 with at least three digits
// (Snapshot001.jpg ... Snapshot999.jpg, Snapshot1000.jpg ...). Existing names are matched
// without regard to case.
std::string NextSnapshotPath(const std::string& folder);
// 1..15 for a typed text whose MD5 digest is one of the cheat words', 0 otherwise.
int CheatNumber(const std::string& typedText);

class InputCommands {
public:
  explicit InputCommands(TF_Principal& window) : window_(window) {}

  void HandleEvent(const SDL_Event& event);
  // Joystick commands, then the joystick mouse (full screen menu only).
  void InputStep(int moveCount);
  void FormKeyDown(int key, SDL_Keymod shift);
  // `code` is the character (Unicode) or 13 Enter, 27 Escape, 9 Tab, 8 Backspace.
  void FormKeyPress(char32_t code);
  // Saves the window's picture as the next snapshot; false when it could not be saved.
  bool TakeSnapshot();
  // Runs the cheat check on TypedText (Enter during play); returns the cheat that acted, or 0.
  int CheckCheats();
  // Cheat `number` (1..16) acts as if its word were typed; false when it cannot act now.
  bool UseCheat(int number);
  // The player gives up the stage being played (the exit key during play).
  void GiveUp();

  bool Paused() const { return paused_; }
  std::string TypedText;
  std::string StageSearch;   // typed in the room with the stage button selected
  bool FullSetCheatUsed = false;   // both cleared when the room is entered
  bool ItemCheatUsed = false;
  bool AnyCheatUsed = false;       // any cheat word acted (the capsule word too): no genuine record
  double JoystickMouseSpeed = 0;

private:
  void TogglePause();
  void JoystickMouse(int moveCount);
  bool ApplyCheat(int number);

  TF_Principal& window_;
  bool paused_ = false;
  uint32_t pausedAt_ = 0;
  bool mouseLeft_ = false, mouseRight_ = false;
};

}  // namespace game
