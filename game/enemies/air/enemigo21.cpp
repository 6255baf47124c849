// Kind 21, the bouncing bomb: the lobbed bomb of kind 13 thrown back to the left, armed after
// 100 ms, that bounces off its first contact while VY > 0 and bursts on the next. Shots cannot
// destroy it; a ship that touches it dies all the same.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo21 : public TLobbedBomb {
public:
  TEnemigo21(EnemyContext& context, const stage::TEvento& e) : TLobbedBomb(context, e, 21, 100, true) {
    Destructible = false;
  }

  void Spawned(const stage::TEvento& event) override {
    VX = -(event.Rand1 / 2) / 256.0;
    VY = (event.Rand2 / 2 + 70) / 256.0;
    Flag = event.Param1 != 0;
  }
};

}  // namespace

TEnemigo* NewEnemigo21(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo21>(context, event);
}

}  // namespace game
