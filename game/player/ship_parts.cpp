#include "game/player/ship_parts.h"

#include "game/player/jugador.h"
#include "platform/draw.h"
#include "platform/image_list.h"

namespace game {

ShipPart::~ShipPart() {
  if (ship_) ship_->PartGone(this);
}

void TLlama::Render(const platform::DrawContext& context) {
  platform::Picture* picture = GetPicture();
  if (!picture) return;
  SDL_Rect dst = ScreenRect(context);
  dst.w = Width;   // the flame is stretched to the width its ship gives it
  platform::DrawParams params;
  params.mode = Mode;
  params.alpha = Alpha;
  platform::DrawPicture(context.renderer, *picture, CurrentFrame(), dst, params);
}

TOption::TOption(TJugador* ship, platform::Picture* picture, double x, double y) : ShipPart(ship, picture) {
  X = x;
  Y = y;
  AnimLooped = true;
  Trail.push_back({x, y});
}

}  // namespace game
