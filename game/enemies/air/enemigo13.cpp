// Kind 13, the lobbed bomb: thrown up (down with Param1 not 0) along a random throw that the
// enemy pass draws (Rand1, Rand2), bent by gravity; 500 ms after its launch it bursts on the map
// or a ground base. No shot; a hit shows a spark.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo13 : public TLobbedBomb {
public:
  TEnemigo13(EnemyContext& context, const stage::TEvento& e) : TLobbedBomb(context, e, 13, 500, false) {}

  void Spawned(const stage::TEvento& event) override {
    VX = (event.Rand1 - 50) / 256.0;
    VY = (event.Rand2 + 50) / 256.0;
    Flag = event.Param1 != 0;
  }
};

}  // namespace

TEnemigo* NewEnemigo13(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo13>(context, event);
}

}  // namespace game
