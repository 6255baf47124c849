// Frames written straight into a surface renderer's surface (CreateSurfaceRenderer) against the
// pixels SDL's own software renderer gives for the same copy.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/draw.h"
#include "platform/image_list.h"
#include "tests/platform/graphics_canvas.h"

using platform::DrawMode;
using platform::Picture;

namespace {

constexpr int kCanvasW = 70, kCanvasH = 50;
constexpr int kFw = 37, kFh = 23;   // not a multiple of anything a blitter might work in

uint32_t Noise(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed;
}

// Three frames side by side, black the transparent colour: a dense one (opaque pixels of every
// kind of colour between keyed ones), a sparse one (a few dots, some on its edges) and one with a
// translucent pixel, which SDL's renderer draws.
std::unique_ptr<Picture> ThreeFrames() {
  std::vector<uint32_t> pixels(3 * kFw * kFh, 0xFF000000u);
  auto at = [&](int frame, int x, int y) -> uint32_t& { return pixels[y * 3 * kFw + frame * kFw + x]; };
  uint32_t seed = 7;
  for (int y = 0; y < kFh; ++y)
    for (int x = 0; x < kFw; ++x) {
      if ((x + y) % 5 != 0 && !(x == 0 && y == kFh - 1)) at(0, x, y) = 0xFF000000u | (Noise(seed) >> 8);
      if (x % 9 == 0 && y % 4 == 1) at(2, x, y) = 0xFF000000u | (Noise(seed) >> 8);
    }
  for (const SDL_Point& d : {SDL_Point{0, 0}, SDL_Point{36, 0}, SDL_Point{12, 11}, SDL_Point{36, 22}, SDL_Point{5, 22}})
    at(1, d.x, d.y) = 0xFFF0D0B0u;
  at(2, 20, 10) = 0x80F02010u;
  return graphics_test::MakePicture("frames", 3 * kFw, kFh, pixels, kFw, kFh);
}

// An ARGB surface of noise (colours and alpha) a canvas starts from, the same for both sides.
class NoiseCanvas {
 public:
  explicit NoiseCanvas(bool direct)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888)),
        direct_(direct) {
    uint32_t seed = 99;
    for (int y = 0; y < kCanvasH; ++y)
      for (int x = 0; x < kCanvasW; ++x) Row(y)[x] = Noise(seed);
    renderer_ = direct ? platform::CreateSurfaceRenderer(surface_) : SDL_CreateSoftwareRenderer(surface_);
  }
  ~NoiseCanvas() {
    if (direct_) platform::DestroySurfaceRenderer(renderer_);
    else SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* Renderer() const { return renderer_; }
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + y * surface_->pitch); }
  uint32_t Pixel(int x, int y) {
    SDL_RenderFlush(renderer_);
    return Row(y)[x];
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_ = nullptr;
  bool direct_;
};

// The keyed pixels of the picture, as its texture holds them.
SDL_Surface* KeyedCopy(Picture& picture) {
  SDL_Surface* keyed = SDL_ConvertSurfaceFormat(picture.Surface(), SDL_PIXELFORMAT_ARGB8888, 0);
  for (int y = 0; y < keyed->h; ++y)
    for (int x = 0; x < keyed->w; ++x) {
      uint32_t& p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(keyed->pixels) + y * keyed->pitch)[x];
      if (picture.Transparent() && (p & 0xFFFFFFu) == picture.TransparentColor()) p = 0;
    }
  return keyed;
}

struct Case {
  DrawMode mode;
  int alpha;
  uint8_t red, green, blue;
};

// SDL's own copy of the keyed frame, as the renderer is given it for each mode.
void SdlCopy(SDL_Renderer* renderer, SDL_Surface* keyed, int frame, const SDL_Point& at, const Case& c) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, keyed);
  ASSERT_NE(texture, nullptr);
  SDL_SetTextureBlendMode(texture, c.mode == DrawMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, c.mode == DrawMode::Normal ? 255 : c.alpha);
  SDL_SetTextureColorMod(texture, c.red, c.green, c.blue);
  const SDL_Rect src{frame * kFw, 0, kFw, kFh}, dst{at.x, at.y, kFw, kFh};
  ASSERT_EQ(SDL_RenderCopy(renderer, texture, &src, &dst), 0);
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(texture);
}

TEST(SurfaceDraw, OpaqueRunsHoldExactlyTheOpaquePixelsOfFramesWithoutTranslucentOnes) {
  auto picture = ThreeFrames();
  for (int frame : {0, 1}) {
    const Picture::OpaqueRuns* runs = picture->FrameRuns(frame);
    ASSERT_NE(runs, nullptr) << frame;
    ASSERT_EQ(runs->rowStart.size(), static_cast<size_t>(kFh) + 1);
    for (int y = 0; y < kFh; ++y) {
      std::vector<bool> covered(kFw, false);
      for (uint32_t i = runs->rowStart[y]; i < runs->rowStart[y + 1]; ++i)
        for (int x = runs->runs[i].x; x < runs->runs[i].x + runs->runs[i].length; ++x) covered[x] = true;
      for (int x = 0; x < kFw; ++x)
        EXPECT_EQ(covered[x], (picture->PixelAt(frame * kFw + x, y) & 0xFFFFFFu) != 0) << frame << ": " << x << "," << y;
    }
  }
  EXPECT_EQ(picture->FrameRuns(2), nullptr) << "a translucent pixel";
  picture->SetTransparent(false);   // black is drawn now: every pixel opaque
  const Picture::OpaqueRuns* whole = picture->FrameRuns(1);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->runs.size(), static_cast<size_t>(kFh));
  EXPECT_EQ(whole->runs[0].length, kFw);
}

