/*
 * Runs the editor's one SDL window. Open reads the ini settings, looks for the game program, and
 * creates the window, the renderer and ImGui. It then builds Dialogs, the TF_Mapa view and the
 * TF_Controles panel in that order, because each later object takes references to the earlier
 * ones. Run polls events into HandleEvent, which routes keys, the wheel, typed text and the mouse
 * to the view or the panel; it then steps and draws the view, and draws the panel and the status
 * line in one ImGui frame. After presenting, Run runs the panel's queued actions, autosaves and
 * updates the title. Closing always passes through the view's ConfirmClose, and the scroll
 * settings are written back after the loop.
 */
#include "editor/editor_app.h"

#include "platform/ini.h"
#include "platform/log.h"
#include "platform/display.h"
#include "platform/paths.h"

#include <imgui.h>

#include <algorithm>

namespace editor {
namespace {

// Read in Open and written again by SaveSettings; both resolve it against the program folder.
constexpr const char* kSettingsFile = "Mapwright.ini";
constexpr const char* kTitle = "Mapwright for Skarnid Online";
// The frame period: Run sleeps for what is left of it after each frame, so a 10 ms frame waits 20
// ms and a 40 ms frame does not wait at all.
constexpr uint32_t kTimerMs = 30;  // the map view's timer

// A list of the panel opened over the map view takes the mouse.
bool PopupOpen() { return ImGui::GetCurrentContext() && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }

// The list F1 shows.
constexpr const char* kShortcuts =
    "Keys of Mapwright\n\n"
    "F1  this list                      F5  test play from the view's position\n"
    "Ctrl+S  save    Ctrl+Z  undo    Ctrl+Y  redo\n"
    "Ctrl+C / Ctrl+X / Ctrl+V  copy, cut, paste (at the pointer)\n"
    "Delete  remove the selection (or the one selected on the tab)\n"
    "Escape  leave adding or moving, clear the selection\n\n"
    "On the map:\n"
    "Arrows  scroll (Shift: a view's width); with a selection: move it a pixel (Shift: a grid step)\n"
    "Page Up / Page Down  a view's width    Home / End  the stage's start and end\n"
    "Wheel  zoom at the pointer    Middle drag, or Space + left drag  move the view\n"
    "Left drag from an empty place (Shift: from anywhere)  select what the rectangle touches\n"
    "Click  select    Ctrl+click  pick up to move    Right button  leave adding or moving\n\n"
    "In the panel:\n"
    "Enter or Tab  store a field (Tab also leaves it)    Escape  close a list\n"
    "Typing in the open stage list finds the stage (Backspace takes a letter back, Enter loads it)";

// A button's name for the trace log; every button other than these three is reported as "other".
const char* ButtonName(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return "left";
    case SDL_BUTTON_RIGHT: return "right";
    case SDL_BUTTON_MIDDLE: return "middle";
    default: return "other";
  }
}

}  // namespace

// Clamps the size to the smallest window first, so an 800 x 600 output is laid out as
// kSmallestWidth x kSmallestHeight. The view takes the width left of the fixed-width panel and the
// height above the footer and the status strip. The strip runs the full width under the panel
// area.
EditorLayout LayoutFor(int width, int height) {
  EditorLayout l{};
  l.width = std::max(width, kSmallestWidth);
  l.height = std::max(height, kSmallestHeight);
  l.panelHeight = l.height - kStatusHeight;
  l.view = SDL_Rect{0, 0, l.width - kPanelWidth, l.panelHeight - kFooterHeight};
  l.status = SDL_Rect{0, l.panelHeight, l.width, kStatusHeight};
  return l;
}

EditorApp::EditorApp(platform::Automation& automation) : automation_(automation) {}

