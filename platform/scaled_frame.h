#pragma once
// Putting the logical frame on a software window ourselves: where SDL's software renderer would
// show a frame scaled to its window (letter-boxed to the logical size), which target pixel shows
// which frame pixel (the very samples of SDL's scaling blit), the rectangles in which a frame
// differs from the one shown before, and a copy of just those into the window's pixels.
#include <cstdint>
#include <vector>

#include <SDL_rect.h>

struct SDL_Surface;

namespace platform {

// The rectangle of an outputW x outputH target in which SDL's software renderer, given the logical
// size logicalW x logicalH, draws a whole-frame copy (SDL_RenderCopy with no rectangles).
SDL_Rect LetterboxedRect(int outputW, int outputH, int logicalW, int logicalH);

// A frame of frameW x frameH pixels shown, nearest neighbour, in a rectangle of a target surface.
class ScaledFrame {
 public:
  // Target pixel formats Copy writes: 32-bit ARGB8888 and XRGB8888 (SDL_PIXELFORMAT_RGB888).
  static bool Supports(uint32_t targetFormat);

  ScaledFrame() = default;
  ScaledFrame(int frameW, int frameH, const SDL_Rect& target);
  int FrameWidth() const { return frameW_; }
  int FrameHeight() const { return frameH_; }
  const SDL_Rect& Target() const { return target_; }

  // The part of the target that shows pixels of the frame's rectangle `part` (w or h 0: none).
  SDL_Rect TargetOf(const SDL_Rect& part) const;
  // Writes that part of the target from `frame` (ARGB8888, frameW x frameH), clipped to `target`'s
  // bounds; an XRGB8888 target gets its unused byte 0, as SDL's blit writes it. Returns what it
  // wrote (w or h 0: nothing, also for a frame or target of another size or format).
  SDL_Rect Copy(const SDL_Surface& frame, SDL_Surface& target, const SDL_Rect& part) const;

 private:
  int frameW_ = 0, frameH_ = 0;
  SDL_Rect target_{};
  std::vector<int> columns_;   // the frame column each target column shows
  std::vector<int> rows_;      // the frame row each target row shows
};

// Compares `frame` (32-bit pixels) with `shown`, a copy of the frame shown before (w x h pixels,
// row after row; resized and taken whole when its size differs), and brings `shown` up to date.
// Returns where they differed: for each band of `bandRows` rows with a change, one rectangle from
// the band's first changed pixel column to its last, over the band's changed rows.
std::vector<SDL_Rect> TakeChanges(const SDL_Surface& frame, std::vector<uint32_t>& shown, int bandRows = 16);

}  // namespace platform
