/*
 * Draws a sprite by its plain render, or additively or stretched through the picture drawer.
 */
#include "game/player/lit_render.h"

#include "platform/draw.h"

namespace game {

void RenderLit(platform::ImageSprite& sprite, const platform::DrawContext& context, bool canalAlpha, int width) {
  platform::Picture* picture = sprite.GetPicture();
  if (!picture) return;
  if (!canalAlpha && width <= 0) {
    // Qualified, so a Render override that calls RenderLit does not recurse.
    sprite.platform::ImageSprite::Render(context);
    return;
  }
  SDL_Rect dst = sprite.ScreenRect(context);
  // Only the width stretches; the height stays.
  if (width > 0) dst.w = width;
  platform::DrawParams params;
  params.mode = canalAlpha ? platform::DrawMode::Additive : sprite.Mode;
  params.alpha = sprite.Alpha;
  params.angle = sprite.Angle;
  platform::DrawPicture(context.renderer, *picture, sprite.CurrentFrame(), dst, params);
}

}  // namespace game
