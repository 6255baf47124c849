#include "platform/draw.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <SDL.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/image_list.h"

namespace platform {
namespace {

// dst - src * srcAlpha on the colour channels; the destination's alpha is kept.
SDL_BlendMode SubtractiveBlendMode() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ZERO,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

bool ScalesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// ---- Frames written straight into a surface renderer's surface ----

struct SurfaceTarget {
  SDL_Renderer* renderer;
  SDL_Surface* surface;
  bool exactSubtractive;
};

// The renderers CreateSurfaceRenderer made (drawing happens on one thread).
std::vector<SurfaceTarget>& SurfaceTargets() {
  static std::vector<SurfaceTarget> targets;
  return targets;
}

// Where a frame drawn on a surface renderer lands: the surface, the part of it the renderer may
// draw on now (its viewport and clip rectangle) and the viewport's origin.
struct DirectTarget {
  SDL_Surface* surface;
  SDL_Rect clip;
  int originX, originY;
  bool exactSubtractive;
};

std::optional<DirectTarget> FindDirectTarget(SDL_Renderer* renderer) {
  for (const SurfaceTarget& t : SurfaceTargets()) {
    if (t.renderer != renderer) continue;
    float sx = 1, sy = 1;
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    if (SDL_GetRenderTarget(renderer) || sx != 1 || sy != 1 || logicalW || logicalH) return std::nullopt;
    SDL_Rect view;
    SDL_RenderGetViewport(renderer, &view);
    SDL_Rect clip = view;
    if (SDL_RenderIsClipEnabled(renderer)) {
      SDL_Rect c;
      SDL_RenderGetClipRect(renderer, &c);
      c.x += view.x;
      c.y += view.y;
      if (!SDL_IntersectRect(&view, &c, &clip)) clip = SDL_Rect{0, 0, 0, 0};
    }
    const SDL_Rect whole{0, 0, t.surface->w, t.surface->h};
    if (!SDL_IntersectRect(&clip, &whole, &clip)) clip = SDL_Rect{0, 0, 0, 0};
    return DirectTarget{t.surface, clip, view.x, view.y, t.exactSubtractive};
  }
  return std::nullopt;
}

uint32_t* PixelRow(SDL_Surface* surface, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
}

// x / 255, rounded down as SDL's blitters do, for x < 65535.
constexpr uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

constexpr uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// Calls mix(to, from, count) on the stretches of the frame at `src` drawn at (x, y) of the target
// (surface pixels), clipped to the target's clip rectangle: each run of opaque pixels when
// `byRuns`, else each row from its first opaque pixel to its last (transparent ones among them).
template <typename Mix>
void ForEachStretch(const DirectTarget& target, SDL_Surface* pixels, const SDL_Rect& src, int x, int y,
                    const Picture::OpaqueRuns& runs, bool byRuns, Mix mix) {
  const SDL_Rect& c = target.clip;
  const int rowEnd = std::min(src.h, c.y + c.h - y);
  const int left = c.x - x, right = c.x + c.w - x;   // the clip in frame columns
  auto stretch = [&](uint32_t* to, const uint32_t* from, int start, int end) {
    const int a = std::max(start, left), b = std::min(end, right);
    if (a < b) mix(to + x + a, from + a, b - a);
  };
  for (int row = std::max(0, c.y - y); row < rowEnd; ++row) {
    const uint32_t first = runs.rowStart[row], last = runs.rowStart[row + 1];
    if (first == last) continue;
    const uint32_t* from = PixelRow(pixels, src.y + row) + src.x;
    uint32_t* to = PixelRow(target.surface, y + row);
    if (byRuns) {
      for (uint32_t i = first; i < last; ++i) stretch(to, from, runs.runs[i].x, runs.runs[i].x + runs.runs[i].length);
    } else {
      stretch(to, from, runs.runs[first].x, runs.runs[last - 1].x + runs.runs[last - 1].length);
    }
  }
}

// Copies the opaque pixels of `from` (alpha 255; the others have alpha 0) over `to`.
void CopyOpaque(uint32_t* to, const uint32_t* from, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i opaque = _mm_srai_epi32(s, 31);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, d)));
  }