// Drops the panel and the view before the ImGui backend and the renderer they draw with, and the
// renderer before its window.
EditorApp::~EditorApp() {
  panel_.reset();
  view_.reset();
  ui_.Shutdown();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// Returns false with `error` filled when the window, the renderer or the ImGui setup fails;
// whatever was created up to then is released by the destructor.
bool EditorApp::Open(std::string& error) {
  folder_ = automation_.ProgramFolder();
  platform::IniFile settings(platform::ResolvePath(folder_, kSettingsFile));
  controls_.scrollSpeed = settings.ReadInteger("Editor", "VelocidadScroll", 16);
  controls_.scrollBand = settings.ReadInteger("Editor", "MarcoScroll", 20);
  // Kept between 0 and one day; it is turned into milliseconds for the view below.
  const int autosaveSeconds = std::clamp(settings.ReadInteger("Editor", "AutosaveSeconds", 60), 0, 24 * 3600);
  // The display options that SDL has: hardware acceleration and waiting for the vertical blank.
  Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE;
  // When the keys are absent, hardware acceleration defaults to on and waiting for the vertical
  // blank to off.
  rendererFlags |= settings.ReadBool("Pantalla", "AceleracionHardware", true) ? SDL_RENDERER_ACCELERATED
                                                                              : SDL_RENDERER_SOFTWARE;
  if (settings.ReadBool("Pantalla", "doWaitVBlank", false)) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  // The game program on this system, or its old name.
  gameFound_ = platform::FileExists(platform::ResolvePath(folder_, "SkarnidOnline")) ||
               platform::FileExists(platform::ResolvePath(folder_, "Skarnid.exe"));
  // A missing game is only logged here; the panel learns of it through gameFound_.
  if (!gameFound_) platform::LogWarning("the game program is not in " + folder_);

  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kSmallestWidth, kSmallestHeight);
  // The icon is optional: its result is only traced.
  const bool icon = platform::SetWindowIcon(window_, platform::ResolvePath(folder_, "Icons\\mapwright.png"));
  automation_.TraceEvent("window_icon", {{"ok", icon}});
  renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
  // If the requested flags fail (acceleration or vsync, for example), the software renderer is
  // tried alone, without the target-texture flag.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);  // the one retry
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  // ImGui needs both the window and the renderer, so it is set up only after both exist.
  if (!ui_.Init(window_, renderer_, platform::kFallbackFontPath, 15.0f, &error)) return false;
  // Dialogs gets DrawView as a callback. The view and the panel below hold references to dialogs_,
  // view_ and controls_, so this order of creation is required.
  dialogs_ = std::make_unique<Dialogs>(ui_, automation_, [this] { DrawView(); });
  view_ = std::make_unique<TF_Mapa>(automation_, *dialogs_, controls_, folder_);
  // Seconds to milliseconds: the default 60 becomes 60000, and 0 stays 0.
  view_->SetAutosavePeriod(static_cast<uint32_t>(autosaveSeconds) * 1000);
  panel_ = std::make_unique<TF_Controles>(automation_, ui_, *dialogs_, *view_, controls_, folder_, gameFound_);
  automation_.TraceEvent("start", {{"root", folder_}, {"game_found", gameFound_},
                                   {"scroll_speed", controls_.scrollSpeed}, {"scroll_band", controls_.scrollBand}});
  return true;
}

