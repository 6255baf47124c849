// Kind 11, the spore mine: starts toward its target ship (the aimed start), keeps to the screen
// and flies straight on until it leaves the flight box. No shot; a hit shows a spark.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

class TEnemigo11 : public TStraightFlyer {
public:
  TEnemigo11(EnemyContext& context, const stage::TEvento& e) : TStraightFlyer(context, e, 11) {}
};

}  // namespace

TEnemigo* NewEnemigo11(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo11>(context, event);
}

}  // namespace game
