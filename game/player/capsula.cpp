/*
 * Builds and moves the capsule. Creation places it centred on a point, and only while a stage is
 * played. Each step first lets PickupDrifts move it, then tests each ship in the frame's players
 * for a touch. The first ship that touches it ends the capsule, and only a local ship gets the
 * pick-up effect.
 */
#include "game/player/capsula.h"

#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/player/pickups.h"
#include "game/player/power_bar.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "platform/image_list.h"

namespace game {

TCapsula::TCapsula(const EnemyContext& context)
    : ImageSprite(context.images ? context.images->Find("Capsula") : nullptr), ctx_(context) {
  Z = kCapsuleDepth;
  AnimLooped = true;
  AnimSpeed = kCapsuleAnimSpeed;
  // With the alpha-channel setting at 1 the capsule draws additively; with any other value, or no
  // config at all, it draws normally.
  const bool canalAlpha = context.config && context.config->Pantalla.CanalAlpha == 1;
  Mode = canalAlpha ? platform::DrawMode::Additive : platform::DrawMode::Normal;
}

TCapsula* TCapsula::Create(const EnemyContext& context, double centreX, double centreY) {
  if (!context.frame || context.frame->GameState != 6) return nullptr;
  TCapsula* capsule = context.engine->Make<TCapsula>(context);
  // The sprite's size is subtracted so that the given centre becomes its top-left corner.
  capsule->X = centreX - capsule->Width / 2.0;
  capsule->Y = centreY - capsule->Height / 2.0;
  return capsule;
}

void TCapsula::Step(double moveCount) {
  if (!PickupDrifts(*this, *ctx_.engine, moveCount)) return;
  for (PlayerState* entry : ctx_.frame->Players) {
    TJugador* ship = Ship(entry);
    if (!CollidesWith(*ship, *this, 0, 0, 0, 0)) continue;
    Dead();
    if (ship->IsLocal) TakeCapsule(*ship);
    return;
  }
}

}  // namespace game
