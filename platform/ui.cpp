#include "platform/ui.h"

#include <cmath>

#include "platform/automation.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

namespace platform {
namespace {

constexpr uint32_t kModalFrameMs = 16;

int MouseIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Only a file FreeType can read goes to ImGui's rasteriser, which trusts its input.
bool IsReadableFont(const std::string& path) {
  if (path.empty() || !FileExists(path)) return false;
  int count = 0;
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (pattern) FcPatternDestroy(pattern);
  return pattern != nullptr;
}

// The letters of every code page a language file may be written in (its CharSet), so any
// language's texts show in the dialogs; the font's own coverage decides what is drawn.
const ImWchar* DialogGlyphRanges() {
  static ImVector<ImWchar> ranges;
  if (!ranges.empty()) return ranges.Data;
  ImFontGlyphRangesBuilder builder;
  ImGuiIO& io = ImGui::GetIO();
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  builder.AddRanges(io.Fonts->GetGlyphRangesCyrillic());
  for (const char* codePage : {"CP1250", "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256", "CP1257",
                               "CP1258", "CP874", "CP437", "MACINTOSH"}) {
    std::string upper;
    for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
    builder.AddText(ToUtf8(upper, codePage).c_str());
  }
  builder.BuildRanges(&ranges);
  return ranges.Data;
}

ImFont* LoadFont(const std::string& path, float sizePx) {
  if (!IsReadableFont(path)) return nullptr;
  return ImGui::GetIO().Fonts->AddFontFromFileTTF(path.c_str(), sizePx, nullptr, DialogGlyphRanges());
}

// The far edge, in logical pixels, to give a clip rectangle that starts at the whole logical
// pixel `nearEdge` and must reach `farEdge` on the output: SDL scales a clip rectangle's corner
// and its size separately (floor(x * s), ceil(w * s)), so the plain size can end a device pixel
// short of the scaled edge and cut a window's last column or row.
float CoveringFarEdge(float nearEdge, float farEdge, float scale) {
  const double left = std::floor(static_cast<double>(nearEdge) * scale);
  const double wanted = std::ceil(static_cast<double>(farEdge) * scale - 1e-4);
  double size = std::ceil(static_cast<double>(farEdge) - nearEdge - 1e-4);
  while (left + std::ceil(size * scale - 1e-4) < wanted) size += 1;
  return nearEdge + static_cast<float>(size);
}

// With a logical size SDL draws into a letter-boxed viewport, but the renderer backend resets
// the viewport to the whole output before it draws. Move the windows (vertices and clipping)
// by the viewport's offset, in logical pixels, so they land where the game's picture is, and
// widen each clip rectangle to whole logical pixels that cover it once scaled.
void PlaceInViewport(SDL_Renderer* renderer, ImDrawData* data) {
  int logicalW = 0, logicalH = 0;
  SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
  if (!data || logicalW <= 0 || logicalH <= 0 || SDL_GetRenderTarget(renderer)) return;
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer, &viewport);
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer, &scaleX, &scaleY);
  if (viewport.x == 0 && viewport.y == 0 && scaleX == 1 && scaleY == 1) return;
  const ImVec2 offset(static_cast<float>(viewport.x), static_cast<float>(viewport.y));
  for (int n = 0; n < data->CmdListsCount; ++n) {
    ImDrawList* list = data->CmdLists[n];
    for (ImDrawVert& vertex : list->VtxBuffer) {
      vertex.pos.x += offset.x;
      vertex.pos.y += offset.y;
    }
    for (ImDrawCmd& command : list->CmdBuffer) {
      ImVec4& clip = command.ClipRect;
      clip.x = std::floor(clip.x + offset.x);
      clip.y = std::floor(clip.y + offset.y);
      clip.z = CoveringFarEdge(clip.x, clip.z + offset.x, scaleX);
      clip.w = CoveringFarEdge(clip.y, clip.w + offset.y, scaleY);
    }
  }
  // The backend clips to the display size: widen it to the far edge of the moved picture.
  data->DisplaySize = ImVec2(offset.x + static_cast<float>(logicalW), offset.y + static_cast<float>(logicalH));
}

}  // namespace

Ui::~Ui() { Shutdown(); }

void Ui::Activate() const { ImGui::SetCurrentContext(context_); }

