#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/scaled_frame.h"

using platform::LetterboxedRect;
using platform::ScaledFrame;
using platform::TakeChanges;

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr MakeSurface(int w, int h, uint32_t format) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), &SDL_FreeSurface);
}

uint32_t& At(SDL_Surface& s, int x, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + y * s.pitch)[x];
}

// A frame with a different value in every pixel (so a wrong sample shows), opaque.
SurfacePtr NoiseFrame(int w, int h, uint32_t seed) {
  SurfacePtr frame = MakeSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
  uint32_t state = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      At(*frame, x, y) = 0xFF000000u | (state >> 8);
    }
  return frame;
}

// What SDL's software renderer shows of `frame` on a target of the given size and format with the
// logical size of the frame: black borders, the frame scaled.
SurfacePtr SdlShows(SDL_Surface& frame, int w, int h, uint32_t format) {
  SurfacePtr target = MakeSurface(w, h, format);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
  SDL_RenderSetLogicalSize(renderer, frame.w, frame.h);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, &frame);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  return target;
}

// The number of pixels that differ, and the first of them in `where`.
int Differences(SDL_Surface& a, SDL_Surface& b, std::string& where) {
  int count = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (At(a, x, y) != At(b, x, y) && count++ == 0) where = std::to_string(x) + "," + std::to_string(y);
  return count;
}

struct Size {
  int w, h;
};

// Window sizes: the usual screens, exact multiples, odd ones either side of the frame's aspect,
// and ones smaller than the frame.
const Size kTargets[] = {{1280, 800}, {1920, 1080}, {1366, 768}, {1440, 960}, {720, 480}, {640, 480},
                         {721, 481},  {1000, 1000}, {800, 533},  {333, 777},  {17, 9}};

TEST(ScaledFrame, WholeCopyIsWhatSdlsSoftwareRendererShows) {
  for (const int frameW : {640, 720}) {
    SurfacePtr frame = NoiseFrame(frameW, 480, 7);
    for (const Size& t : kTargets) {
      for (const uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(std::to_string(frameW) + " on " + std::to_string(t.w) + "x" + std::to_string(t.h) + " " +
                     SDL_GetPixelFormatName(format));
        SurfacePtr expected = SdlShows(*frame, t.w, t.h, format);
        SurfacePtr ours = MakeSurface(t.w, t.h, format);
        SDL_FillRect(ours.get(), nullptr, SDL_MapRGB(ours->format, 0, 0, 0));
        const ScaledFrame scaled(frameW, 480, LetterboxedRect(t.w, t.h, frameW, 480));
        const SDL_Rect written = scaled.Copy(*frame, *ours, SDL_Rect{0, 0, frameW, 480});
        EXPECT_TRUE(SDL_RectEquals(&written, &scaled.Target()));
        std::string where;
        EXPECT_EQ(Differences(*expected, *ours, where), 0) << "first at " << where;
      }
    }
  }
}

// A frame shown, then another with some parts changed: the changes found and copied alone give
// the window SDL's whole copy of the new frame.
TEST(ScaledFrame, CopyingOnlyTheChangesGivesTheWholeCopyOfTheNewFrame) {
  struct Case {
    const char* name;
    std::vector<SDL_Rect> changed;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"top-left pixel", {{0, 0, 1, 1}}},
      {"bottom-right pixel", {{719, 479, 1, 1}}},
      {"a line across", {{0, 200, 720, 1}}},
      {"a box over band edges", {{301, 13, 50, 40}}},
      {"two boxes in one band", {{5, 100, 3, 3}, {600, 105, 20, 2}}},
      {"a column", {{359, 0, 1, 480}}},
      {"everything", {{0, 0, 720, 480}}},
  };
  const Size targets[] = {{1280, 800}, {1000, 1000}, {721, 481}, {333, 777}};
  SurfacePtr before = NoiseFrame(720, 480, 1);
  for (const Case& c : cases) {
    SurfacePtr after = MakeSurface(720, 480, SDL_PIXELFORMAT_ARGB8888);
    SDL_BlitSurface(before.get(), nullptr, after.get(), nullptr);
    for (const SDL_Rect& r : c.changed)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) At(*after, x, y) ^= 0x00808080u;
    std::vector<uint32_t> shown;
    TakeChanges(*before, shown);   // the first frame is taken whole
    const std::vector<SDL_Rect> changes = TakeChanges(*after, shown);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(changes.empty(), c.changed.empty());
    for (int y = 0; y < 480; ++y)   // the copy kept is the new frame
      ASSERT_EQ(0, std::memcmp(&shown[static_cast<size_t>(y) * 720], &At(*after, 0, y), 720 * 4)) << "row " << y;
    for (const Size& t : targets) {
      SCOPED_TRACE(std::to_string(t.w) + "x" + std::to_string(t.h));
      SurfacePtr window = SdlShows(*before, t.w, t.h, SDL_PIXELFORMAT_RGB888);
      const ScaledFrame scaled(720, 480, LetterboxedRect(t.w, t.h, 720, 480));
      int written = 0;
      for (const SDL_Rect& r : changes) {
        const SDL_Rect w = scaled.Copy(*after, *window, r);
        written += w.w * w.h;
      }
      SurfacePtr expected = SdlShows(*after, t.w, t.h, SDL_PIXELFORMAT_RGB888);
      std::string where;
      EXPECT_EQ(Differences(*expected, *window, where), 0) << "first at " << where;
      if (c.changed.empty()) {
        EXPECT_EQ(written, 0);
      }
    }
  }
}

