// Kind 17, the spinning blade: launched in fans by the kind-16 carrier (which sets VX, VY), or
// from an event with the aimed start; it keeps to the screen, flies straight and spins, until it
// leaves the flight box. No shot and no score; sparks for its hits and its end.
#include <cmath>

#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo17 : public TStraightFlyer {
public:
  TEnemigo17(EnemyContext& context, const stage::TEvento& e) : TStraightFlyer(context, e, 17) {
    KillScore = 0;
    DeathExplosion = 5;
  }

  bool Move(double a) override {
    Angle += std::lround(a / 16);
    return TStraightFlyer::Move(a);
  }
};

}  // namespace

TEnemigo* NewEnemigo17(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo17>(context, event);
}

}  // namespace game
