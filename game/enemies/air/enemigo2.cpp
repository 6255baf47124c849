// Kind 2, the seeker fly: keeps to the screen and flies left ever faster (its speed factor grows
// from 1 by a/2048 per step up to 2); with a target it steers toward the target's height, its
// vertical speed changing by a x s / 1024 per step. Gone two widths off the left edge.
#include <algorithm>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"

namespace game {
namespace {

class TEnemigo2 : public TAirEnemy {
public:
  TEnemigo2(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 2) {}

  double Factor = 1;

  bool Move(double a) override {
    KeepToScreen(*this);
    Factor = std::min(2.0, Factor + a / 2048);
    X -= a * EnemySpeed * Factor;
    if (Target) VY += (Target->Y > Y ? 1 : -1) * a * EnemySpeed / 1024;
    Y += a * VY;
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo2(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo2>(context, event);
}

}  // namespace game