TEST(SurfaceDraw, FramesWrittenIntoTheSurfaceHaveSdlsPixelsInEveryMode) {
  auto picture = ThreeFrames();
  const Case cases[] = {
      {DrawMode::Normal, 255, 255, 255, 255}, {DrawMode::Normal, 255, 200, 255, 30},
      {DrawMode::Alpha, 150, 255, 255, 255},  {DrawMode::Alpha, 1, 255, 255, 255},
      {DrawMode::Alpha, 254, 90, 180, 255},   {DrawMode::Additive, 255, 255, 255, 255},
      {DrawMode::Additive, 90, 255, 255, 255}, {DrawMode::Additive, 200, 255, 40, 120},
  };
  // Inside, across every edge and corner, and wholly outside.
  const SDL_Point places[] = {{5, 4}, {-9, 10}, {50, -7}, {20, 40}, {-30, -20}, {60, 45}, {-40, 0}, {80, 10}};
  for (bool transparent : {true, false}) {
    picture->SetTransparent(transparent);   // without it, the black pixels are drawn too
    SDL_Surface* keyed = KeyedCopy(*picture);
    for (int frame = 0; frame < 3; ++frame)
      for (const Case& c : cases)
        for (const SDL_Point& at : places) {
          SCOPED_TRACE(std::string(transparent ? "keyed" : "not keyed") + " frame " + std::to_string(frame) +
                       " mode " + std::to_string(static_cast<int>(c.mode)) + " alpha " + std::to_string(c.alpha) +
                       " at " + std::to_string(at.x) + "," + std::to_string(at.y));
          NoiseCanvas ours(true), theirs(false);
          platform::DrawParams params;
          params.mode = c.mode;
          params.alpha = c.alpha;
          params.red = c.red;
          params.green = c.green;
          params.blue = c.blue;
          ASSERT_TRUE(platform::DrawPictureAt(ours.Renderer(), *picture, frame, at.x, at.y, params));
          SdlCopy(theirs.Renderer(), keyed, frame, at, c);
          for (int y = 0; y < kCanvasH; ++y)
            for (int x = 0; x < kCanvasW; ++x) ASSERT_EQ(ours.Pixel(x, y), theirs.Pixel(x, y)) << x << "," << y;
          picture->ReleaseTextures(ours.Renderer());
        }
    SDL_FreeSurface(keyed);
  }
}

TEST(SurfaceDraw, SubtractiveAndTheRenderersStateGiveWhatSdlsRendererDraws) {
  // Against DrawPicture on SDL's plain software renderer: Subtractive (its multiplying fallback),
  // a viewport, a clip rectangle, a fill queued before the frame, and a render target texture
  // (which the surface does not hold: the renderer draws it).
  auto picture = ThreeFrames();
  struct Setting {
    const char* name;
    DrawMode mode;
    int alpha;
    std::optional<SDL_Rect> viewport, clip;
    bool target;
  };
  const Setting settings[] = {
      {"subtractive", DrawMode::Subtractive, 255, {}, {}, false},
      {"subtractive, faint", DrawMode::Subtractive, 70, {}, {}, false},
      {"viewport", DrawMode::Normal, 255, SDL_Rect{6, 5, 50, 30}, {}, false},
      {"viewport and clip", DrawMode::Additive, 120, SDL_Rect{6, 5, 50, 30}, SDL_Rect{-3, 8, 30, 14}, false},
      {"clip", DrawMode::Alpha, 100, {}, SDL_Rect{10, 3, 41, 19}, false},
      {"target texture", DrawMode::Normal, 255, {}, {}, true},
  };
  for (const Setting& s : settings)
    for (int frame : {0, 1})
      for (const SDL_Point& at : {SDL_Point{8, 6}, SDL_Point{-5, 30}, SDL_Point{45, -4}}) {
        SCOPED_TRACE(std::string(s.name) + " frame " + std::to_string(frame) + " at " + std::to_string(at.x) + "," +
                     std::to_string(at.y));
        NoiseCanvas ours(true), theirs(false);
        for (NoiseCanvas* canvas : {&ours, &theirs}) {
          SDL_Renderer* r = canvas->Renderer();
          SDL_Texture* target = nullptr;
          if (s.target) {
            target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kCanvasW, kCanvasH);
            ASSERT_NE(target, nullptr);
            SDL_SetRenderTarget(r, target);
            SDL_SetRenderDrawColor(r, 30, 60, 90, 255);
            SDL_RenderClear(r);
          }
          if (s.viewport) SDL_RenderSetViewport(r, &*s.viewport);
          if (s.clip) SDL_RenderSetClipRect(r, &*s.clip);
          SDL_SetRenderDrawColor(r, 200, 10, 10, 255);
          const SDL_Rect band{0, 12, kCanvasW, 6};
          SDL_RenderFillRect(r, &band);
          platform::DrawParams params;
          params.mode = s.mode;
          params.alpha = s.alpha;
          ASSERT_TRUE(platform::DrawPictureAt(r, *picture, frame, at.x, at.y, params));
          if (target) {
            SDL_SetRenderTarget(r, nullptr);
            SDL_RenderSetViewport(r, nullptr);
            SDL_RenderSetClipRect(r, nullptr);
            SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r, target, nullptr, nullptr);
            SDL_DestroyTexture(target);
          }
          picture->ReleaseTextures(r);
        }
        for (int y = 0; y < kCanvasH; ++y)
          for (int x = 0; x < kCanvasW; ++x) ASSERT_EQ(ours.Pixel(x, y), theirs.Pixel(x, y)) << x << "," << y;
      }
}

}  // namespace