#endif
  for (; i < n; ++i)
    if (from[i] >> 31) to[i] = from[i];
}

#if defined(__SSE2__)
// c * factor / 255 rounded down in each 16-bit lane (products up to 65025): (x + 1 + (x >> 8)) >> 8.
__m128i ScaledLanes(__m128i c, __m128i factor) {
  const __m128i x = _mm_mullo_epi16(c, factor);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

// Adds the opaque pixels of `from` (alpha 255; the others have alpha 0) scaled by alpha / 255 to
// `to`, as SDL's additive blend without colour modulation; the target's alpha is kept.
void AddOpaque(uint32_t* to, const uint32_t* from, int n, uint32_t alpha) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
  auto scaled = [&](__m128i c) { return ScaledLanes(c, factor); };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i light = _mm_packus_epi16(scaled(_mm_unpacklo_epi8(s, zero)), scaled(_mm_unpackhi_epi8(s, zero)));
    const __m128i add = _mm_and_si128(_mm_and_si128(light, colours), _mm_srai_epi32(s, 31));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_adds_epu8(d, add));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t s = from[i], d = to[i];
    if (!(s >> 31)) continue;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
      out |= std::min(255u, Div255(Channel(s, shift) * alpha) + Channel(d, shift)) << shift;
    to[i] = out;
  }
}

// Blends the opaque pixels of `from` (alpha 255; the others have alpha 0) over `to` at opacity
// alpha (below 255), as SDL's blend with alpha modulation and no colour modulation. Each channel,
// the alpha one too, becomes s * alpha / 255 + d * (255 - alpha) / 255.
void BlendOpaque(uint32_t* to, const uint32_t* from, int n, uint32_t alpha) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ours = _mm_set1_epi16(static_cast<short>(alpha)), theirs = _mm_set1_epi16(static_cast<short>(255 - alpha));
  auto mixed = [&](__m128i s, __m128i d) { return _mm_add_epi16(ScaledLanes(s, ours), ScaledLanes(d, theirs)); };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i out = _mm_packus_epi16(mixed(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         mixed(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i opaque = _mm_srai_epi32(s, 31);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(_mm_and_si128(opaque, out), _mm_andnot_si128(opaque, d)));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t s = from[i], d = to[i];
    if (!(s >> 31)) continue;
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8)
      out |= (Div255(Channel(s, shift) * alpha) + Div255(Channel(d, shift) * (255 - alpha))) << shift;
    to[i] = out;
  }
}

