// Kind 23, the mine drifter: stays with the stage and lunges at its target ship now and then
// (with chance 1 in 3 per step when at rest): a burst of 200 ... 1499 ms toward the ship, give or
// take a little, speeding up for half of it and slowing down for the rest. Without a target it
// waits. Gone two widths off the left edge. KillScore 200.
//
// Ground base 13 releases it already moving (VX, VY, Drift.StartSlowing).
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"

namespace game {
namespace {

class TEnemigo23 : public TAirEnemy {
public:
  TEnemigo23(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 23) { KillScore = 200; }

  bool Move(double a) override {
    if (!Drift.active && Target && Random(3) == 0) {
      const double span = 200 + Random(1300);
      VX = (std::lround((Target->X - X) / 64) + Random(7) - 3) / span;
      VY = (std::lround((Target->Y - Y) / 64) + Random(7) - 3) / span;
      Drift.Start(span);
    }
    if (Drift.active) {
      Drift.Step(a, VX, VY);
      X += a * VX;
      Y += a * VY;
    }
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo23(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo23>(context, event);
}

}  // namespace game
