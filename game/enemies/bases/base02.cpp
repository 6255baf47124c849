// Kind 2, the lift platform: indestructible, rises or sinks through the screen (wrapping round
// it) and releases TEnemigo15 darts (variant B) while its gun points sideways (frames 0 and 2).
// A guest takes its Y negated while the host says it is above the screen.
#include <algorithm>

#include "game/enemies/bases/base.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kDartInterval = 200;
constexpr double kDartSpeed = 0.2;

class TBase2 : public TBase {
public:
  TBase2(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 2, true) {
    MakeIndestructible(*this);
    HitExplosion = -1;
    ShotInterval = kDartInterval;
  }

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      Y += a * EnemySpeed;
      WrapThroughScreen(*this);
      SyncA = Y < 0 ? 1 : 0;
      const int frame = Frame();
      if (ShotTimer > ShotInterval && OneIn(ShotChance) && (frame == 0 || frame == 2)) {
        ShotTimer = 0;
        ShotFired = true;
        Dart();
      }
    } else if (FireNow) {
      FireNow = false;
      Dart();
    }
    TEnemigo::Step(a);
  }

private:
  void Dart() {
    const bool fromRight = Frames() > 1 && Frame() >= Frames() / 2;
    const double mx = fromRight ? X + Width - MuzzleX : X + MuzzleX;
    TJugador* ship = PlayerAt(Context(), NearestPlayer(Context(), Y + MuzzleY, mx));
    if (!ship && Context().localPlayer) ship = Context().localPlayer();
    Target = ship;
    LaunchOrder order;
    order.kind = 15;
    order.variant = "B";
    order.capsule = CarriesCapsule;
    order.centreX = mx;
    order.centreY = Y + MuzzleY;
    order.z = Z + 5;
    order.speed = kDartSpeed;
    order.target = ship;
    order.aimed = true;
    ReleaseAirEnemy(Context(), *this, order);
  }
};

}  // namespace

TEnemigo* NewBase2(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase2>(context, event);
}

}  // namespace game
