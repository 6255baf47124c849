// Kind 4, the wave flyer: keeps to the screen and flies left; with Param1 above 0 it also weaves
// up and down, Y += a/4 x cos(2 pi n / 256) with n = Age div round(Param1 / 16 + 1), so a larger
// Param1 gives a longer wave.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo4 : public TAirEnemy {
public:
  TEnemigo4(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 4) {}

  bool Move(double a) override {
    KeepToScreen(*this);
    X -= a * EnemySpeed;
    Weave(*this, a);
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo4(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo4>(context, event);
}

}  // namespace game
