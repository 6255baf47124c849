// Kind 12, the radar station: static, its dish turning from a random frame; shoots when its
// record says NormalShoot.
#include "game/enemies/bases/base.h"

namespace game {
namespace {

class TBase12 : public TBase {
public:
  TBase12(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 12, true) {
    KillScore = 1000;
    ShowFrame(Random(Frames()));
  }

  void Step(double a) override {
    if (Finished()) return;
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewBase12(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase12>(context, event);
}

}  // namespace game
