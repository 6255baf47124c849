/*
 * Shows the logo in a splash window, shaped by its top-left colour where SDL supports it; Close
 * and the destructor destroy it.
 */
#include "game/shell/splash.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_shape.h>

#include "platform/paths.h"

namespace game {

TF_Inicio::~TF_Inicio() { Close(); }

void TF_Inicio::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

bool TF_Inicio::Create(const std::string& path, const std::string& name, std::string& message) {
  Close();
  // The message is set first and cleared only once the picture has loaded, so a false return
  // always carries it; a window that fails after that still returns true with no message.
  message = "File not found ..\\Graficos\\" + name;
  if (!platform::FileExists(path)) return false;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  // Converted to ARGB8888 so the first Uint32 of the pixels is the top-left pixel read below.
  SDL_Surface* logo = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!logo || logo->w <= 0 || logo->h <= 0) {
    SDL_FreeSurface(logo);
    return false;
  }
  message.clear();

  const unsigned centred = SDL_WINDOWPOS_CENTERED;
  const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
  window_ = SDL_CreateShapedWindow("Skarnid Online", centred, centred, logo->w, logo->h, flags);
  if (window_) {
    // The outline: every pixel of the top-left pixel's colour is cut away.
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<const Uint32*>(logo->pixels)[0], logo->format, &r, &g, &b, &a);
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    mode.parameters.colorKey = SDL_Color{r, g, b, 255};
    shaped_ = SDL_SetWindowShape(window_, logo, &mode) == 0;
  }
  // When a shaped window cannot be created, a plain one with the same flags takes its place; a
  // failed SDL_SetWindowShape keeps the shaped window and only leaves shaped_ false.
  if (!window_)
    window_ = SDL_CreateWindow("Skarnid Online", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, logo->w,
                               logo->h, flags);
  if (window_) {
    SDL_ShowWindow(window_);
    if (SDL_Surface* screen = SDL_GetWindowSurface(window_)) {
      SDL_BlitSurface(logo, nullptr, screen, nullptr);
      SDL_UpdateWindowSurface(window_);
    }
  }
  SDL_FreeSurface(logo);
  return true;
}

}  // namespace game
