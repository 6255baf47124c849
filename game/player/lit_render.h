#pragma once
// How the ship's companions, pick-ups and most shots draw: with CanalAlpha 1 the current frame
// adds its light (additive blending at the sprite's alpha); otherwise the sprite draws in its own
// mode. `width` stretches the frame to that width (the flame, the expanding up laser); 0 keeps it.
#include "platform/sprite_engine.h"

namespace game {

void RenderLit(platform::ImageSprite& sprite, const platform::DrawContext& context, bool canalAlpha, int width = 0);

}  // namespace game
