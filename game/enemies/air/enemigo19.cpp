// Kind 19, the jet fighter: keeps to the screen and flies left; past screen X 580 it steers
// toward its target's height, slowly and level when near (under 50 px: s/4), banked 15 at s/2
// (50-99 px) and 30 at s (100-500 px). Gone two widths off the left edge.
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"

namespace game {
namespace {

class TEnemigo19 : public TAirEnemy {
public:
  TEnemigo19(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 19) {}

  bool Move(double a) override {
    KeepToScreen(*this);
    X -= a * EnemySpeed;
    if (ScreenX() < 580 && Target) {
      const double gap = Target->Y - Y;
      const double d = std::fabs(gap);
      const int down = gap > 0 ? 1 : -1;
      double factor = 0;
      Angle = 0;
      if (d < 50) {
        factor = 0.25;
      } else if (d < 100) {
        factor = 0.5;
        Angle = -15 * down;
      } else if (d <= 500) {
        factor = 1;
        Angle = -30 * down;
      }
      Y += down * factor * a * EnemySpeed;
    }
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo19(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo19>(context, event);
}

}  // namespace game