TEST(ScaledFrame, ChangesAreBoundedPerBandOfRows) {
  SurfacePtr frame = NoiseFrame(64, 40, 3);
  std::vector<uint32_t> shown;
  const std::vector<SDL_Rect> first = TakeChanges(*frame, shown, 16);
  ASSERT_EQ(first.size(), 3u);   // taken whole: bands of 16, 16 and 8 rows
  EXPECT_TRUE((first[2].x == 0 && first[2].y == 32 && first[2].w == 64 && first[2].h == 8));

  At(*frame, 10, 3) ^= 1;    // band 0
  At(*frame, 20, 14) ^= 1;   // band 0
  At(*frame, 63, 39) ^= 1;   // band 2
  const std::vector<SDL_Rect> changes = TakeChanges(*frame, shown, 16);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE((changes[0].x == 10 && changes[0].y == 3 && changes[0].w == 11 && changes[0].h == 12));
  EXPECT_TRUE((changes[1].x == 63 && changes[1].y == 39 && changes[1].w == 1 && changes[1].h == 1));
  EXPECT_TRUE(TakeChanges(*frame, shown, 16).empty());
}

TEST(ScaledFrame, CopyStaysInsideTheTargetAndRefusesOtherFrames) {
  SurfacePtr frame = NoiseFrame(720, 480, 5);
  SurfacePtr small = MakeSurface(300, 200, SDL_PIXELFORMAT_RGB888);
  // Mapped for a larger window than the surface it is given: only the surface's pixels are written.
  const ScaledFrame scaled(720, 480, LetterboxedRect(1280, 800, 720, 480));
  const SDL_Rect written = scaled.Copy(*frame, *small, SDL_Rect{0, 0, 720, 480});
  EXPECT_TRUE((written.x == 40 && written.y == 0 && written.w == 260 && written.h == 200));
  // Another frame size, another frame format or target format: nothing.
  SurfacePtr narrow = NoiseFrame(640, 480, 5);
  SurfacePtr abgr = MakeSurface(720, 480, SDL_PIXELFORMAT_ABGR8888);
  SurfacePtr big = MakeSurface(1280, 800, SDL_PIXELFORMAT_RGB888);
  SurfacePtr bgr = MakeSurface(1280, 800, SDL_PIXELFORMAT_BGR888);
  const SDL_Rect all{0, 0, 720, 480};
  EXPECT_EQ(scaled.Copy(*narrow, *big, all).w, 0);
  EXPECT_EQ(scaled.Copy(*abgr, *big, all).w, 0);
  EXPECT_EQ(scaled.Copy(*frame, *bgr, all).w, 0);
  EXPECT_FALSE(ScaledFrame::Supports(SDL_PIXELFORMAT_BGR888));
  // A part outside the frame lands nowhere.
  EXPECT_EQ(scaled.TargetOf(SDL_Rect{720, 0, 5, 5}).w, 0);
  EXPECT_EQ(scaled.TargetOf(SDL_Rect{0, 0, 0, 5}).w, 0);
}

}  // namespace
