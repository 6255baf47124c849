// Kind 20, the armoured bouncer: keeps to the screen and flies left along a random slope that the
// enemy pass draws (Rand1, Rand2), bouncing off the map and ground bases up and down. Shots cannot
// destroy it; a ship that touches it dies all the same. Gone a width off the left edge.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo20 : public TAirEnemy {
public:
  TEnemigo20(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 20) { Destructible = false; }

  void Spawned(const stage::TEvento& event) override {
    VX = (-event.Rand1 - 60) / 256.0;
    VY = (event.Rand2 + 50) / 128.0;
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    X += a * EnemySpeed * VX;
    Y += a * EnemySpeed * VY;
    const double edge = VY * EnemySpeed > 0 ? Y + Height : Y;   // the leading edge
    if (ObstacleAt(*this, CentreX(), edge)) VY = -VY;
    if (ScreenX() < -Width) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo20(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo20>(context, event);
}

}  // namespace game
