#include "platform/display.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/draw.h"
#include "platform/text.h"

namespace platform {
namespace {

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

bool EndsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

// Whether OpenGL draws on a GPU: Mesa's software rasterisers do not count, llvmpipe's threads
// cost more than SDL's software renderer for the same frame (docs/platform-graphics.md). Asked on
// a hidden window of its own.
bool ProbeGpu() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!probe) return false;
  bool gpu = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (name) {
      const std::string renderer = ToLowerAscii(reinterpret_cast<const char*>(name));
      gpu = true;
      for (std::string_view soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (renderer.find(soft) != std::string::npos) gpu = false;
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return gpu;
}

// The probe's answer, asked once. Before the video system starts it is asked in a child process
// with a display connection of its own, so the OpenGL library (some 60 MB with Mesa's compiler)
// is loaded here only when it will draw.
std::optional<bool> gpuKnown;

bool HasGpu() {
  if (!gpuKnown) gpuKnown = ProbeGpu();
  return *gpuKnown;
}

void ProbeGpuInChild() {
  if (gpuKnown || SDL_WasInit(SDL_INIT_VIDEO)) return;
  const pid_t child = fork();
  if (child == 0) _exit(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && ProbeGpu() ? 0 : 1);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) gpuKnown = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

Display::~Display() { Close(); }

void Display::PrepareVideo() {
  // The software renderer writes into the window's own X11 image rather than through an OpenGL
  // texture, which without a GPU Mesa's threads would draw once more (SDL_FRAMEBUFFER_ACCELERATION
  // set outside still wins).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only an accelerated renderer chosen by the display needs to know about the GPU.
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  const bool windowless = driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen");
  if (!SDL_getenv("SDL_RENDER_DRIVER") && !windowless) ProbeGpuInChild();
}

bool Display::Open(const std::string& title, const DisplayOptions& options, std::string* error) {
  Close();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) PrepareVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SetError(error, std::string("Cannot start the video system: ") + SDL_GetError());
    return false;
  }
  videoInitialised_ = true;
  options_ = options;
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width(),
                             Height(), flags);
  if (!window_) {
    SetError(error, std::string("Cannot create the window: ") + SDL_GetError());
    Close();
    return false;
  }
  if (!CreateRenderer(error)) {
    Close();
    return false;
  }
  ApplyWindowMode();
  return true;
}

