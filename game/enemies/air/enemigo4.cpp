// Kind 4, the wave flyer: keeps to the screen and flies left; with Param1 above 0 it also weaves
// up and down, Y += a/4 x cos(2 pi n / 256) with n = Age div round(Param1 / 16 + 1), so a larger
// Param1 gives a longer wave.
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/enemies/geometry.h"

namespace game {
namespace {

class TEnemigo4 : public TEnemigo {
public:
  TEnemigo4(EnemyContext& context, const stage::TEvento& e) : TEnemigo(context, e.Valor, e.Variante, 4, 'N') {
    AirDefaults(*this, e.Capsula);
  }

  void Step(double a) override {
    KeepToScreen(*this);
    X -= a * EnemySpeed;
    if (Param1 > 0) {
      const long period = std::lround(Param1 / 16.0 + 1);
      const long n = Age / period % 256;
      Y += a / 4 * std::cos(2 * kPi * n / 256);
    }
    if (LeftBehind(*this)) {
      Dead();
      return;
    }
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewEnemigo4(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo4>(context, event);
}

}  // namespace game