bool Ui::Init(SDL_Window* window, SDL_Renderer* renderer, const std::string& fontPath, float sizePx,
              std::string* error) {
  Shutdown();
  if (!window || !renderer) {
    if (error) *error = "no window or renderer for the user interface";
    return false;
  }
  window_ = window;
  renderer_ = renderer;
  context_ = ImGui::CreateContext();
  Activate();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window placement is the program's, not a file in the working folder
  io.LogFilename = nullptr;
  ApplyGameStyle();
  font_ = LoadFont(fontPath, sizePx);
  if (!font_ && fontPath != kFallbackFontPath) {
    LogWarning("font " + fontPath + " cannot be read, using DejaVu Sans");
    font_ = LoadFont(kFallbackFontPath, sizePx);
  }
  if (!font_) font_ = io.Fonts->AddFontDefault();
  io.Fonts->Build();
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window) || !ImGui_ImplSDLRenderer_Init(renderer)) {
    if (error) *error = "the user interface could not start on this renderer";
    Shutdown();
    return false;
  }
  return true;
}

void Ui::Shutdown() {
  if (!context_) return;
  Activate();
  ImGuiIO& io = ImGui::GetIO();
  if (io.BackendRendererUserData) ImGui_ImplSDLRenderer_Shutdown();
  if (io.BackendPlatformUserData) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  font_ = nullptr;
  window_ = nullptr;
  renderer_ = nullptr;
}

bool Ui::HandleEvent(const SDL_Event& event) {
  if (!context_) return false;
  Activate();
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      mouseX_ = static_cast<float>(event.motion.x);
      mouseY_ = static_cast<float>(event.motion.y);
      mouseKnown_ = true;
      return io.WantCaptureMouse;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      mouseX_ = static_cast<float>(event.button.x);
      mouseY_ = static_cast<float>(event.button.y);
      mouseKnown_ = true;
      const int i = MouseIndex(event.button.button);
      if (i >= 0) {
        mouseHeld_[i] = event.type == SDL_MOUSEBUTTONDOWN;
        if (mouseHeld_[i]) mousePressed_[i] = true;
      }
      return io.WantCaptureMouse;
    }
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Modifiers from the event itself, so scripted keys carry them too.
      const Uint16 mod = event.key.keysym.mod;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
      keyMods_ = mod;
      const int scancode = event.key.keysym.scancode;
      if (scancode >= 0 && scancode < IM_ARRAYSIZE(io.KeysDown) && scancode < SDL_NUM_SCANCODES) {
        keysHeld_[scancode] = event.type == SDL_KEYDOWN;
        if (event.type == SDL_KEYDOWN) {
          keysPressed_.push_back(scancode);
          tapMods_ |= mod;
        }
      }
      return io.WantCaptureKeyboard;
    }
    case SDL_TEXTINPUT:
      return io.WantTextInput;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouseKnown_ = false;
      return false;
    default:
      return false;
  }
}

void Ui::NewFrame(float deltaSeconds) {
  if (!context_) return;
  Activate();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  if (lw > 0 && lh > 0) {  // work in the game's logical pixels; the renderer scales
    io.DisplaySize = ImVec2(static_cast<float>(lw), static_cast<float>(lh));
    io.DisplayFramebufferScale = ImVec2(1, 1);
  }
  io.DeltaTime = deltaSeconds > 0 ? deltaSeconds : 1.0f / 60.0f;
  io.MousePos = mouseKnown_ ? ImVec2(mouseX_, mouseY_) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = 0; i < 3; ++i) {
    // A click shorter than a frame still counts as held for this frame.
    io.MouseDown[i] = mouseHeld_[i] || mousePressed_[i];
    mousePressed_[i] = false;
  }
  // Likewise a key tap: held for this frame, with its modifiers; let go in the next one.
  const bool forcedBefore = !keysForced_.empty();
  for (int key : keysForced_) io.KeysDown[key] = keysHeld_[key];
  keysForced_.clear();
  for (int key : keysPressed_)
    if (!io.KeysDown[key]) {
      io.KeysDown[key] = true;
      keysForced_.push_back(key);
    }
  keysPressed_.clear();
  const Uint16 mods = keysForced_.empty() ? keyMods_ : static_cast<Uint16>(keyMods_ | tapMods_);
  if (forcedBefore || !keysForced_.empty()) {
    io.KeyShift = (mods & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mods & KMOD_CTRL) != 0;
    io.KeyAlt = (mods & KMOD_ALT) != 0;
    io.KeySuper = (mods & KMOD_GUI) != 0;
  }
  tapMods_ = 0;
  ImGui::NewFrame();
}

void Ui::Render() {
  if (!context_) return;
  Activate();
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  PlaceInViewport(renderer_, data);
  ImGui_ImplSDLRenderer_RenderDrawData(data);
}

bool Ui::WantsMouse() const {
  if (!context_) return false;
  Activate();
  return ImGui::GetIO().WantCaptureMouse;
}