bool Display::CreateRenderer(std::string* error) {
  const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // SDL honours SDL_RENDER_DRIVER by itself when it is set; the settings' name comes next.
  const bool named = !SDL_getenv("SDL_RENDER_DRIVER") && !options_.renderer.empty();
  if (named) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.renderer.c_str());
  Uint32 kind = SDL_RENDERER_SOFTWARE;
  if (SDL_getenv("SDL_RENDER_DRIVER") || named)
    kind = 0;   // the named one
  else if (options_.hardware && HasGpu())
    kind = SDL_RENDERER_ACCELERATED;
  renderer_ = SDL_CreateRenderer(window_, -1, kind | vsync);
  if (named) SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  if (!renderer_ && kind != SDL_RENDERER_SOFTWARE) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
  }
  if (!renderer_) {
    SetError(error, std::string("Cannot create the renderer: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
  rendererName_ = known ? info.name : "";
  software_ = known && ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || rendererName_ == "software");
  SDL_RenderSetLogicalSize(renderer_, Width(), Height());
  if (!CreateFrame()) {
    SetError(error, std::string("Cannot create the frame: ") + SDL_GetError());
    DestroyRenderer();
    return false;
  }
  return true;
}

bool Display::CreateFrame() {
  DestroySceneRenderer();
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  inScene_ = false;
  showsLastFrame_ = false;
  shownFrame_.clear();   // the next frame is taken whole
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!SDL_RenderTargetSupported(renderer_)) return true;   // drawing goes straight to the window
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Width(), Height());
  if (!frame_) return false;
  if (software_) {
    // Without a surface of its own the frame is drawn into the texture through the window's renderer.
    sceneSurface_ = SDL_CreateRGBSurfaceWithFormat(0, Width(), Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    sceneRenderer_ = sceneSurface_ ? CreateSurfaceRenderer(sceneSurface_) : nullptr;
    if (!sceneRenderer_) DestroySceneRenderer();
    else ClearTarget(sceneRenderer_, 0x000000);
  }
  // The frame is opaque: it is copied to the window without blending.
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetRenderTarget(renderer_, frame_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

void Display::DestroySceneRenderer() {
  if (sceneRenderer_) {
    if (releaseHandler_) releaseHandler_(sceneRenderer_);
    DestroySurfaceRenderer(sceneRenderer_);
  }
  sceneRenderer_ = nullptr;
  SDL_FreeSurface(sceneSurface_);
  sceneSurface_ = nullptr;
}

void Display::DestroyRenderer() {
  if (!renderer_) return;
  DestroySceneRenderer();
  if (releaseHandler_) releaseHandler_(renderer_);
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  windowSurface_ = nullptr;
  inScene_ = false;
  showsLastFrame_ = false;
}

bool Display::ApplyWindowMode() {
  bool ok = true;
  showsLastFrame_ = false;
  if (options_.fullScreen && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    options_.fullScreen = false;
    ok = false;
  }
  if (!options_.fullScreen) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, Width(), Height());
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  return ok;
}

bool Display::Apply(const DisplayOptions& options, std::string* error) {
  if (!window_) {
    SetError(error, "The display is not open");
    return false;
  }
  const DisplayOptions old = options_;
  options_ = options;
  if (old.hardware != options.hardware || !renderer_) {
    DestroyRenderer();
    if (!CreateRenderer(error)) return false;
  } else {
    if (old.vsync != options.vsync && SDL_RenderSetVSync(renderer_, options.vsync ? 1 : 0) != 0) {
      DestroyRenderer();
      if (!CreateRenderer(error)) return false;
    }
    if (old.wide != options.wide) {
      SDL_RenderSetLogicalSize(renderer_, Width(), Height());
      if (!CreateFrame()) {
        SetError(error, std::string("Cannot create the frame: ") + SDL_GetError());
        return false;
      }
    }
  }
  ApplyWindowMode();
  return true;
}

void Display::Close() {
  DestroyRenderer();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInitialised_ = false;
}

void Display::Show() {
  if (window_) SDL_ShowWindow(window_);
}

void Display::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Display::BeginScene() {
  if (!renderer_) return;
  if (frame_ && !sceneRenderer_) SDL_SetRenderTarget(renderer_, frame_);
  inScene_ = true;
  sceneSincePresent_ = true;
  ++scenes_;
}

void Display::Fill(uint32_t rgb) { ClearTarget(Renderer(), rgb); }

void Display::EndScene() {
  const bool scene = inScene_;
  inScene_ = false;
  if (!scene) {
    // A modal window draws over the last frame: the window no longer shows the frame alone.
    drawnOver_ = true;
    showsLastFrame_ = false;
  }
  if (!renderer_ || !frame_) return;
  std::vector<SDL_Rect> changes;
  if (scene && sceneRenderer_) {
    SDL_RenderFlush(sceneRenderer_);
    changes = TakeChanges(*sceneSurface_, shownFrame_);
    for (const SDL_Rect& c : changes) {
      const auto* pixels = static_cast<const uint8_t*>(sceneSurface_->pixels) + c.y * sceneSurface_->pitch + c.x * 4;
      SDL_UpdateTexture(frame_, &c, pixels, sceneSurface_->pitch);
    }
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  if (sceneSurface_ && PutOnWindow(!showsLastFrame_, changes)) return;
  // The software renderer's window keeps its pixels between presents: the borders around the
  // scaled frame are black already when the window still shows the last frame.
  if (!software_ || !showsLastFrame_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
}

// Writes the frame scaled into the window's own pixels, where SDL's scaled copy would put it and
// with the same pixels: the whole window, or only where the frame changed when the window still
// shows the last frame. False (nothing done) when the window's pixels are not at hand.
bool Display::PutOnWindow(bool whole, const std::vector<SDL_Rect>& changes) {
  SDL_Surface* window = SDL_GetWindowSurface(window_);
  if (!window || !ScaledFrame::Supports(window->format->format) || SDL_MUSTLOCK(window)) return false;
  SDL_RenderFlush(renderer_);   // what the window's renderer drew before lies under the frame
  const SDL_Rect target = LetterboxedRect(window->w, window->h, Width(), Height());
  if (!SDL_RectEquals(&target, &scaled_.Target()) || scaled_.FrameWidth() != Width()) {
    scaled_ = ScaledFrame(Width(), Height(), target);
    whole = true;
  }
  // A window surface made again (a resize whose event did not come here) holds nothing yet.
  const SDL_Rect bounds{0, 0, window->w, window->h};
  if (window != windowSurface_ || !SDL_RectEquals(&bounds, &windowBounds_)) whole = true;
  windowSurface_ = window;
  windowBounds_ = bounds;
  putOnWindow_ = true;
  if (whole) {
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    scaled_.Copy(*sceneSurface_, *window, SDL_Rect{0, 0, Width(), Height()});
    windowChanges_.assign(1, bounds);
    return true;
  }
  for (const SDL_Rect& c : changes) {
    const SDL_Rect written = scaled_.Copy(*sceneSurface_, *window, c);
    if (written.w > 0 && written.h > 0) windowChanges_.push_back(written);
  }
  return true;
}

void Display::Present() {
  if (!renderer_) return;
  if (inScene_) EndScene();
  const bool shows = sceneSincePresent_ && !drawnOver_;
  if (putOnWindow_ && shows && !options_.vsync) {
    // Only the parts of the window that changed are sent.
    SDL_RenderFlush(renderer_);
    if (!windowChanges_.empty())
      SDL_UpdateWindowSurfaceRects(window_, windowChanges_.data(), static_cast<int>(windowChanges_.size()));
  } else {
    SDL_RenderPresent(renderer_);
  }
  windowChanges_.clear();
  putOnWindow_ = false;
  drawnOver_ = false;
  showsLastFrame_ = shows;
  sceneSincePresent_ = false;
}

void Display::HandleEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || !window_ || event.window.windowID != SDL_GetWindowID(window_)) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      showsLastFrame_ = false;
      break;
    default:
      break;
  }
}

bool Display::Screenshot(const std::string& path, int jpegQuality, std::string* error) const {
  const bool png = EndsWith(path, ".png");
  const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
  if (!png && !jpeg) {
    SetError(error, "Snapshots are written as .png or .jpg: " + path);
    return false;
  }
  if (!renderer_ || !frame_) {
    SetError(error, "There is no frame to write to " + path);
    return false;
  }
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, Width(), Height(), 24, SDL_PIXELFORMAT_RGB24);
  if (!shot) {
    SetError(error, std::string("Cannot write ") + path + ": " + SDL_GetError());
    return false;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, frame_);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
  SDL_SetRenderTarget(renderer_, previous);
  if (ok) {
    ok = (png ? IMG_SavePNG(shot, path.c_str())
              : IMG_SaveJPG(shot, path.c_str(), std::clamp(jpegQuality, 1, 100))) == 0;
  }
  if (!ok) SetError(error, std::string("Cannot write ") + path + ": " + SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

bool SetWindowIcon(SDL_Window* window, const std::string& picturePath) {
  if (!window) return false;
  SDL_Surface* icon = IMG_Load(picturePath.c_str());
  if (!icon) return false;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
  return true;
}

}  // namespace platform
