// Kind 1, the homing flyer: keeps to the screen and turns its heading toward its target ship at
// 0.1 degree per ms. It starts heading 180, which with a positive speed moves it right.
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/enemies/geometry.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr double kTurnRate = 0.1;   // degrees per ms

class TEnemigo1 : public TAirEnemy {
public:
  TEnemigo1(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 1) {}

  double Heading = 180;

  bool Move(double a) override {
    KeepToScreen(*this);
    const double aim = Target ? AngleTo(Target->CentreX(), Target->CentreY(), CentreX(), CentreY()) : 0;
    const double diff = AngleDiff(Heading, aim);
    if (diff > 1) Heading -= kTurnRate * a;
    if (diff < -1) Heading += kTurnRate * a;
    const double course = (Heading + 180) * kPi / 180;
    X += a * EnemySpeed * std::cos(course);
    Y += a * EnemySpeed * std::sin(course);
    Angle = std::lround(Heading * 0.72);
    if (X < -2.0 * Width) {   // world X, not the screen's
      Leave();
      return false;
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo1(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo1>(context, event);
}

}  // namespace game