// `start` minus `last` is each frame's elapsed ticks, given to both the view's Step and ImGui's
// frame time.
int EditorApp::Run() {
  platform::Clock& clock = automation_.GetClock();
  const uint32_t windowId = SDL_GetWindowID(window_);
  uint32_t last = clock.Ticks();
  while (running_) {
    const uint32_t start = clock.Ticks();
    automation_.BeginFrame(windowId);
    SDL_Event event;
    // Polling stops as soon as a close is confirmed; events still queued are not handled.
    while (running_ && SDL_PollEvent(&event)) {
      // If handling the event changed Shown(), a dialog ran during it and the Ctrl release may
      // have been taken inside it, so ctrl_ is read again from the keyboard.
      const uint64_t shown = dialogs_->Shown();
      HandleEvent(event);
      if (dialogs_->Shown() != shown) ResyncModifiers();
    }
    // Breaks before drawing when a quit was confirmed or the dialogs report closing.
    if (!running_ || dialogs_->Closing()) break;
    // The layout is checked each frame before the view steps or draws, so both use the current
    // size.
    UpdateLayout();
    view_->Step(start - last);
    ui_.NewFrame(static_cast<float>(start - last) / 1000.0f);
    last = start;
    DrawView();
    {
      // The panel's lists and hints open within the window above the status line (a list may
      // not cover it).
      ImGuiViewport* screen = ImGui::GetMainViewport();
      const ImVec2 whole = screen->Size, work = screen->WorkSize;
      // Both Size and WorkSize are saved and restored, so the status line drawn next still uses
      // the full viewport.
      screen->Size.y = screen->WorkSize.y = static_cast<float>(layout_.panelHeight);
      panel_->Draw(layout_.view.w, layout_.panelHeight);
      screen->Size = whole;
      screen->WorkSize = work;
    }
    DrawStatusLine(layout_.status);
    ui_.Render();
    // FinishFrame is asked before presenting, so the last frame is still shown when it returns
    // false.
    const bool more = automation_.FinishFrame(renderer_);
    SDL_RenderPresent(renderer_);
    if (!more) break;
    // Queued panel actions run only after the frame is on screen, because they can open message
    // boxes; when RunPending returns true, Ctrl is read again as after any dialog.
    if (panel_->RunPending()) ResyncModifiers();
    // Autosave runs after the queued edits, with the tick count of now.
    view_->Autosave(clock.Ticks());
    if (const TMapa* doc = view_->Doc()) {  // the stage's name, else its folder's
      const std::string& name = doc->Stage().info.Nombre.empty() ? doc->Folder() : doc->Stage().info.Nombre;
      const std::string title = std::string(kTitle) + " - " + name + (doc->Saved() ? "" : " *");
      // The title is set only when it differs. For example, it gains " *" once the stage has
      // unsaved changes and loses it again when saved.
      if (title != SDL_GetWindowTitle(window_)) SDL_SetWindowTitle(window_, title.c_str());
    }
    // An exit asked from the panel also goes through ConfirmClose; if the user declines, the loop
    // goes on and Ctrl is read again after the question.
    if (panel_->TakeExitAsked()) {
      if (view_->ConfirmClose()) break;
      ResyncModifiers();
    }
    if (dialogs_->Closing() || automation_.LimitReached()) break;
    const uint32_t spent = clock.Ticks() - start;
    // The tick values are unsigned 32-bit, so `spent` stays correct across a wrap of the counter.
    if (spent < kTimerMs) clock.Delay(kTimerMs - spent);
  }
  automation_.TraceEvent("quit");
  // The settings are written on every way out of the loop, including the automation's frame limit.
  SaveSettings();
  return 0;
}

// Reads the live modifier state, because a dialog's own loop may have taken the Ctrl key-up.
void EditorApp::ResyncModifiers() {
  ctrl_ = (SDL_GetModState() & KMOD_CTRL) != 0;
}

void EditorApp::UpdateLayout() {
  int w = kWindowWidth, h = kWindowHeight;
  // Prefers the renderer's output size in pixels and falls back to the window size when that query
  // fails.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  const EditorLayout layout = LayoutFor(w, h);
  // With an unchanged size nothing is redone, so the view hears of its size only on a real change
  // from the layout it had before.
  if (layout.width == layout_.width && layout.height == layout_.height) return;
  layout_ = layout;
  view_->SetViewSize(layout_.view.w, layout_.view.h);
  automation_.TraceEvent("layout", {{"width", layout_.width}, {"height", layout_.height}, {"view_w", layout_.view.w},
                                    {"view_h", layout_.view.h}});
}

// The view starts at the window's top left, so window mouse positions compare directly with its
// width and height.
bool EditorApp::OverView(int x, int y) const {
  return x >= 0 && y >= 0 && x < layout_.view.w && y < layout_.view.h;
}

// Clears to black and lets the view draw into its rectangle; this is also the callback given to
// Dialogs.
void EditorApp::DrawView() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  view_->Draw(renderer_, layout_.view);
}

// A fixed, borderless ImGui window pinned to the strip. It never takes focus or comes to the
// front, so the panel's popups stay above it.
void EditorApp::DrawStatusLine(const SDL_Rect& area) {
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(area.x), static_cast<float>(area.y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(area.w), static_cast<float>(area.h)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 3));
  ImGui::Begin("##status", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // TextUnformatted keeps a '%' in the status text from being read as a format sign.
  ImGui::TextUnformatted(dialogs_->StatusText().c_str());
  ImGui::End();
  ImGui::PopStyleVar();
}

