// Kind 9, the hopper: keeps to the screen and hops along an arc, Y += a x s x cos(2 pi n / 256)
// with n = round(Age / 16 - 128) mod 256 (Age held at 2048). Landing on the ground starts a new
// hop toward its target ship and, once ShotInterval (1000 ms) has passed and it is on screen,
// fires three straight shots up-left, up and up-right. Gone below screen Y 500.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int32_t kHopMs = 2048;

class TEnemigo9 : public TAirEnemy {
public:
  TEnemigo9(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 9) {
    ShotInterval = 1000;
    CanShoot = false;   // it fires only on landing
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    Age = std::min(Age, kHopMs);
    const long n = ((std::lround(Age / 16.0 - 128) % 256) + 256) % 256;
    X += a * EnemySpeed * Facing;
    Y += a * EnemySpeed * std::cos(2 * kPi * n / 256);
    if (InGround(*this, CentreX(), Y + Height)) {
      Age = 0;
      Facing = Target && Target->CentreX() > CentreX() ? 1 : -1;
      if (ShotTimer > ShotInterval && WithinFiringArea(*this)) {
        ShotTimer = 0;
        FireStraight(*this, CentreX(), Y, {{-1, -1}, {0, -1}, {1, -1}});
      }
    }
    if (ScreenY() > kScreenBottom) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo9(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo9>(context, event);
}

}  // namespace game
