#include "editor/editor_app.h"

#include "platform/ini.h"
#include "platform/log.h"
#include "platform/display.h"
#include "platform/paths.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace editor {
namespace {

constexpr const char* kSettingsFile = "Mapwright.ini";
constexpr uint32_t kTimerMs = 30;  // the map view's timer

void SetColor(SDL_Renderer* renderer, uint32_t rgb) {
  SDL_SetRenderDrawColor(renderer, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 255);
}

const char* ButtonName(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return "left";
    case SDL_BUTTON_RIGHT: return "right";
    case SDL_BUTTON_MIDDLE: return "middle";
    default: return "other";
  }
}

}  // namespace

EditorApp::EditorApp(platform::Automation& automation) : automation_(automation) {}

EditorApp::~EditorApp() {
  ui_.Shutdown();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool EditorApp::Open(std::string& error) {
  folder_ = automation_.ProgramFolder();
  platform::IniFile settings(platform::ResolvePath(folder_, kSettingsFile));
  fields_.scrollSpeed = settings.ReadInteger("Editor", "VelocidadScroll", 16);
  fields_.scrollBand = settings.ReadInteger("Editor", "MarcoScroll", 20);
  // The game program on this system, or its old name.
  gameFound_ = platform::FileExists(platform::ResolvePath(folder_, "SkarnidOnline")) ||
               platform::FileExists(platform::ResolvePath(folder_, "Skarnid.exe"));
  if (!gameFound_) platform::LogWarning("the game program is not in " + folder_);

  window_ = SDL_CreateWindow("Mapwright", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                             kWindowHeight, 0);
  if (!window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  const bool icon = platform::SetWindowIcon(window_, platform::ResolvePath(folder_, "Icons\\mapwright.png"));
  automation_.TraceEvent("window_icon", {{"ok", icon}});
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  if (!ui_.Init(window_, renderer_, platform::kFallbackFontPath, 15.0f, &error)) return false;
  automation_.TraceEvent("start", {{"root", folder_}, {"game_found", gameFound_},
                                   {"scroll_speed", fields_.scrollSpeed}, {"scroll_band", fields_.scrollBand}});
  return true;
}

int EditorApp::Run() {
  platform::Clock& clock = automation_.GetClock();
  const uint32_t windowId = SDL_GetWindowID(window_);
  uint32_t last = clock.Ticks();
  while (running_) {
    const uint32_t start = clock.Ticks();
    automation_.BeginFrame(windowId);
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    if (!running_) break;
    ui_.NewFrame(static_cast<float>(start - last) / 1000.0f);
    last = start;
    DrawMapView();
    DrawPanel();
    ui_.Render();
    const bool more = automation_.FinishFrame(renderer_);
    SDL_RenderPresent(renderer_);
    if (!more) break;
    const uint32_t spent = clock.Ticks() - start;
    if (spent < kTimerMs) clock.Delay(kTimerMs - spent);
  }
  automation_.TraceEvent("quit");
  SaveSettings();
  return 0;
}

void EditorApp::HandleEvent(const SDL_Event& event) {
  ui_.HandleEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) running_ = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      automation_.TraceEvent("key", {{"key", SDL_GetScancodeName(event.key.keysym.scancode)},
                                     {"down", event.type == SDL_KEYDOWN}});
      break;
    case SDL_TEXTINPUT:
      automation_.TraceEvent("text", {{"text", event.text.text}});
      break;
    case SDL_MOUSEMOTION:
      mouseX_ = event.motion.x;
      mouseY_ = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouseX_ = event.button.x;
      mouseY_ = event.button.y;
      automation_.TraceEvent("mouse", {{"action", event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up"},
                                       {"x", event.button.x}, {"y", event.button.y},
                                       {"button", ButtonName(event.button.button)}});
      break;
    default:
      break;
  }
}

void EditorApp::DrawMapView() {
  const SDL_Rect view{0, 0, kMapViewWidth, kMapViewHeight};
  SetColor(renderer_, 0x000000);
  SDL_RenderClear(renderer_);
  SetColor(renderer_, kMapBackground);
  SDL_RenderFillRect(renderer_, &view);
  SetColor(renderer_, kMapGrid);
  for (int x = fields_.gridX; x < kMapViewWidth; x += fields_.gridX)
    SDL_RenderDrawLine(renderer_, x, 0, x, kMapViewHeight - 1);
  for (int y = fields_.gridY; y < kMapViewHeight; y += fields_.gridY)
    SDL_RenderDrawLine(renderer_, 0, y, kMapViewWidth - 1, y);
  SetColor(renderer_, kEdge640);
  SDL_RenderDrawLine(renderer_, 639, 0, 639, kMapViewHeight - 1);
  SetColor(renderer_, kEdge720);
  SDL_RenderDrawLine(renderer_, 719, 0, 719, kMapViewHeight - 1);
}

void EditorApp::IntField(int row, const char* label, const char* traceName, int& value, int lo, int hi) {
  const float y = static_cast<float>(kFirstRowY + row * kRowStep);
  ImGui::SetCursorPos(ImVec2(10, y + 3));
  ImGui::TextUnformatted(label);
  ImGui::SetCursorPos(ImVec2(kFieldX - kPanelX, y));
  ImGui::SetNextItemWidth(kFieldWidth);
  ImGui::InputInt((std::string("##") + traceName).c_str(), &value, 0, 0);
  value = std::clamp(value, lo, hi);
  if (ImGui::IsItemDeactivatedAfterEdit()) automation_.TraceEvent("field", {{"name", traceName}, {"value", value}});
}

void EditorApp::DrawPanel() {
  ImGui::SetNextWindowPos(ImVec2(kPanelX, 0));
  ImGui::SetNextWindowSize(ImVec2(kPanelWidth, kWindowHeight));
  ImGui::Begin("controls", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::SetCursorPos(ImVec2(10, 14));
  ImGui::TextUnformatted("Mapwright for Skarnid Online");

  ImGui::SetCursorPos(ImVec2(10, kFirstRowY + 3));
  ImGui::TextUnformatted("Stage");
  ImGui::SetCursorPos(ImVec2(kFieldX - kPanelX, kFirstRowY));
  ImGui::SetNextItemWidth(kFieldWidth);
  if (ImGui::InputText("##stage", stageNameBuffer_, sizeof stageNameBuffer_)) fields_.stageName = stageNameBuffer_;
  if (ImGui::IsItemDeactivatedAfterEdit())
    automation_.TraceEvent("field", {{"name", "stage"}, {"value", fields_.stageName}});
  IntField(1, "Scroll speed", "scroll_speed", fields_.scrollSpeed, 1, 1000);
  IntField(2, "Scroll band", "scroll_band", fields_.scrollBand, 0, 360);
  IntField(3, "Grid X", "grid_x", fields_.gridX, 1, 1000);
  IntField(4, "Grid Y", "grid_y", fields_.gridY, 1, 1000);

  ImGui::SetCursorPos(ImVec2(10, kFirstRowY + 5 * kRowStep + 3));
  if (mouseX_ < kMapViewWidth) ImGui::Text("X : %d   Y : %d", mouseX_, mouseY_);

  if (!gameFound_) {
    ImGui::SetCursorPos(ImVec2(10, kWindowHeight - 90));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.85f, 0, 1));
    ImGui::PushTextWrapPos(kPanelWidth - 10);
    ImGui::TextUnformatted("SKARNID.EXE not found\n\nPut Mapwright in \"Skarnid Online\" folder.");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
  ImGui::End();
}

void EditorApp::SaveSettings() {
  platform::IniFile settings(platform::ResolvePath(folder_, kSettingsFile));
  settings.WriteInteger("Editor", "VelocidadScroll", fields_.scrollSpeed);
  settings.WriteInteger("Editor", "MarcoScroll", fields_.scrollBand);
  if (!settings.Save()) platform::LogWarning("cannot write " + settings.Path());
}

}  // namespace editor
