// Kind 15, the moving fortress: rises (variants B and D) or sinks through the screen at its
// speed, wrapping round it, and shoots. It stays as a wreck. A guest takes its Y negated while
// the host says it is above the screen.
#include "game/enemies/bases/base.h"

namespace game {
namespace {

class TBase15 : public TBase {
public:
  TBase15(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 15) {
    HitScore = 100;
    KillScore = 2000;
  }

  void Step(double a) override {
    if (Finished()) {
      AnimSpeed = 0;
      return;
    }
    if (OnHost()) {
      const char v = VarianteLetter();
      Y += (v == 'B' || v == 'D' ? -1 : 1) * EnemySpeed * a;
      WrapThroughScreen(*this);
      SyncA = Y < 0 ? 1 : 0;
    }
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewBase15(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase15>(context, event);
}

}  // namespace game