// Draws a frame whose pixels are each wholly opaque or wholly transparent as SDL's software
// renderer draws it (its transparent pixels leave the target unchanged in every mode): the same
// integer arithmetic as SDL's blitters for a source pixel of alpha 255, with the alpha and colour
// modulation DrawPicture gives the texture. Subtractive is the multiplying fallback (DrawPicture's
// negative texture). Runs of opaque pixels are visited one by one when there are few of them,
// else whole stretches of rows are, testing each pixel (faster for striped or dithered frames).
void DrawRuns(const DirectTarget& target, Picture& picture, const SDL_Rect& src, int x, int y,
              const Picture::OpaqueRuns& runs, DrawMode mode, uint32_t alpha, const DrawParams& params) {
  SDL_Surface* pixels = picture.KeyedPixels();
  const bool byRuns = runs.fewRuns;
  auto each = [&](auto mix) {
    ForEachStretch(target, pixels, src, x, y, runs, byRuns, [&](uint32_t* to, const uint32_t* from, int n) {
      for (int i = 0; i < n; ++i)
        if (from[i] >> 31) to[i] = mix(from[i], to[i]);
    });
  };
  const uint32_t mr = params.red, mg = params.green, mb = params.blue;
  const uint32_t keep = 255 - alpha;
  switch (mode) {
    case DrawMode::Normal:
    case DrawMode::Alpha:
      if (alpha == 255 && (mr & mg & mb) == 0xFFu && byRuns) {
        ForEachStretch(target, pixels, src, x, y, runs, true, [](uint32_t* to, const uint32_t* from, int n) {
          std::memcpy(to, from, static_cast<size_t>(n) * 4);
        });
      } else if (alpha == 255 && (mr & mg & mb) == 0xFFu) {
        ForEachStretch(target, pixels, src, x, y, runs, false, CopyOpaque);
      } else if ((mr & mg & mb) == 0xFFu) {
        ForEachStretch(target, pixels, src, x, y, runs, byRuns,
                       [alpha](uint32_t* to, const uint32_t* from, int n) { BlendOpaque(to, from, n, alpha); });
      } else {
        each([=](uint32_t s, uint32_t d) {
          const uint32_t r = Div255(Div255(Channel(s, 16) * mr) * alpha) + Div255(keep * Channel(d, 16));
          const uint32_t g = Div255(Div255(Channel(s, 8) * mg) * alpha) + Div255(keep * Channel(d, 8));
          const uint32_t b = Div255(Div255(Channel(s, 0) * mb) * alpha) + Div255(keep * Channel(d, 0));
          return (alpha + Div255(keep * Channel(d, 24))) << 24 | r << 16 | g << 8 | b;
        });
      }
      break;
    case DrawMode::Additive:
      if ((mr & mg & mb) == 0xFFu) {
        ForEachStretch(target, pixels, src, x, y, runs, byRuns,
                       [alpha](uint32_t* to, const uint32_t* from, int n) { AddOpaque(to, from, n, alpha); });
        break;
      }
      each([=](uint32_t s, uint32_t d) {
        const uint32_t r = std::min(255u, Div255(Div255(Channel(s, 16) * mr) * alpha) + Channel(d, 16));
        const uint32_t g = std::min(255u, Div255(Div255(Channel(s, 8) * mg) * alpha) + Channel(d, 8));
        const uint32_t b = std::min(255u, Div255(Div255(Channel(s, 0) * mb) * alpha) + Channel(d, 0));
        return (d & 0xFF000000u) | r << 16 | g << 8 | b;
      });
      break;
    case DrawMode::Subtractive:
      // dst * (negative * alpha + 255 - alpha) / 255, the negative of an opaque pixel being 255 - colour.
      each([=](uint32_t s, uint32_t d) {
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
          const uint32_t dc = Channel(d, shift);
          out |= Div255(Div255((255 - Channel(s, shift)) * alpha) * dc + dc * keep) << shift;
        }
        return out;
      });
      break;
  }
}

}  // namespace

SDL_Renderer* CreateSurfaceRenderer(SDL_Surface* surface) {
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface))
    SurfaceTargets().push_back(SurfaceTarget{renderer, surface, SupportsExactSubtractive(renderer)});
  return renderer;
}

void DestroySurfaceRenderer(SDL_Renderer* renderer) {
  std::erase_if(SurfaceTargets(), [renderer](const SurfaceTarget& t) { return t.renderer == renderer; });
  if (renderer) SDL_DestroyRenderer(renderer);
}

