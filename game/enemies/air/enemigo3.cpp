// Kind 3, the formation scout: keeps to the screen and zigzags: left to screen X 320, then right
// and up (when it came in below the middle) or down to X 530, left to 280, right and on
// vertically to 420, then left until it is gone. A vertical leg also ends near the top or
// bottom (screen Y 10, 440). The last of its group (Grupo) to be destroyed leaves a capsule.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo3 : public TAirEnemy {
public:
  TEnemigo3(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 3) {
    AnimPos = Random(AnimCount);
  }

  void Spawned(const stage::TEvento& event) override { Group = event.Grupo; }
  void Die() override {
    GroupBonus(*this);
    TEnemigo::Die();
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    const double step = a * EnemySpeed;
    const double sx = ScreenX(), sy = ScreenY();
    switch (State) {
      case 0:
        X -= step;
        if (sx < 320) {
          Flag = sy > 240;   // came in low: goes up
          State = 1;
        }
        break;
      case 1:
      case 3:
        X += step;
        Y += Flag ? -step : step;
        if (sx > (State == 1 ? 530 : 420) || sy < 10 || sy > 440) ++State;
        break;
      case 2:
        X -= step;
        if (sx < 280) State = 3;
        break;
      default:
        X -= step;
        break;
    }
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo3(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo3>(context, event);
}

}  // namespace game
