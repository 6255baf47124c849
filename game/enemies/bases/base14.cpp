// Kind 14, the hive: rests Param2 x 10 ms, then opens its portal ("Bas2_14") and releases six
// TEnemigo27 wasps 400 ms apart toward a ship within 700 px, and rests again. It stays as a
// wreck (its last frame) with the portal gone.
#include <algorithm>

#include "game/enemies/bases/base.h"

namespace game {
namespace {

constexpr int kReleaseMs = 400;
constexpr int kReleases = 6;
constexpr int kHiveReach = 700;

class TBase14 : public TBase {
public:
  TBase14(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 14) {
    KillScore = 1500;
    AnimCount = std::max(1, AnimCount - 1);   // loops all frames but the last (the wreck)
    AnimLooped = AnimCount > 1;   // every machine animates the hive itself
    Portal = MakeBasePiece(2, Z + 1);
    if (TPieza* portal = Portal.get()) {
      portal->Visible = false;
      portal->AnimLooped = portal->AnimCount > 1;
      portal->AnimSpeed = Info.AnimSpeed;
    }
  }
  ~TBase14() override { Portal.Release(); }

  int State = 1;
  int Released = 0;
  Held<TPieza> Portal;

  void Step(double a) override {
    if (Finished()) {
      if (TPieza* portal = Portal.get()) portal->Visible = false;
      AnimCount = Frames() + 1;
      AnimSpeed = 0;
      ShowFrame(AnimCount - 1);
      return;
    }
    if (OnHost()) {
      if (State == 1) {
        if (Age >= Param2 * 10) {
          Age = 0;
          State = 2;
          Released = 0;
        }
      } else if (Age >= kReleaseMs) {
        Age = 0;
        ShotFired = true;
        Wasp();
        if (++Released >= kReleases) State = 1;
      }
    } else if (FireNow) {
      FireNow = false;
      Wasp();
    }
    if (TPieza* portal = Portal.get()) {
      portal->Visible = State == 2;
      portal->X = MuzzleWorldX() - portal->Width / 2.0;
      portal->Y = MuzzleWorldY() - portal->Height / 2.0;
    }
    TEnemigo::Step(a);
  }

private:
  void Wasp() {
    LaunchOrder order;
    order.kind = 27;
    order.variant = Variante;
    order.centreX = MuzzleWorldX();
    order.centreY = Y + 2 * MuzzleY;
    order.z = Z - 1;
    order.speed = EnemySpeed;
    order.shotChance = ShotChance;
    order.param1 = Param1;
    Release(order, kHiveReach, true);
  }
};

}  // namespace

TEnemigo* NewBase14(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase14>(context, event);
}

}  // namespace game
