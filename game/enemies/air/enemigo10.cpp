// Kind 10, the wall cannon: stays with the stage and, once ShotInterval (100 x Param1 ms, at least
// 100) has passed, fires a type-2 laser with chance 1 in ShotChance per step from its left edge,
// level with its centre. Off the left edge of the screen it does nothing, and it is gone once it
// is a width beyond it. HitScore 100, KillScore 500.
#include <algorithm>

#include "game/enemies/air/air_enemy.h"
#include "game/enemies/enemy_shots.h"

namespace game {
namespace {

constexpr int kLaserSpeed = 50, kLaserStrength = 10;

class TEnemigo10 : public TAirEnemy {
public:
  TEnemigo10(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 10) {
    HitScore = 100;
    KillScore = 500;
    CanShoot = false;   // its laser replaces the random shot
  }

  void Spawned(const stage::TEvento& event) override { ShotInterval = 100 * std::max(event.Param1, 1); }

  bool Move(double a) override {
    (void)a;
    if (ScreenX() < -Width) {
      Leave();
      return false;
    }
    if (ShotChance > 0 && ShotTimer > ShotInterval && Random(ShotChance) == 0) {
      ShotTimer = 0;
      const EnemyContext& ctx = Context();
      auto* laser = ctx.engine->Make<TDisparoEnemigo2>(ctx, ScreenX() > 0, kLaserSpeed, kLaserStrength, 0, 0);
      laser->X = X;
      laser->Y = CentreY() - laser->Height / 2.0;
      laser->SetShooter(this);
      ShotFired = true;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo10(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo10>(context, event);
}

}  // namespace game
