#pragma once
// What the game's own windows (message, wait and log-in windows) use of the game window. The
// game window owns every piece and hands them in by reference; nothing is reached globally.
#include <functional>

namespace platform {
class Automation;
class Input;
class Ui;
}  // namespace platform

namespace game {

class CursorControl;
class Language;

struct WindowHost {
  platform::Ui& ui;
  platform::Automation& automation;   // scripted input, frame count, trace
  platform::Input& input;             // follows the keyboard while a window runs
  const Language& language;
  CursorControl& cursor;
  bool& loopSuspended;                // the frame loop's flag, set while a modal window runs
  // Redraws the last game frame under a window (for the game window: the display's EndScene).
  // Empty: a modal window keeps the picture the renderer held when it opened, and the wait
  // window is only drawn by the frames of the game.
  std::function<void()> drawUnderneath = {};
  // True while a game frame is being drawn (between the display's BeginScene and EndScene): the
  // wait window then waits for the frame's end instead of ending the frame half drawn.
  std::function<bool()> drawingFrame = {};
  bool translucent = false;           // the translucent windows setting
  // Work that goes on while a modal window runs (the web window's helper, the online session);
  // called every frame.
  std::function<void()> background = {};
  // Called when a modal window has closed: the time it was open is no game frame's time.
  std::function<void()> afterWindow = {};
};

}  // namespace game
