// Kind 5, the spike piston: indestructible; plays its frames up to the last, waits there until
// its Age passes EnemySpeed x 25600 ms (Age restarts at the second-to-last frame), then plays
// them again.
#include "game/enemies/bases/base.h"

namespace game {
namespace {

class TBase5 : public TBase {
public:
  TBase5(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 5, true) {
    MakeIndestructible(*this);
    KillScore = 0;
    HitExplosion = 5;
    AnimLooped = false;
  }

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost() && Frames() > 1) {
      if (Frame() == Frames() - 2) Age = 0;
      if (Frame() == Frames() - 1 && Age > EnemySpeed * 25600) ShowFrame(0);
    }
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewBase5(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase5>(context, event);
}

}  // namespace game
