#pragma once
// Test helpers for drawing: a software renderer on an ARGB8888 surface whose pixels can be
// read back, and pictures built from pixel values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/image_list.h"

namespace graphics_test {

class Canvas {
 public:
  Canvas(int width, int height)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  ~Canvas() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  void Fill(uint32_t rgb) {
    SDL_SetRenderDrawColor(renderer_, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    SDL_RenderClear(renderer_);
  }
  // The pixel as 0xRRGGBB, after the queued drawing has run.
  uint32_t Pixel(int x, int y) {
    SDL_RenderFlush(renderer_);
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                        y * surface_->pitch);
    return row[x] & 0xFFFFFFu;
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

inline int Red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline int Green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline int Blue(uint32_t rgb) { return rgb & 0xFF; }

// A picture of `width` x `height` pixels given as 0xAARRGGBB, rows top to bottom.
inline std::unique_ptr<platform::Picture> MakePicture(const std::string& name, int width, int height,
                                                      const std::vector<uint32_t>& pixels,
                                                      int frameWidth = 0, int frameHeight = 0) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<size_t>(y) * width + x];
  }
  return platform::Picture::Adopt(name, surface, frameWidth, frameHeight, nullptr);
}

// A picture of one colour, drawn as it is (no colour keyed out).
inline std::unique_ptr<platform::Picture> SolidPicture(const std::string& name, int width, int height,
                                                       uint32_t argb) {
  auto picture = MakePicture(name, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb));
  picture->SetTransparent(false);
  return picture;
}

}  // namespace graphics_test
