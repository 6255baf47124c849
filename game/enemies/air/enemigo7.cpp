// Kind 7, the wave manta: keeps to the screen, flies left to the left edge and then right until
// it is past screen X 750; with Param1 it weaves like kind 4 once its Age is 0 or more. Members
// of a row (Orden 0, 1, 2, ...) start 70 ms apart, so their waves follow one another. The last of
// its group (Grupo) to be destroyed leaves a capsule.
#include "game/enemies/air/air_enemy.h"

namespace game {
namespace {

constexpr int kRowDelayMs = 70;

class TEnemigo7 : public TAirEnemy {
public:
  TEnemigo7(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 7) {}

  void Spawned(const stage::TEvento& event) override {
    Group = event.Grupo;
    Age = -kRowDelayMs * Orden;
  }
  void Die() override {
    GroupBonus(*this);
    TEnemigo::Die();
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    if (Age >= 0) Weave(*this, a);
    if (State == 0 && ScreenX() < 0) State = 1;
    X += (State == 0 ? -1 : 1) * a * EnemySpeed;
    if (ScreenX() > kScreenRight) {
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo7(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo7>(context, event);
}

}  // namespace game
