/*
 * Holds the drift rule that pick-ups share, the clearing of the players' sprites, and the loose
 * option. A loose option is made only while a stage is played and drifts like any pick-up. The
 * first ship in Players that is not destroyed and touches it kills it, and only this machine's
 * ship turns it into an option.
 */
#include "game/player/pickups.h"

#include "game/player/coger.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/player/lit_render.h"
#include "game/player/ship_context.h"
#include "game/player/shots/disparo.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "platform/image_list.h"

namespace game {

bool PickupDrifts(platform::Sprite& pickup, const platform::SpriteEngine& engine, double a) {
  pickup.Animate(a);
  // The band test is in screen terms, because Y is a world position.
  const double screenY = pickup.Y + engine.WorldY;
  if (screenY < kPlayBandTop) pickup.Y += a * kPickupDrift;
  if (screenY > kPlayBandBottom) pickup.Y -= a * kPickupDrift;
  // Gone once it is two widths off the left; the sprite is dead, so the caller must stop stepping
  // it.
  if (pickup.X + engine.WorldX < -2.0 * pickup.Width) {
    pickup.Dead();
    return false;
  }
  return true;
}

void ClearPlayerSprites(platform::SpriteEngine& engine) {
  for (const auto& sprite : engine.Sprites()) {
    platform::Sprite* s = sprite.get();
    if (auto* shot = dynamic_cast<TDisparo*>(s)) shot->EndQuietly();
    if (dynamic_cast<TDisparo*>(s) || dynamic_cast<TOptionSuelto*>(s) || dynamic_cast<TCogerFlash*>(s)) {
      s->Visible = false;
      s->Dead();
    }
  }
}

TOptionSuelto* TOptionSuelto::Leave(ShipContext& context, double x, double y) {
  if (context.Frame().GameState != 6) return nullptr;
  auto* loose = context.Engine().Make<TOptionSuelto>(context);
  loose->X = x;
  loose->Y = y;
  return loose;
}

TOptionSuelto::TOptionSuelto(ShipContext& context)
    : ImageSprite(context.Images().Find("OptionSuelto")), context_(context) {
  Z = 13;
  AnimLooped = true;
  AnimSpeed = 0.006103515625;
}

void TOptionSuelto::Step(double a) {
  if (!PickupDrifts(*this, context_.Engine(), a)) return;
  for (PlayerState* entry : context_.Frame().Players) {
    TJugador* ship = Ship(entry);
    // A destroyed ship (LifeTimer > 0) passes through it; a protected ship (negative LifeTimer)
    // still takes it.
    if (ship->LifeTimer > 0 || !CollidesWith(*ship, *this, 0, 0, 0, 0)) continue;
    Dead();
    // A remote ship, or a local ship already at MaxOptionsTotal, only removes it.
    if (ship->IsLocal && ship->OptionCount < context_.config->Trucos.MaxOptionsTotal) {
      ship->AddOption();
      context_.PlaySound("CogerArma");
    }
    return;
  }
}

void TOptionSuelto::Render(const platform::DrawContext& context) {
  RenderLit(*this, context, context_.config->Pantalla.CanalAlpha == 1);
}

}  // namespace game
