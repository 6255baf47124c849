// Kind 29, the barnacle: sets off toward a random point ahead (500 ... 1499 px right, any height
// of the screen), keeping to the screen, until it sticks: 100 ms after its launch, on screen,
// touching the map makes it stick there and stay with the stage; touching a ground base makes it
// ride the base up and down. Stuck, it stops animating. No shot; a hit shows a spark. Gone
// outside screen X -2000 ... 1500 or Y -2 x height ... 500.
#include <algorithm>

#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

constexpr int32_t kStickAfterMs = 100;

class TEnemigo29 : public TAirEnemy {
public:
  TEnemigo29(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 29) {
    CanShoot = false;
    HitExplosion = 5;
  }

  void Spawned(const stage::TEvento&) override {
    const Velocity v = AimedVelocity(500 + Random(1000), Random(480) - ScreenY(), EnemySpeed);
    VX = v.vx;
    VY = v.vy;
  }

  bool Move(double a) override {
    if (State == 0) {
      KeepToScreen(*this);
      X += a * VX;
      Y += a * VY;
      if (Age >= kStickAfterMs && WithinFiringArea(*this))
        if (const Obstacle hit = ObstacleAt(*this, CentreX(), CentreY())) Stick(hit.base);
    } else if (base_) {
      const std::vector<TEnemigo*>& bases = *Context().bases;
      // Freed: gone from the list, or its memory taken by a newer base.
      if (std::find(bases.begin(), bases.end(), base_) == bases.end() || base_->Sequence() != baseSequence_)
        base_ = nullptr;
      else Y = base_->Y + offsetY_;
    }
    const double sx = ScreenX(), sy = ScreenY();
    if (sx < -2000 || sx > 1500 || sy < -2.0 * Height || sy > kScreenBottom) {
      Leave();
      return false;
    }
    return true;
  }

private:
  void Stick(TEnemigo* base) {
    State = 1;
    AnimSpeed = 0;
    base_ = base;
    if (!base_) return;
    offsetY_ = Y - base_->Y;
    baseSequence_ = base_->Sequence();
  }

  TEnemigo* base_ = nullptr;   // compared with the live bases only, never followed when freed
  uint64_t baseSequence_ = 0;
  double offsetY_ = 0;
};

}  // namespace

TEnemigo* NewEnemigo29(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo29>(context, event);
}

}  // namespace game
