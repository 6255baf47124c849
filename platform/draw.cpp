#include "platform/draw.h"

#include <algorithm>

#include <SDL.h>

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

}  // namespace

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
