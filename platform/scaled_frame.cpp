/*
 * Reproduces on the CPU what SDL's software renderer would show for a letter-boxed,
 * nearest-neighbour copy of a frame. LetterboxedRect gives the target rectangle, and a ScaledFrame
 * built for it precomputes which frame column and row each target column and row shows.
 * TakeChanges compares each new frame with a kept copy and returns changed rectangles, which Copy
 * then writes into the window surface. A ScaledFrame has to be rebuilt when the frame size or
 * target rectangle changes, since Copy writes nothing for a frame of another size.
 */
#include "platform/scaled_frame.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>

namespace platform {
namespace {

// Target position i of `count` shows source position (inc / 2 + i * inc) >> 16, inc being
// source / count in 16.16 fixed point: the sampling of SDL's scaling blits.
std::vector<int> Samples(int source, int count) {
  std::vector<int> samples(static_cast<size_t>(std::max(count, 0)));
  if (source <= 0 || count <= 0) return samples;
  // inc is source / count in 16.16: for source 4 and count 8 it is 32768 and the samples are
  // 0,0,1,1,2,2,3,3; for source 8 and count 4 they are 1,3,5,7.
  const int64_t inc = (int64_t{source} << 16) / count;
  int64_t position = inc / 2;
  for (int& s : samples) {
    s = std::min(static_cast<int>(position >> 16), source - 1);
    position += inc;
  }
  return samples;
}

// The target positions whose samples lie in [first, first + count): a run, the samples rising.
void SampledRun(const std::vector<int>& samples, int first, int count, int& start, int& length) {
  // Relies on the samples rising: with 0,0,1,1,2,2,3,3 and frame columns 1..2 the run starts at 2
  // with length 4.
  const auto begin = std::lower_bound(samples.begin(), samples.end(), first);
  const auto end = std::lower_bound(begin, samples.end(), first + count);
  start = static_cast<int>(begin - samples.begin());
  length = static_cast<int>(end - begin);
}

const uint32_t* Row(const SDL_Surface& s, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch);
}

uint32_t* Row(SDL_Surface& s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch);
}

}  // namespace

SDL_Rect LetterboxedRect(int outputW, int outputH, int logicalW, int logicalH) {
  if (outputW <= 0 || outputH <= 0 || logicalW <= 0 || logicalH <= 0) return SDL_Rect{0, 0, 0, 0};
  // SDL computes the scale, the viewport and the copy's size in single precision; so does this.
  const float want = static_cast<float>(logicalW) / static_cast<float>(logicalH);
  const float real = static_cast<float>(outputW) / static_cast<float>(outputH);
  float scale;
  SDL_Rect viewport;
  // Aspect ratios within 0.0001 count as equal, and the whole output is used.
  if (SDL_fabs(want - real) < 0.0001) {
    scale = static_cast<float>(outputW) / static_cast<float>(logicalW);
    viewport = {0, 0, outputW, outputH};
  } else if (want > real) {   // bands above and below
    scale = static_cast<float>(outputW) / static_cast<float>(logicalW);
    viewport.x = 0;
    viewport.w = outputW;
    viewport.h = static_cast<int>(SDL_floor(logicalH * scale));
    // For an 800x600 output and a 640x400 logical size: scale 1.25, height 500, y 50, so the
    // result is {0, 50, 800, 500}.
    viewport.y = (outputH - viewport.h) / 2;
  } else {   // bands left and right
    scale = static_cast<float>(outputH) / static_cast<float>(logicalH);
    viewport.y = 0;
    viewport.h = outputH;
    viewport.w = static_cast<int>(SDL_floor(logicalW * scale));
    viewport.x = (outputW - viewport.w) / 2;
  }
  // The copy fills the viewport given back in logical units and scaled again.
  const float w = static_cast<float>(viewport.w) / scale;
  const float h = static_cast<float>(viewport.h) / scale;
  return SDL_Rect{viewport.x, viewport.y, static_cast<int>(w * scale), static_cast<int>(h * scale)};
}

bool ScaledFrame::Supports(uint32_t targetFormat) {
  return targetFormat == SDL_PIXELFORMAT_ARGB8888 || targetFormat == SDL_PIXELFORMAT_RGB888;
}

ScaledFrame::ScaledFrame(int frameW, int frameH, const SDL_Rect& target)
    : frameW_(std::max(frameW, 0)),
      frameH_(std::max(frameH, 0)),
      target_(target),
      columns_(Samples(frameW_, target.w)),
      rows_(Samples(frameH_, target.h)) {}

