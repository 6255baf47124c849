// Kind 3, the pop-up turret: opens at random and releases darts while open; it can be hurt only
// while open, and stays as a wreck (frame 2).
#include "game/enemies/bases/base.h"

namespace game {
namespace {

class TBase3 : public TBase {
public:
  TBase3(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 3) {
    AnimSpeed = 0;
    AnimLooped = false;
    Destructible = false;
  }

  double OpenMs = 0;

  void Step(double a) override {
    if (Finished()) {
      ShowFrame(2);
      return;
    }
    if (OnHost()) {
      TurretStep(*this, OpenMs, a, 0, 1);
    } else {
      Destructible = Frame() == 1;
      if (FireNow) {
        FireNow = false;
        ReleaseDart("A");
      }
    }
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewBase3(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase3>(context, event);
}

}  // namespace game
