// Kind 11, the countdown gate: indestructible; starts on its last frame and goes one frame back
// every (101 - Velocidad) x 16 ms until frame 0 (open).
#include <algorithm>
#include <cmath>

#include "game/enemies/bases/base.h"

namespace game {
namespace {

class TBase11 : public TBase {
public:
  TBase11(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 11) {
    MakeIndestructible(*this);
    KillScore = 0;
    HitExplosion = 5;
    AnimSpeed = 0;
    AnimLooped = false;
    ShowFrame(std::max(0, Frames() - 1));
  }

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      const long velocidad = std::lround(EnemySpeed * 256);
      const long period = std::max(1L, (101 - velocidad) * 16);   // a Velocidad above 100 counts as 1 ms
      if (Frame() > 0 && AuxTimer >= period) {
        AuxTimer = 0;
        ShowFrame(Frame() - 1);
      }
    }
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewBase11(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase11>(context, event);
}

}  // namespace game
