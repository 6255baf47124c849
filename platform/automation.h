#pragma once
// Automation of a run, shared by the game and the editor, so every feature can be driven end to
// end as a player would and a run can be replayed:
//   --root DIR          program folder (default: the executable's folder)
//   --seed N            seed of the random generator (default: from the system)
//   --fixed-step MS     every frame lasts exactly MS milliseconds, no sleeping
//   --frames N          quit after frame N, without any question
//   --script FILE       scripted input (see script_player.h)
//   --screenshot N:FILE save the picture of frame N as PNG (or JPEG for .jpg/.jpeg); repeatable
//   --trace FILE        one JSON line per notable event (see trace.h)
//   --web-script FILE   steps for the game's web window helper (docs/web.md), handed to it as is
//   --draw all|shots    shots: the game draws a frame of play only when it (or one of the next
//                       24) is photographed
// Each option also takes the form --option=VALUE. Other arguments are handed back untouched.
//
// Frame loop of a program:
//   automation.BeginFrame(SDL_GetWindowID(window));   // scripted events of this frame
//   ... poll events, update, draw ...
//   bool more = automation.FinishFrame(renderer);     // screenshots, then the next frame
//   SDL_RenderPresent(renderer);  if (!more) quit;
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/script_player.h"
#include "platform/trace.h"
#include <SDL2/SDL.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScreenshotRequest {
  int frame = 0;
  std::string path;
};

struct AutomationOptions {
  std::string root;                  // empty: the executable's folder
  std::optional<uint64_t> seed;
  int fixedStepMs = 0;               // 0: real time
  int frames = 0;                    // 0: no limit
  std::string script;
  std::vector<ScreenshotRequest> screenshots;
  std::string trace;
  std::string webScript;
  bool drawShotsOnly = false;        // --draw shots
};

// Takes the automation options out of argv[1..]; the other arguments are appended to `rest` in
// their order. False with `error` for a missing or malformed value.
bool ParseAutomationOptions(int argc, const char* const* argv, AutomationOptions& options,
                            std::vector<std::string>& rest, std::string& error);

// What the renderer holds now (ARGB8888): with a logical size, the logical frame (the letter-boxed
// viewport scaled back), else the whole target in output pixels; with `frame`, that target
// texture as it is. Null on failure; the caller frees it.
SDL_Surface* CaptureRenderer(SDL_Renderer* renderer, SDL_Texture* frame = nullptr);
// Saves what the renderer shows now (before SDL_RenderPresent), or `frame`, as PNG, or JPEG
// (quality 90) when the name ends in .jpg/.jpeg.
bool SaveRendererPicture(SDL_Renderer* renderer, const std::string& path, std::string* error = nullptr,
                         SDL_Texture* frame = nullptr);

class Automation {
public:
  Automation();                      // real clock, random seed, nothing scripted or traced
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // Applies the options: clock, seed, script (read and checked: malformed lines make it fail,
  // with every line listed in `error`) and trace file.
  bool Configure(const AutomationOptions& options, std::string& error);
  const AutomationOptions& Options() const { return options_; }
  // The program folder: --root when given, else the executable's folder.
  std::string ProgramFolder() const;

  Clock& GetClock() { return *clock_; }
  Random& GetRandom() { return random_; }
  Trace& GetTrace() { return trace_; }
  // Writes a trace line stamped with the current frame (nothing without --trace).
  void TraceEvent(std::string_view event, std::initializer_list<TraceField> fields = {});

  int Frame() const { return frame_; }          // the frame being run, from 1
  // Pushes the scripted events of the current frame.
  void BeginFrame(uint32_t windowId);
  // Ends the current frame: takes its screenshots from `renderer` (may be null), tells the clock,
  // moves on to the next frame. False once the --frames limit has been run. `frame`, when given,
  // is the target texture the whole picture was drawn in: it is read pixel for pixel, not the
  // window it is shown scaled in.
  bool FinishFrame(SDL_Renderer* renderer, SDL_Texture* frame = nullptr);
  bool LimitReached() const { return limitReached_; }
  // Whether the current frame is to be drawn: always, unless --draw shots and no screenshot of it
  // or of one of the next frames is asked for. Nothing of play depends on drawing: a run gives
  // the same trace either way.
  bool DrawsFrame() const;

private:
  AutomationOptions options_;
  std::unique_ptr<Clock> clock_;
  Random random_;
  ScriptPlayer script_;
  Trace trace_;
  int frame_ = 1;
  bool limitReached_ = false;
};

}  // namespace platform