// Every event goes to ImGui first. The switch then decides whether the view or the panel also sees
// it, using ImGui's keyboard capture and PopupOpen so the two don't both act on it.
void EditorApp::HandleEvent(const SDL_Event& event) {
  ui_.HandleEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      // The quit is ignored when the user cancels the question about unsaved changes.
      if (view_->ConfirmClose()) running_ = false;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE && view_->ConfirmClose()) running_ = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      automation_.TraceEvent("key", {{"key", SDL_GetScancodeName(event.key.keysym.scancode)}, {"down", down}});
      const SDL_Keycode key = event.key.keysym.sym;
      // ctrl_ follows the Ctrl keys themselves; the event's own modifier bits also count for this
      // one key.
      if (key == SDLK_LCTRL || key == SDLK_RCTRL) ctrl_ = down;
      const bool ctrl = ctrl_ || (event.key.keysym.mod & KMOD_CTRL) != 0;
      const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      // Space arms panning only when no ImGui field takes the keyboard, so a space typed into a
      // field starts no drag.
      if (key == SDLK_SPACE) space_ = down && !ui_.WantsKeyboard();
      // F1 is handled before the view's keys and shows the list even while a field has focus.
      if (down && key == SDLK_F1) {
        dialogs_->Message(kShortcuts);
        break;
      }
      // Keys reach the view only when pressed and only while no ImGui field wants the keyboard.
      if (down && !ui_.WantsKeyboard()) view_->KeyDown(key, ctrl, shift);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      // The position used is the pointer's position now; it decides whether the wheel zooms the
      // map.
      SDL_GetMouseState(&x, &y);
      automation_.TraceEvent("wheel", {{"x", x}, {"y", y}, {"steps", event.wheel.y}});
      if (OverView(x, y) && !PopupOpen()) view_->Wheel(x, y, event.wheel.y);
      break;
    }
    case SDL_TEXTINPUT:
      automation_.TraceEvent("text", {{"text", event.text.text}});
      // Typed over the map (Space moves it): into the panel's active field.
      if (!ui_.WantsKeyboard() && std::string_view(event.text.text) != " ") panel_->TypeIntoActiveField(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // While panning, motion only moves the view by the change since the last event. For example,
      // moving from (100, 50) to (104, 47) pans by (4, -3).
      if (panFrom_) {
        view_->PanBy(event.motion.x - panFrom_->x, event.motion.y - panFrom_->y);
        panFrom_ = SDL_Point{event.motion.x, event.motion.y};
        break;
      }
      // A drag that started on the map keeps feeding the view after the pointer leaves it, so a
      // rectangle or a move can go on outside.
      if ((OverView(event.motion.x, event.motion.y) && !PopupOpen()) || dragging_)
        view_->Mouse(event.motion.x, event.motion.y, left_, right_, ctrl_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      automation_.TraceEvent("mouse", {{"action", down ? "down" : "up"}, {"x", event.button.x}, {"y", event.button.y},
                                       {"button", ButtonName(event.button.button)}});
      // A press under an open popup is not a press on the map.
      const bool overView = OverView(event.button.x, event.button.y) && !PopupOpen();
      // The middle button, or the left one with Space held, moves the view with the map.
      const bool panButton = event.button.button == SDL_BUTTON_MIDDLE ||
                             (event.button.button == SDL_BUTTON_LEFT && (space_ || panFrom_));
      // During another drag, a pan button is passed to the view as a normal button. Once panning
      // has started, panFrom_ keeps the left button a pan button, so its release ends the pan even
      // after Space is let go.
      if (panButton && !dragging_) {
        if (down && overView) panFrom_ = SDL_Point{event.button.x, event.button.y};
        else if (!down) panFrom_.reset();
        break;
      }
      // The button state is stored before the view call, so the view sees the new state.
      if (event.button.button == SDL_BUTTON_LEFT) left_ = down;
      if (event.button.button == SDL_BUTTON_RIGHT) right_ = down;
      // dragging_ starts only with a press over the map and ends only when both left and right are
      // up.
      if (down && overView) dragging_ = true;
      if (overView || dragging_) view_->Mouse(event.button.x, event.button.y, left_, right_, ctrl_);
      if (!left_ && !right_) dragging_ = false;
      break;
    }
    default:
      break;
  }
}

// Only the two scroll settings are written back.
void EditorApp::SaveSettings() {
  platform::IniFile settings(platform::ResolvePath(folder_, kSettingsFile));
  settings.WriteInteger("Editor", "VelocidadScroll", controls_.scrollSpeed);
  settings.WriteInteger("Editor", "MarcoScroll", controls_.scrollBand);
  // A failed write is only logged; the user is not told.
  if (!settings.Save()) platform::LogWarning("cannot write " + settings.Path());
}

}  // namespace editor
