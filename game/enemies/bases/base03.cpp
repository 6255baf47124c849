/*
 * Pop-up turret step. The host opens and closes the turret through TurretStep and calls WhileOpen
 * while it is open. A guest takes destructibility from whether frame 1 is shown and releases darts
 * on FireNow.
 */
#include "game/enemies/bases/pop_up_turret.h"

namespace game {

TBase3::TBase3(EnemyContext& context, const stage::TEvento& event, int kind) : TBase(context, event, kind) {
  AnimSpeed = 0;
  AnimLooped = false;
  Destructible = false;
}

void TBase3::Step(double a) {
  if (Finished()) {
    ShowFrame(2);
    return;
  }
  if (OnHost()) {
    if (TurretStep(*this, OpenMs, a, 0, 1)) WhileOpen();
  } else {
    Destructible = Frame() == 1;
    if (FireNow) {
      FireNow = false;
      ReleaseDart("A");
    }
  }
  TEnemigo::Step(a);
}

TEnemigo* NewBase3(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase3>(context, event);
}

}  // namespace game
