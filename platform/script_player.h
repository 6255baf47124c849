#pragma once
// Scripted input (--script FILE): timed keyboard, text and mouse events injected as real SDL
// events (SDL_PushEvent) at the start of a given frame, so windows and dialogs react exactly as
// to a person. Frames, not milliseconds, so a run is deterministic. Format (docs/automation.md):
//
//   # comment                       blank lines are ignored too
//   at 10 key DOWN Left             SDL key names ("Return", "Escape", "A", "F1", "Left Shift")
//   at 12 key UP Left                 or vk:NN for a Windows virtual-key code (vk:13)
//   at 20 key PRESS Return          down at frame 20, up at frame 21
//   at 30 text "Hello \"you\""      one text-input event per character; \" \\ \n escapes
//   at 40 mouse move 100 200        window coordinates
//   at 41 mouse down 100 200 left   button: left (default), right, middle
//   at 42 mouse up 100 200
//   at 50 mouse click 100 200 right down at frame 50, up at frame 51
//   at 60 quit                      SDL_QUIT
//
// Frames count from 1 (the first frame of the program). Events of one frame keep file order.
#include <SDL2/SDL.h>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptEvent {
  enum class Kind { KeyDown, KeyUp, Text, MouseMove, MouseDown, MouseUp, Quit };
  int frame = 1;
  Kind kind = Kind::Quit;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  std::string text;           // one UTF-8 character for Text
  int x = 0, y = 0;
  int button = SDL_BUTTON_LEFT;
  int line = 0;               // source line, for messages
};

class ScriptPlayer {
public:
  // Parses the whole text. Malformed lines are skipped and listed in Errors() as
  // "line N: reason"; true when there were none.
  bool Parse(std::string_view text);
  bool Load(const std::string& path);      // false also when the file cannot be read
  const std::vector<std::string>& Errors() const { return errors_; }
  const std::vector<ScriptEvent>& Events() const { return events_; }  // sorted by frame
  int LastFrame() const;                   // 0 for an empty script

  // Pushes every event of `frame` into SDL's queue, addressed to the window `windowId`.
  // Returns how many were pushed. Keeps the modifier state (Shift, Ctrl, Alt) of scripted keys
  // in SDL_SetModState and in each key event.
  int Inject(int frame, uint32_t windowId);

private:
  bool ParseLine(std::string_view line, int lineNo, std::string& error);
  std::vector<ScriptEvent> events_;
  std::vector<std::string> errors_;
  size_t next_ = 0;            // first event not yet injected
  uint32_t mouseButtons_ = 0;  // SDL_BUTTON masks held by the script
  int mouseX_ = 0, mouseY_ = 0;
};

}  // namespace platform
