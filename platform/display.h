#pragma once
// The display: an SDL window and renderer showing a logical frame of 640 or 720 x 480 pixels,
// windowed or in desktop full screen (scaled, letter-boxed).
//
// A frame is drawn between BeginScene and EndScene into the logical frame (a render target
// texture where the renderer has them), so Screenshot reads back exactly the logical pixels
// and a modal window can show the last frame again (EndScene without BeginScene) under its
// own drawing before Present. On SDL's software renderer the frame is drawn into a surface of our
// own through a renderer of its own (Renderer() during the scene), where DrawPicture writes most
// pictures straight into the pixels; EndScene copies what changed into the frame texture and
// puts it on the window itself, scaled (see docs/platform-graphics.md).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scaled_frame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace platform {

// The display options the settings file stores. Those with an SDL equivalent are applied;
// the DirectX-only ones are kept so they can be read and written back unchanged.
struct DisplayOptions {
  bool fullScreen = false;   // desktop full screen, scaled
  bool wide = false;         // 720 x 480 instead of 640 x 480
  bool hardware = true;      // accelerated renderer where a GPU draws it (else the software renderer)
  std::string renderer;      // an SDL renderer by name ("software", "opengl", ...): overrides `hardware`
  bool vsync = false;        // wait for the vertical blank when presenting
  // Kept only (no SDL equivalent).
  bool do3D = true;
  bool doSelectDriver = true;
  bool doAllowReboot = true;
  bool doAllowPalette256 = true;
  bool doRetainedMode = false;
  bool doZBuffer = false;
};

class Display {
 public:
  static constexpr int kHeight = 480;
  static constexpr int kNarrowWidth = 640;
  static constexpr int kWideWidth = 720;

  // Settings SDL reads when its video system starts: call before the first SDL_InitSubSystem of
  // the video (Open does when it starts the video itself).
  static void PrepareVideo();

  Display() = default;
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Creates the window (hidden until Show) and the renderer. The renderer is the one
  // SDL_RENDER_DRIVER names when set, else the one options.renderer names, else accelerated
  // when options.hardware is set and a GPU draws for OpenGL, else software (Mesa's software
  // rasterisers cost more than SDL's own renderer drawing into the window's X11 image). A renderer
  // that cannot be made falls back to software. False with `error` when none works. Opening again
  // first closes.
  bool Open(const std::string& title, const DisplayOptions& options, std::string* error = nullptr);
  // Applies changed options. Full screen, width and vsync change in place; a change of
  // `hardware` re-creates the renderer (the release handler runs first). False with `error`
  // when the display cannot be made again; a full-screen failure falls back to windowed.
  bool Apply(const DisplayOptions& options, std::string* error = nullptr);
  void Close();
  bool IsOpen() const { return renderer_ != nullptr; }
  void Show();
  void SetTitle(const std::string& title);

  // Called with each renderer just before it is destroyed (Close, Apply, destructor; the frame's
  // own one also when the width changes), so the owners of textures (image lists, fonts) can
  // release them.
  void SetRendererReleaseHandler(std::function<void(SDL_Renderer*)> handler) {
    releaseHandler_ = std::move(handler);
  }

  SDL_Window* Window() const { return window_; }
  // The renderer to draw with now: the frame's own between BeginScene and EndScene on the software
  // renderer, else the window's. Textures made on one do not draw on the other.
  SDL_Renderer* Renderer() const { return inScene_ && sceneRenderer_ ? sceneRenderer_ : renderer_; }
  bool InScene() const { return inScene_; }   // between BeginScene and EndScene
  // The texture every frame is drawn in at the logical size (null: drawing goes to the window).
  SDL_Texture* FrameTexture() const { return frame_; }
  const DisplayOptions& Options() const { return options_; }
  int Width() const { return options_.wide ? kWideWidth : kNarrowWidth; }
  int Height() const { return kHeight; }
  bool IsSoftware() const { return software_; }
  const std::string& RendererName() const { return rendererName_; }

  // Directs drawing to the logical frame.
  void BeginScene();
  void Fill(uint32_t rgb);   // 0xRRGGBB over the whole current target
  // Puts the logical frame on the window (scaled); later drawing (dialogs) goes on top of it
  // in logical coordinates. Outside a scene (a modal window drawing over the last frame) the
  // next Present shows the whole window.
  void EndScene();
  // Tells that something was drawn on the window over the frame after the scene's EndScene (the
  // wait box): the next Present shows the whole window, and the frame after it is put on the
  // window whole.
  void DrawnOver() { drawnOver_ = true; }
  // Ends the scene when still open and shows the window's contents.
  void Present();
  // Whether the window still shows the last frame as it was drawn: a Present of a scene happened
  // since, and no Present of other drawing (a modal window's) nor a window event that loses or
  // resizes the window's contents. A screen that did not change need not be drawn again then.
  bool ShowsLastFrame() const { return showsLastFrame_; }
  // Frames begun so far (BeginScene calls): a screen that skips its frames can tell whether
  // another one has drawn since its own last frame.
  uint64_t SceneCount() const { return scenes_; }
  // Window events (exposed, resized, restored ...) that make the next frame be drawn again.
  void HandleEvent(const SDL_Event& event);

  // Writes the last logical frame: PNG when the name ends in ".png", JPEG (quality 1..100)
  // when it ends in ".jpg" or ".jpeg". False with `error` otherwise or when writing fails.
  bool Screenshot(const std::string& path, int jpegQuality = 80, std::string* error = nullptr) const;

 private:
  bool CreateRenderer(std::string* error);
  void DestroyRenderer();
  bool ApplyWindowMode();
  bool CreateFrame();
  void DestroySceneRenderer();
  bool PutOnWindow(bool whole, const std::vector<SDL_Rect>& changes);

  DisplayOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;    // the logical frame (nullptr: drawing goes to the window)
  SDL_Surface* sceneSurface_ = nullptr;     // software renderer: the frame as it is drawn
  SDL_Renderer* sceneRenderer_ = nullptr;   // drawing into sceneSurface_
  bool software_ = false;
  bool inScene_ = false;
  bool sceneSincePresent_ = false;   // BeginScene since the last Present
  uint64_t scenes_ = 0;
  bool showsLastFrame_ = false;
  bool drawnOver_ = false;           // a window's drawing over the frame since the last Present
  // Software renderer with a surface of its own: the frame as the window shows it, how it is
  // scaled there, and the parts of the window written since the last Present (putOnWindow_:
  // the frame was put on the window by PutOnWindow, not by SDL's scaled copy).
  std::vector<uint32_t> shownFrame_;
  ScaledFrame scaled_;
  std::vector<SDL_Rect> windowChanges_;
  bool putOnWindow_ = false;
  SDL_Surface* windowSurface_ = nullptr;   // the window's pixels the frame was last put in, and their size
  SDL_Rect windowBounds_{};
  std::string rendererName_;
  bool videoInitialised_ = false;
  std::function<void(SDL_Renderer*)> releaseHandler_;
};

// Sets the window's icon (title bar, task bar) from a picture file; false when it cannot be read.
bool SetWindowIcon(SDL_Window* window, const std::string& picturePath);

}  // namespace platform
