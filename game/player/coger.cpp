/*
 * Implements the flashes shown when a power-up is taken. The base class loads the named picture
 * from the ship's context. Each step it re-places itself on its ship through the subclass's Place,
 * then animates. It dies once the animation has run out or wrapped, or once the ship is no longer
 * among the frame's players. TCogerArma also plays its sound and clears the bar when it is
 * created.
 */
#include "game/player/coger.h"

#include <algorithm>
#include <cmath>

#include "game/player/jugador.h"
#include "game/player/lit_render.h"
#include "game/player/ship_context.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "platform/image_list.h"

namespace game {

TCogerFlash::TCogerFlash(TJugador& ship, const char* picture, double animSpeed, int alpha)
    : ImageSprite(ship.Context().Images().Find(picture)), Ship(&ship), context_(ship.Context()) {
  AnimLooped = true;
  AnimSpeed = animSpeed;
  Alpha = alpha;
  Mode = platform::DrawMode::Alpha;
  Z = 100;
}

void TCogerFlash::Step(double a) {
  const double pos = std::lround(AnimPos);
  const auto& players = context_.Frame().Players;
  const bool shipThere = std::find(players.begin(), players.end(), Ship) != players.end();
  // A rounded frame below last step's value means the looped animation has wrapped, so only one
  // cycle ever shows. A missing ship ends the flash before Place could touch it.
  if (!shipThere || pos >= AnimCount || pos < PreviousPos) {
    Dead();
    return;
  }
  PreviousPos = pos;
  Place(*Ship);
  Animate(a);
}

void TCogerFlash::Render(const platform::DrawContext& context) {
  RenderLit(*this, context, context_.config->Pantalla.CanalAlpha == 1);
}

TCogerArma::TCogerArma(TJugador& ship) : TCogerFlash(ship, "CogerArma", 0.01220703125, 150) {
  ship.Context().PlaySound("CogerArma");
  ship.BarCursor = 0;
  ship.BarText.clear();
  Place(ship);
}

void TCogerArma::Place(const TJugador& ship) {
  X = ship.CentreX() - Width / 2.0;
  Y = ship.CentreY() - Height / 2.0;
}

TCogerSpeed::TCogerSpeed(TJugador& ship) : TCogerFlash(ship, "CogerSpeed", 0.0078125, 200) { Place(ship); }

void TCogerSpeed::Place(const TJugador& ship) {
  X = ship.X - Width;
  Y = ship.CentreY() - Height / 2.0;
}

}  // namespace game
