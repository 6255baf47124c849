// Kind 16, the carrier: keeps to the screen and moves left; every cycle it opens its bay (frame
// up every 200 ms), launches a fan of five kind-17 blades centred on its muzzle offset (as for
// every air enemy 0, 0: its top-left corner) 200 ms after it is open,
// closes again and flies on for 2000 ms before the next. It has no animation of its own and no
// shot. Gone two widths off the left edge. KillScore 500, the big explosion.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

constexpr int kFrameMs = 200;
constexpr int kFirstOpenMs = 1000;
constexpr int kNextOpenMs = 2000;   // from the end of a cycle: Age restarts at -1000

class TEnemigo16 : public TAirEnemy {
public:
  TEnemigo16(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 16) {
    CanShoot = false;
    KillScore = 500;
    DeathExplosion = 3;
    AnimSpeed = 0;
    AnimLooped = false;
    State = 1;
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    switch (State) {
      case 1:
        X -= a * EnemySpeed;
        if (Age >= kFirstOpenMs) Next(2);
        break;
      case 2:
        if (Tick(a) && ++AnimPos >= AnimCount - 1) Next(3);
        break;
      case 3:
        if (Tick(a)) {
          LaunchFan();
          Next(4);
        }
        break;
      default:
        if (Tick(a) && --AnimPos <= 0) {
          AnimPos = 0;
          Next(1);
          Age = kFirstOpenMs - kNextOpenMs;
        }
        break;
    }
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }

private:
  void Next(int state) {
    State = state;
    clock_ = 0;
  }
  // True once every 200 ms of the state.
  bool Tick(double a) {
    clock_ += a;
    if (clock_ < kFrameMs) return false;
    clock_ -= kFrameMs;
    return true;
  }
  void LaunchFan() {
    stage::TEvento e;
    e.Valor = EnemyId;
    e.Variante = "A";
    e.Capsula = CarriesCapsule;
    const double jitter = (Random(5) - 2) / 16.0;
    for (double k : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
      TAirEnemy* blade = MakeAirEnemy(Context(), 17, e);
      if (!blade) return;
      blade->X = X + MuzzleX - blade->Width / 2.0;
      blade->Y = Y + MuzzleY - blade->Height / 2.0;
      blade->Z = Z;
      blade->Target = Target;
      blade->VX = -0.125;
      blade->VY = (jitter + k) / 8;
    }
    ShotFired = true;
  }

  double clock_ = 0;
};

}  // namespace

TEnemigo* NewEnemigo16(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo16>(context, event);
}

}  // namespace game