bool Ui::WantsKeyboard() const {
  if (!context_) return false;
  Activate();
  return ImGui::GetIO().WantCaptureKeyboard;
}

void Ui::ReleaseInput() {
  if (!context_) return;
  Activate();
  ImGui::GetIO().ClearInputKeys();
  for (int i = 0; i < 3; ++i) mouseHeld_[i] = mousePressed_[i] = false;
  keysPressed_.clear();
  keysForced_.clear();
  keysHeld_.assign(keysHeld_.size(), false);
  tapMods_ = keyMods_ = 0;
}

bool Ui::InFrame() const {
  if (!context_) return false;
  return context_->WithinFrameScope;
}

void ApplyGameStyle() {
  ImGuiStyle& style = ImGui::GetStyle();
  ImGui::StyleColorsDark(&style);
  style.WindowBorderSize = 0;
  style.ChildBorderSize = 0;
  style.PopupBorderSize = 0;
  style.FrameBorderSize = 1;
  style.WindowRounding = style.ChildRounding = style.FrameRounding = style.PopupRounding = 0;
  style.ScrollbarRounding = style.GrabRounding = style.TabRounding = 0;
  style.WindowPadding = ImVec2(10, 10);
  ImVec4* c = style.Colors;
  const ImVec4 black(0, 0, 0, 1), white(1, 1, 1, 1), grey(0.5f, 0.5f, 0.5f, 1), navy(0, 0, 0.5f, 1);
  const ImVec4 dark(0.1f, 0.1f, 0.1f, 1), hover(0.15f, 0.15f, 0.4f, 1);
  c[ImGuiCol_Text] = white;
  c[ImGuiCol_TextDisabled] = grey;
  c[ImGuiCol_WindowBg] = c[ImGuiCol_PopupBg] = c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgActive] = black;
  c[ImGuiCol_TitleBgCollapsed] = c[ImGuiCol_MenuBarBg] = black;
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_Border] = grey;
  c[ImGuiCol_FrameBg] = dark;
  c[ImGuiCol_FrameBgHovered] = hover;
  c[ImGuiCol_FrameBgActive] = navy;
  c[ImGuiCol_Button] = c[ImGuiCol_Header] = c[ImGuiCol_Tab] = dark;
  c[ImGuiCol_ButtonHovered] = c[ImGuiCol_HeaderHovered] = c[ImGuiCol_TabHovered] = hover;
  c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = c[ImGuiCol_TabActive] = navy;
  c[ImGuiCol_CheckMark] = c[ImGuiCol_SliderGrabActive] = white;
  c[ImGuiCol_SliderGrab] = grey;
  c[ImGuiCol_Separator] = grey;
  c[ImGuiCol_TextSelectedBg] = navy;
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.35f);
}

ModalResult RunModal(Ui& ui, Automation& automation, const std::function<bool()>& body,
                     const std::function<void()>& drawUnderneath) {
  if (!ui.Ready()) return ModalResult::Refused;
  if (ui.InFrame()) {
    LogError("a modal window was opened inside a user-interface frame");
    return ModalResult::Refused;
  }
  SDL_Renderer* renderer = ui.Renderer();
  SDL_Texture* underneath = nullptr;
  if (!drawUnderneath) {
    if (SDL_Surface* picture = CaptureRenderer(renderer)) {
      underneath = SDL_CreateTextureFromSurface(renderer, picture);
      SDL_FreeSurface(picture);
    }
  }
  ui.ReleaseInput();   // only what happens from here on counts as held
  Clock& clock = automation.GetClock();
  const uint32_t windowId = SDL_GetWindowID(ui.Window());
  uint32_t last = clock.Ticks();
  ModalResult result = ModalResult::Quit;
  for (;;) {
    const uint32_t start = clock.Ticks();
    automation.BeginFrame(windowId);
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit = true;
      ui.HandleEvent(event);
    }
    if (TerminationRequested()) quit = true;   // SIGTERM: the caller ends the program
    if (quit) break;
    ui.NewFrame(static_cast<float>(start - last) / 1000.0f);
    last = start;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (drawUnderneath) drawUnderneath();
    else if (underneath) SDL_RenderCopy(renderer, underneath, nullptr, nullptr);
    const bool done = body();
    ui.Render();
    const bool more = automation.FinishFrame(renderer);
    SDL_RenderPresent(renderer);
    if (done) {
      result = ModalResult::Done;
      break;
    }
    if (!more) break;
    const uint32_t spent = clock.Ticks() - start;
    if (spent < kModalFrameMs) clock.Delay(kModalFrameMs - spent);
  }
  if (underneath) SDL_DestroyTexture(underneath);
  return result;
}

}  // namespace platform
