#pragma once
// Drawing one frame of a picture into a rectangle of the current render target, in one of the
// four draw modes of the game. Sprites, tiled backgrounds, bitmap fonts and the HUD all draw
// through DrawPicture.
#include <cstdint>

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Surface;

namespace platform {

class Picture;

enum class DrawMode {
  Normal,       // the picture as it is (its transparent colour keyed out, its own alpha kept)
  Alpha,        // blended with the given opacity
  Additive,     // adds light: dst + src * alpha
  Subtractive,  // removes light: dst - src * alpha (see docs/platform-graphics.md for the fallback)
};

struct DrawParams {
  DrawMode mode = DrawMode::Normal;
  int alpha = 255;          // 0..255 (clamped); used by Alpha, Additive and Subtractive
  double angle = 0;         // 256 units per turn, clockwise, around the rectangle's centre
  uint8_t red = 255, green = 255, blue = 255;  // colour modulation (255 = unchanged)
};

// Draws frame `frame` (wrapped into the picture's frame count) stretched into `dst`.
// Returns false when nothing could be drawn (no texture for this renderer, alpha 0, ...).
bool DrawPicture(SDL_Renderer* renderer, Picture& picture, int frame, const SDL_Rect& dst,
                 const DrawParams& params = {});
// Same, at (x, y) with the frame's own size.
bool DrawPictureAt(SDL_Renderer* renderer, Picture& picture, int frame, int x, int y,
                   const DrawParams& params = {});

// A software renderer drawing into `surface` (which must outlive it), on which DrawPicture writes
// the frames whose pixels are each wholly opaque or wholly transparent straight into the surface,
// with the very pixels SDL's software renderer would give, instead of blending every pixel of the
// frame. Used while the renderer draws into the surface itself (no render target texture, no
// scaling). nullptr when SDL cannot make it. Destroy it with DestroySurfaceRenderer.
SDL_Renderer* CreateSurfaceRenderer(SDL_Surface* surface);
void DestroySurfaceRenderer(SDL_Renderer* renderer);

// Clears what the renderer draws on to the opaque colour 0xRRGGBB, as SDL_RenderClear (the draw
// colour is left at it). A surface renderer's surface is written with ordinary stores, which keep
// it in the processor's cache for the frame drawn over it; SDL's own clear goes around the cache.
void ClearTarget(SDL_Renderer* renderer, uint32_t rgb);

// True when the renderer blends Subtractive exactly (a custom REV_SUBTRACT blend mode);
// false when DrawPicture uses the multiplicative fallback.
bool SupportsExactSubtractive(SDL_Renderer* renderer);

}  // namespace platform