void ClearTarget(SDL_Renderer* renderer, uint32_t rgb) {
  if (!renderer) return;
  SDL_SetRenderDrawColor(renderer, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
  const std::optional<DirectTarget> target = FindDirectTarget(renderer);
  if (!target) {
    SDL_RenderClear(renderer);
    return;
  }
  SDL_RenderFlush(renderer);
  for (int y = 0; y < target->surface->h; ++y)
    std::fill_n(PixelRow(target->surface, y), target->surface->w, 0xFF000000u | (rgb & 0xFFFFFFu));
}

bool SupportsExactSubtractive(SDL_Renderer* renderer) {
  if (!renderer) return false;
  SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (!probe) return false;
  const bool supported = SDL_SetTextureBlendMode(probe, SubtractiveBlendMode()) == 0;
  SDL_DestroyTexture(probe);
  return supported;
}

bool DrawPicture(SDL_Renderer* renderer, Picture& picture, int frame, const SDL_Rect& dst,
                 const DrawParams& params) {
  if (!renderer || dst.w <= 0 || dst.h <= 0) return false;
  const Uint8 alpha =
      params.mode == DrawMode::Normal ? 255 : static_cast<Uint8>(std::clamp(params.alpha, 0, 255));
  if (alpha == 0) return false;

  if (params.angle == 0 && dst.w == picture.FrameWidth() && dst.h == picture.FrameHeight()) {
    if (const std::optional<DirectTarget> target = FindDirectTarget(renderer);
        target && (params.mode != DrawMode::Subtractive || !target->exactSubtractive)) {
      if (const Picture::OpaqueRuns* runs = picture.FrameRuns(frame)) {
        SDL_RenderFlush(renderer);   // what the renderer holds queued goes under this frame
        DrawRuns(*target, picture, picture.FrameRect(frame), dst.x + target->originX, dst.y + target->originY, *runs,
                 params.mode, alpha, params);
        return true;
      }
    }
  }

  SDL_Texture* texture = picture.Texture(renderer);
  if (!texture) return false;
  Uint8 red = params.red, green = params.green, blue = params.blue;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  switch (params.mode) {
    case DrawMode::Normal:
    case DrawMode::Alpha:
      break;
    case DrawMode::Additive:
      blend = SDL_BLENDMODE_ADD;
      break;
    case DrawMode::Subtractive:
      blend = SubtractiveBlendMode();
      if (SDL_SetTextureBlendMode(texture, blend) != 0) {
        // No subtracting blend on this renderer: multiply the destination by the picture's
        // negative. With MUL, dst * (neg * a + 1 - a) = dst * (1 - a * colour * pixelAlpha).
        texture = picture.NegativeTexture(renderer);
        if (!texture) return false;
        blend = SDL_BLENDMODE_MUL;
        red = green = blue = alpha;
      }
      break;
  }
  // An opaque frame at full strength blends to itself: a plain copy gives the same pixels, faster.
  if (blend == SDL_BLENDMODE_BLEND && alpha == 255 && params.angle == 0 && picture.FrameOpaque(frame))
    blend = SDL_BLENDMODE_NONE;

  SDL_Rect src = picture.FrameRect(frame);
  if (params.angle == 0 && (src.w != dst.w || src.h != dst.h) && texture == picture.Texture(renderer) &&
      ScalesInSoftware(renderer)) {
    // The software renderer would scale the frame again on every draw: its scaled copy is kept.
    if (SDL_Texture* scaled = picture.ScaledFrameTexture(renderer, frame, dst.w, dst.h)) {
      texture = scaled;
      src = SDL_Rect{0, 0, dst.w, dst.h};
    }
  }
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureAlphaMod(texture, alpha);
  SDL_SetTextureColorMod(texture, red, green, blue);
  if (params.angle == 0 && src.w == dst.w && src.h == dst.h &&
      (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD) && texture == picture.Texture(renderer) &&
      !picture.SparseParts(frame).empty() && ScalesInSoftware(renderer)) {
    // Wholly transparent pixels leave the target as it is in both modes: the software renderer
    // copies only the parts that hold something, instead of blending every pixel of the frame.
    SDL_Rect view;
    SDL_RenderGetViewport(renderer, &view);
    for (const SDL_Rect& part : picture.SparseParts(frame)) {
      const SDL_Rect to{dst.x + part.x, dst.y + part.y, part.w, part.h};
      if (to.x >= view.w || to.y >= view.h || to.x + to.w <= 0 || to.y + to.h <= 0) continue;
      const SDL_Rect from{src.x + part.x, src.y + part.y, part.w, part.h};
      if (SDL_RenderCopy(renderer, texture, &from, &to) != 0) return false;
    }
    return true;
  }
  if (params.angle != 0) {
    return SDL_RenderCopyEx(renderer, texture, &src, &dst, params.angle * 360.0 / 256.0, nullptr,
                            SDL_FLIP_NONE) == 0;
  }
  return SDL_RenderCopy(renderer, texture, &src, &dst) == 0;
}

bool DrawPictureAt(SDL_Renderer* renderer, Picture& picture, int frame, int x, int y,
                   const DrawParams& params) {
  const SDL_Rect dst{x, y, picture.FrameWidth(), picture.FrameHeight()};
  return DrawPicture(renderer, picture, frame, dst, params);
}

}  // namespace platform
