// Kind 14, the hatchling fighter (released by ground base 1): climbs from its home height (or
// descends when it does not rise) at s until it is level with its target ship and more than
// 50 px from home, then flies level at 2 x s toward the side the ship was on when it appeared:
// levelling off keeps that facing. It stays with the stage and is gone beyond screen X -200 or
// 1140.
//
// A releasing base sets HomeY, Flag (rises) and Facing; a stage event rises when Param1 is 0 and
// faces its target (left without one).
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"

namespace game {
namespace {

class TEnemigo14 : public TAirEnemy {
public:
  TEnemigo14(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 14) { State = 1; }

  void Spawned(const stage::TEvento& event) override {
    HomeY = Y;
    Flag = event.Param1 == 0;
    if (Target) Facing = Target->CentreX() >= CentreX() ? 1 : -1;
  }

  bool Move(double a) override {
    if (State == 1) {
      Y += (Flag ? -1 : 1) * a * EnemySpeed;
      const bool level = !Target || (Flag ? CentreY() <= Target->CentreY() : CentreY() >= Target->CentreY());
      if (level && std::fabs(Y - HomeY) > 50) State = 2;
    } else {
      X += Facing * 2 * a * EnemySpeed;
    }
    const double sx = ScreenX();
    if (sx < -200 || sx > 1140) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo14(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo14>(context, event);
}

}  // namespace game
