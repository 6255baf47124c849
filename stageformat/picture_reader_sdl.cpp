/*
 * Loads a picture with SDL_image and converts any surface to ARGB8888. The pixels are then copied
 * row by row into a PixelPicture as 0xRRGGBB values, with alpha dropped.
 */
#include "stageformat/picture_reader_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace stage {

std::optional<PixelPicture> PixelsOf(SDL_Surface* surface) {
  if (!surface || surface->w <= 0 || surface->h <= 0) return std::nullopt;
  // Converting to one fixed 32-bit format lets the loop read every pixel as a single uint32_t,
  // whatever the source format.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return std::nullopt;
  PixelPicture p;
  p.width = argb->w;
  p.height = argb->h;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  SDL_LockSurface(argb);
  for (int y = 0; y < p.height; ++y) {
    // Rows are stepped by pitch, which may be larger than width times 4.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    // The mask drops the alpha byte.
    for (int x = 0; x < p.width; ++x) p.rgb[static_cast<size_t>(y) * p.width + x] = row[x] & 0xFFFFFFu;
  }
  SDL_UnlockSurface(argb);
  // Only the converted copy is freed here; the surface passed in stays with the caller, and
  // ReadPictureFile frees its own.
  SDL_FreeSurface(argb);
  return p;
}

std::optional<PixelPicture> ReadPictureFile(const std::string& path, std::string* error) {
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) {
    if (error) *error = IMG_GetError();
    return std::nullopt;
  }
  std::optional<PixelPicture> p = PixelsOf(surface);
  SDL_FreeSurface(surface);
  // An image that loads but cannot be converted reports "no pixels" instead of an SDL error.
  if (!p && error) *error = "no pixels";
  return p;
}

}  // namespace stage
