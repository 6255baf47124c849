#pragma once
// Dear ImGui on an SDL window and its SDL_Renderer, styled like the game: black, borderless
// windows with white text. One Ui object owns one ImGui context.
//
// Per frame:  for each SDL event: ui.HandleEvent(e);
//             ui.NewFrame(seconds);  ...ImGui calls...;  ui.Render();   (before the present)
// When the renderer has a logical size, ImGui works in logical pixels like the game.
// Mouse position and buttons are taken from the events handed in, so scripted mouse events
// (automation) reach the windows exactly like real ones.
#include <SDL2/SDL.h>
#include <functional>
#include <string>
#include <vector>

struct ImFont;
struct ImGuiContext;

namespace platform {

class Automation;

constexpr const char* kFallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Ui {
public:
  Ui() = default;
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // Creates the context and the backends. The font is the TrueType file `fontPath` at `sizePx`
  // with the letters of every code page a language file may use (Latin-1, Central European,
  // Cyrillic, Greek, Turkish, Hebrew, Arabic, Baltic, Vietnamese, Thai); when it cannot be
  // read, DejaVu Sans, then ImGui's own.
  bool Init(SDL_Window* window, SDL_Renderer* renderer, const std::string& fontPath = kFallbackFontPath,
            float sizePx = 15.0f, std::string* error = nullptr);
  void Shutdown();
  bool Ready() const { return context_ != nullptr; }

  // Forwards one event; true when ImGui wants it (the mouse is over one of its windows, or a
  // text field has the keyboard), so the caller may skip its own handling.
  bool HandleEvent(const SDL_Event& event);
  void NewFrame(float deltaSeconds);
  void Render();
  bool WantsMouse() const;
  bool WantsKeyboard() const;
  bool InFrame() const;          // between NewFrame and Render
  // Lets go of every key and mouse button the ui still counts as held. A program that hands
  // the ui its events only some of the time (the game: inside its modal windows) never shows it
  // the releases in between; a key left held would repeat into the next window's edits.
  void ReleaseInput();

  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  ImFont* Font() const { return font_; }

private:
  void Activate() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  ImGuiContext* context_ = nullptr;
  ImFont* font_ = nullptr;
  float mouseX_ = -1, mouseY_ = -1;
  bool mouseKnown_ = false;
  bool mouseHeld_[3] = {false, false, false};
  bool mousePressed_[3] = {false, false, false};  // went down since the last frame
  // Keys that go down and up between two frames (a quick tap) still count as pressed for one
  // frame, with the modifiers held when they went down.
  std::vector<int> keysPressed_;  // scancodes that went down since the last frame
  std::vector<int> keysForced_;   // scancodes shown as held in the last frame for a tap
  std::vector<bool> keysHeld_ = std::vector<bool>(SDL_NUM_SCANCODES, false);  // by the events
  Uint16 tapMods_ = 0;            // modifiers of the keys pressed since the last frame
  Uint16 keyMods_ = 0;            // modifiers of the last key event
};

// Applies the game's look to the current ImGui context.
void ApplyGameStyle();

enum class ModalResult { Done, Quit, Refused };

// A modal window's own frame loop. Every iteration is a frame of the automation (its script
// events arrive, its screenshots and --frames limit count): poll events into `ui`, draw what lies
// underneath, open an ImGui frame, call `body` (which draws the window and returns true when it
// is finished), render and present. It starts with no key or button held (ReleaseInput). What
// lies underneath is `drawUnderneath` when given, else a picture of what the renderer showed
// when the modal started.
// Returns Done when the body finished; Quit when the window was closed (SDL_QUIT) or the frame
// limit was reached, in which case the caller ends the program its own way; Refused when called
// inside an ImGui frame of `ui` (frames cannot nest: open the modal after ui.Render()).
// For the picture taken at the start, call it while the frame's drawing is still in the
// renderer (before SDL_RenderPresent), or pass `drawUnderneath`.
ModalResult RunModal(Ui& ui, Automation& automation, const std::function<bool()>& body,
                     const std::function<void()>& drawUnderneath = nullptr);

}  // namespace platform
