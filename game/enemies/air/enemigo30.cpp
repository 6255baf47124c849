// Kind 30, the burst orb: starts toward its target ship (the aimed start), keeps to the screen and
// flies straight until it leaves the flight box. Destroyed inside the box it bursts into four
// straight shots in random directions. No random shot; a hit shows a spark.
//
// Boss 11 releases it (MakeAirEnemy, then VX, VY of its own).
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo30 : public TStraightFlyer {
public:
  TEnemigo30(EnemyContext& context, const stage::TEvento& e) : TStraightFlyer(context, e, 30) {}

  void Die() override {
    if (!Dying && !OutsideFlightBox(*this)) {
      auto spread = [this] { return (Random(20) - 10) / 10.0; };
      for (int i = 0; i < 4; ++i) FireStraight(*this, CentreX(), CentreY(), {{spread(), spread()}}, 16);
    }
    TEnemigo::Die();
  }
};

}  // namespace

TEnemigo* NewEnemigo30(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo30>(context, event);
}

}  // namespace game