SDL_Rect ScaledFrame::TargetOf(const SDL_Rect& part) const {
  SDL_Rect out{target_.x, target_.y, 0, 0};
  if (part.w <= 0 || part.h <= 0) return out;
  SampledRun(columns_, part.x, part.w, out.x, out.w);
  SampledRun(rows_, part.y, part.h, out.y, out.h);
  // SampledRun gives positions relative to the target rectangle; they are moved to surface
  // coordinates here.
  out.x += target_.x;
  out.y += target_.y;
  return out;
}

SDL_Rect ScaledFrame::Copy(const SDL_Surface& frame, SDL_Surface& target, const SDL_Rect& part) const {
  SDL_Rect out = TargetOf(part);
  const SDL_Rect bounds{0, 0, target.w, target.h};
  const bool formats = frame.format->format == SDL_PIXELFORMAT_ARGB8888 && Supports(target.format->format);
  // A frame of another format or size, or a part lying wholly outside the target surface, writes
  // nothing; otherwise out is clipped in place to the surface.
  if (!formats || frame.w != frameW_ || frame.h != frameH_ || !SDL_IntersectRect(&out, &bounds, &out))
    return SDL_Rect{0, 0, 0, 0};
  // An XRGB8888 target keeps only the low 24 bits, so its unused top byte is written as 0.
  const uint32_t keep = target.format->format == SDL_PIXELFORMAT_ARGB8888 ? 0xFFFFFFFFu : 0x00FFFFFFu;
  // columns_ is indexed from the target rectangle's left edge, hence the offset.
  const int* columns = columns_.data() + (out.x - target_.x);
  const uint32_t* lastSource = nullptr;
  const uint32_t* lastWritten = nullptr;
  for (int y = out.y; y < out.y + out.h; ++y) {
    const uint32_t* source = Row(frame, rows_[static_cast<size_t>(y - target_.y)]);
    uint32_t* dst = Row(target, y) + out.x;
    // Samples rise, so a repeated source row is always the row handled just before; its written
    // pixels are reused.
    if (source == lastSource) {   // a row shown again below the first: copied whole
      std::memcpy(dst, lastWritten, static_cast<size_t>(out.w) * sizeof(uint32_t));
      continue;
    }
    for (int i = 0; i < out.w; ++i) dst[i] = source[columns[i]] & keep;
    lastSource = source;
    lastWritten = dst;
  }
  return out;
}

std::vector<SDL_Rect> TakeChanges(const SDL_Surface& frame, std::vector<uint32_t>& shown, int bandRows) {
  const int w = frame.w, h = frame.h;
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(uint32_t);
  std::vector<SDL_Rect> changes;
  // Only 32-bit pixels are compared; other formats and empty frames give no changes and leave
  // shown as it is.
  if (w <= 0 || h <= 0 || frame.format->BytesPerPixel != 4) return changes;
  bandRows = std::max(bandRows, 1);
  // A shown buffer of the wrong size, including an empty one on the first call, is zeroed and
  // every row is reported in full, from column 0 to w - 1.
  const bool whole = shown.size() != static_cast<size_t>(w) * static_cast<size_t>(h);
  if (whole) shown.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int band = 0; band < h; band += bandRows) {
    int left = w, right = -1, top = -1, bottom = -1;
    for (int y = band; y < std::min(band + bandRows, h); ++y) {
      const uint32_t* now = Row(frame, y);
      uint32_t* before = shown.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
      if (!whole && std::memcmp(now, before, rowBytes) == 0) continue;
      int first = 0, last = w - 1;
      if (!whole) {
        while (now[first] == before[first]) ++first;
        while (now[last] == before[last]) --last;
      }
      left = std::min(left, first);
      right = std::max(right, last);
      if (top < 0) top = y;
      bottom = y;
      std::memcpy(before + first, now + first, static_cast<size_t>(last - first + 1) * sizeof(uint32_t));
    }
    // One rectangle per band: changes on rows 3 and 10 at columns 5..7 and 20..22 give {5, 3, 18,
    // 8}, with the unchanged rows between them included.
    if (top >= 0) changes.push_back(SDL_Rect{left, top, right - left + 1, bottom - top + 1});
  }
  return changes;
}

}  // namespace platform
