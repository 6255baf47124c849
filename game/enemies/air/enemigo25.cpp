// Kind 25, the pop-up gunner: stays with the stage and hides for Param1 x 100 ms (shots cannot
// hurt it then), pops 50 px out of its home height (up for "A", "B", down for "C", "D"), fires six
// straight shots around it when on screen, goes on to the edge of the screen (Y 20, or 460 - its
// height) and back home, and starts over. No random shot. Gone 200 px off the left edge.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

constexpr double kPopOut = 50;

class TEnemigo25 : public TAirEnemy {
public:
  TEnemigo25(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 25) {
    CanShoot = false;
    const char v = VarianteLetter();
    Facing = v == 'A' || v == 'B' ? -1 : 1;   // the way it pops: -1 up
    canBeHurt_ = Destructible;
    State = 1;
  }

  void Spawned(const stage::TEvento&) override {
    HomeY = Y;
    Hide();
  }

  bool Move(double a) override {
    const double step = a * EnemySpeed;
    switch (State) {
      case 1:
        if (Age >= 100 * Param1) {
          State = 2;
          Destructible = canBeHurt_;
        }
        break;
      case 2:
        Y += Facing * step;
        if (std::fabs(Y - HomeY) >= kPopOut) State = 3;
        break;
      case 3:
        if (WithinFiringArea(*this))
          FireStraight(*this, CentreX(), CentreY(),
                       {{0.8, -0.8}, {1, 0}, {0.8, 0.8}, {-0.8, 0.8}, {-1, 0}, {-0.8, -0.8}});
        State = 4;
        break;
      case 4: {
        Y += Facing * step;
        const double sy = ScreenY();
        if (Facing < 0 ? sy <= 20 : sy >= 460 - Height) State = 5;
        break;
      }
      default:
        Y -= Facing * step;
        if (Facing < 0 ? Y >= HomeY : Y <= HomeY) {
          Y = HomeY;
          Hide();
        }
        break;
    }
    if (ScreenX() < -200) {
      Leave();
      return false;
    }
    return true;
  }

private:
  void Hide() {
    State = 1;
    Age = 0;
    Destructible = false;
  }

  bool canBeHurt_ = true;
};

}  // namespace

TEnemigo* NewEnemigo25(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo25>(context, event);
}

}  // namespace game
