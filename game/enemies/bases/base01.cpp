// Kind 1, the hatch: closed for Param1 x 10 ms, opens one frame every 200 ms, releases six
// TEnemigo14 hatchlings Param2 x 100 ms apart (they dive instead of climbing for variants B and
// D), closes one frame every 200 ms and starts again.
#include "game/enemies/bases/base.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kFrameMs = 200;
constexpr int kReleases = 6;

class TBase1 : public TBase {
public:
  TBase1(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 1) {
    AnimSpeed = 0;   // the frames follow the state
    AnimLooped = false;
  }

  int State = 1;
  int Released = 0;

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      Decide();
    } else if (FireNow) {
      FireNow = false;
      ReleaseHatchling();
    }
    TEnemigo::Step(a);
  }

private:
  void Decide() {
    switch (State) {
      case 1:
        if (Age >= Param1 * 10) {
          Age = 0;
          State = 2;
        }
        break;
      case 2:
        if (Age >= kFrameMs) {
          Age = 0;
          if (Frame() < Frames() - 1) ShowFrame(Frame() + 1);
          if (Frame() >= Frames() - 1) {
            State = 3;
            Released = 0;
          }
        }
        break;
      case 3:
        if (Age >= Param2 * 100) {
          Age = 0;
          ShotFired = true;
          ++Released;
          ReleaseHatchling();
          if (Released >= kReleases) State = 4;
        }
        break;
      default:
        if (Age >= kFrameMs) {
          Age = 0;
          if (Frame() > 0) ShowFrame(Frame() - 1);
          if (Frame() <= 0) State = 1;
        }
        break;
    }
  }

  void ReleaseHatchling() {
    LaunchOrder order;
    order.kind = 14;
    order.centreX = MuzzleWorldX();
    order.centreY = Y + 2 * MuzzleY;   // the muzzle offset counted twice
    order.speed = EnemySpeed;
    order.shotChance = ShotChance;
    order.climbs = VarianteLetter() != 'B' && VarianteLetter() != 'D';
    order.z = Z;
    // It faces the ship the release aims at (the one nearest to the muzzle).
    const TJugador* ship = PlayerAt(Context(), NearestPlayer(Context(), MuzzleWorldY(), MuzzleWorldX()));
    order.facing = ship && ship->X >= order.centreX ? 1 : -1;
    Release(order, kReleaseReach, true);
  }
};

}  // namespace

TEnemigo* NewBase1(EnemyContext& context, const stage::TEvento& event) {
  auto* base = context.engine->Make<TBase1>(context, event);
  base->KillScore = 500;
  base->DeathExplosion = 3;
  return base;
}

}  // namespace game
