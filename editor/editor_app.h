#pragma once
// Mapwright's window: the map view TF_Mapa (720 x 480 at first, the width of a wide game screen)
// at the top left, the controls panel TF_Controles on the right and its footer under the view,
// one resizable SDL window with ImGui controls. The window runs
// the view's timer (a frame every 30 ms), hands the mouse over the map and the keys to the view,
// and runs the panel's actions after each frame, where message boxes may open.
//
// At start the editor reads [Editor] VelocidadScroll, MarcoScroll and AutosaveSeconds (how long
// unsaved work may wait before it is kept in a recovery file; 60, 0 never) and [Pantalla]
// AceleracionHardware and doWaitVBlank from "Mapwright.ini" in the program folder and looks for the game program beside it ("SkarnidOnline", or "Skarnid.exe");
// when it is missing the panel says so. It never starts the game. At close it asks when the
// stage is not saved, empties Temp and writes the two settings back.
#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/view/dialogs.h"
#include "editor/view/tf_controles.h"
#include "editor/view/tf_mapa.h"
#include "editor/view/view_controls.h"
#include "platform/automation.h"
#include "platform/ui.h"

namespace editor {

// Window layout (pixels). The window opens at its smallest size that shows the view at 720 x 480
// and grows (resized or maximised): the panel keeps its width and the footer its height, the
// map view takes the rest, and a one-line status strip runs along the bottom.
inline constexpr int kStatusHeight = kStatusLineHeight;
inline constexpr int kWindowWidth = kViewWidth + kPanelWidth;
inline constexpr int kWindowHeight = kViewHeight + kFooterHeight + kStatusHeight;
inline constexpr int kSmallestWidth = 1120, kSmallestHeight = 640;

struct EditorLayout {
  int width, height;       // the window's client size
  SDL_Rect view;           // the map view, top left
  int panelHeight;         // the panel right of the view, above the status strip
  SDL_Rect status;         // the status strip
};
EditorLayout LayoutFor(int width, int height);

class EditorApp {
public:
  explicit EditorApp(platform::Automation& automation);
  ~EditorApp();
  EditorApp(const EditorApp&) = delete;
  EditorApp& operator=(const EditorApp&) = delete;

  // Reads the settings, looks for the game, opens the window and the panel.
  bool Open(std::string& error);
  // Runs the frame loop until the window is closed or the automation's frame limit; then
  // writes the settings. Returns the program's exit code.
  int Run();

  bool GameFound() const { return gameFound_; }

private:
  void HandleEvent(const SDL_Event& event);
  // After a modal window: Ctrl as it is held now (the window took its release, if any).
  void ResyncModifiers();
  void DrawView();
  // The layout for the window's size now; the view is told its size.
  void UpdateLayout();
  bool OverView(int x, int y) const;
  // The status line in the window's area `area` (inside an ImGui frame).
  void DrawStatusLine(const SDL_Rect& area);
  void SaveSettings();

  platform::Automation& automation_;
  platform::Ui ui_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string folder_;
  ViewControls controls_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<TF_Mapa> view_;
  std::unique_ptr<TF_Controles> panel_;
  EditorLayout layout_ = LayoutFor(kWindowWidth, kWindowHeight);
  bool gameFound_ = false;
  bool running_ = true;
  bool left_ = false, right_ = false, ctrl_ = false;
  bool dragging_ = false;  // a button went down over the map view and is still held
  bool space_ = false;     // Space held (over the view: a left drag moves the view)
  std::optional<SDL_Point> panFrom_;  // a middle-button or Space drag moving the view
};

}  // namespace editor
