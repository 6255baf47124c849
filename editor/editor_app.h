#pragma once
// Mapwright's main window: the map view (720 x 480, the width of a wide game screen) on the left
// and the controls panel on the right, one SDL window with an ImGui panel. The map view is drawn
// with the renderer; the panel holds the editor's fields.
//
// At start the editor reads [Editor] VelocidadScroll and MarcoScroll from "Mapwright.ini" in the
// program folder and looks for the game program beside it ("SkarnidOnline", or "Skarnid.exe");
// when it is missing the panel says so. It never starts the game. At close it writes the two
// settings back.
#include "platform/automation.h"
#include "platform/ui.h"

#include <SDL2/SDL.h>
#include <string>

namespace editor {

// Window layout (pixels).
constexpr int kMapViewWidth = 720;
constexpr int kMapViewHeight = 480;
constexpr int kPanelWidth = 280;
constexpr int kWindowWidth = kMapViewWidth + kPanelWidth;
constexpr int kWindowHeight = kMapViewHeight;
// Panel rows: the label at kPanelX + 10, the field at kFieldX, row i at kFirstRowY + i * kRowStep.
constexpr int kPanelX = kMapViewWidth;
constexpr int kFieldX = kPanelX + 120;
constexpr int kFieldWidth = 140;
constexpr int kFirstRowY = 50;
constexpr int kRowStep = 30;
// Map view colours (0xRRGGBB): background, grid, and the right edges of a 640- and a
// 720-pixel-wide game screen.
constexpr uint32_t kMapBackground = 0x101830;
constexpr uint32_t kMapGrid = 0x26304c;
constexpr uint32_t kEdge640 = 0xFFFF00;
constexpr uint32_t kEdge720 = 0xFF0000;

struct EditorFields {
  std::string stageName;
  int scrollSpeed = 16;   // VelocidadScroll: edge-scroll step
  int scrollBand = 20;    // MarcoScroll: width of the edge band
  int gridX = 20, gridY = 20;
};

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
  const EditorFields& Fields() const { return fields_; }

private:
  void HandleEvent(const SDL_Event& event);
  void DrawMapView();
  void DrawPanel();
  // One labelled integer field of the panel in row `row`; traced when an edit ends.
  void IntField(int row, const char* label, const char* traceName, int& value, int lo, int hi);
  void SaveSettings();

  platform::Automation& automation_;
  platform::Ui ui_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string folder_;
  EditorFields fields_;
  char stageNameBuffer_[64] = "";
  bool gameFound_ = false;
  bool running_ = true;
  int mouseX_ = 0, mouseY_ = 0;
};

}  // namespace editor
