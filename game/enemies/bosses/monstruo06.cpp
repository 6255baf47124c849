// Boss kind 6, the gate fortress: does not move; closed and harmless for its first 10 s, it then
// opens (three explosions at emitters 1-3) and, every 8 x ShotChance ms, fires emitters 7-10 and
// releases a TEnemigo15 dart from each of its emitter points 1-6. Destroyed, it dies at once.
#include "game/enemies/bosses/monstruo.h"
#include "game/enemies/explosion.h"

namespace game {
namespace {

class TMonstruo6 : public TMonstruo {
public:
  TMonstruo6(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 6) {
    AnimLooped = false;
    AnimSpeed = 0;
    AnimPos = 0;
  }

  bool Opened = false;

  bool DiesAtOnce() const override { return true; }

  void KindStep(double a) override {
    (void)a;
    if (OnHost()) {
      if (Age <= kBossInvulnerableMs) {
        AnimPos = 0;
        return;
      }
      if (!Opened) Open();
      if (FireNow || ShotTimer > 8 * ShotChance) Fire(!FireNow);
    } else if (FireNow) {
      Fire(false);
    }
  }

private:
  void Open() {
    Opened = true;
    for (int i = 0; i < 3; ++i)
      TExplosion::Create(Context(), 4, X + Emitters[i].X, Y + Emitters[i].Y);
    const int frames = AnimCount;
    AnimStart = 1;
    AnimPos = 0;
    AnimCount = frames - 1;
    AnimSpeed = Info.AnimSpeed;
    AnimLooped = AnimCount > 1;
    Trace("boss_open", {{"id", EnemyId}});
  }

  void Fire(bool own) {
    const double sx = ScreenX(), sy = ScreenY();
    if (sx < 0 || sx > kOnScreenWidth || sy < 0 || sy > kOnScreenHeight) {
      FireNow = false;
      ShotTimer = 0;
      return;
    }
    FireNow = false;
    ShotTimer = 0;
    if (own) ShotFired = true;
    for (int i = 7; i <= 10; ++i) FireEmitter(i, false);
    for (int slot = 1; slot <= 6; ++slot) {
      if (!Emitters[slot - 1].Enabled) continue;
      LaunchOrder order;
      order.kind = 15;
      order.centreX = X + Emitters[slot - 1].X;
      order.centreY = Y + Emitters[slot - 1].Y;
      order.z = Z;
      order.speed = 3 * EnemySpeed;
      order.target = Target;
      order.moving = true;
      order.vx = -order.speed;
      const int k = (slot - 1) % 3;
      const double f = k == 0 ? 20 - Random(20) : k == 1 ? Random(20) - 20 : Random(15) - 7;
      order.vy = order.speed * f / 16;
      ReleaseAirEnemy(Context(), *this, order);
    }
  }
};

}  // namespace

TEnemigo* NewMonstruo6(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo6>(context, event);
}

}  // namespace game
