// Kind 22, the formation fighter: keeps to the screen and flies a loop mirrored by the half of the
// screen it came in on: glides to the top (upper half) or bottom while flying left to X 100,
// dives toward the middle to X 20, climbs or drops past the middle, swings right across the
// screen, turns back at the right and flies off to the left. The last of its group (Grupo) to be
// destroyed leaves a capsule.
#include <iterator>

#include "game/enemies/air/air_enemy.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

// A leg of the loop for an enemy of the upper half (the lower half mirrors dy and the heights):
// the direction, and the screen position that ends it on one axis.
struct Leg {
  int dx, dy;
  char axis;          // 'x' or 'y'
  double upper, lower; // the end: for 'x' a screen X (scaled when above 320), for 'y' the top Y
  bool minusHeight;   // the lower end is counted from the enemy's bottom
};

constexpr Leg kLegs[] = {
    {-1, -1, 'x', 100, 100, false},   // glide to Y 50 / 430 - H while flying left to X 100
    {-1, 1, 'x', 20, 20, false},      // diagonal toward the middle
    {0, 1, 'y', 310, 170, false},     // vertical to 310 - H / 170
    {1, 1, 'x', 100, 100, false},     // diagonal right
    {1, 0, 'x', 540, 540, true},      // right to 540 x scale - W
    {1, -1, 'x', 620, 620, true},     // diagonal back
    {0, -1, 'y', 210, 270, false},    // vertical to 210 / 270 - H
    {-1, -1, 'x', 540, 540, true},    // diagonal left
};

class TEnemigo22 : public TAirEnemy {
public:
  TEnemigo22(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 22) {}

  void Spawned(const stage::TEvento& event) override {
    Group = event.Grupo;
    Flag = CentreY() + Context().engine->WorldY < 240;
  }
  void Die() override {
    GroupBonus(*this);
    TEnemigo::Die();
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    const double step = a * EnemySpeed;
    const int mirror = Flag ? 1 : -1;
    if (State == 0) {   // the glide: 1 px per step toward its lane
      const double lane = Flag ? 50 : 430 - Height;
      const double sy = ScreenY();
      Y += sy < lane - 1 ? 1 : sy > lane + 1 ? -1 : 0;
      X -= step;
      if (ScreenX() < 100) State = 1;
    } else if (State < static_cast<int>(std::size(kLegs))) {
      const Leg& leg = kLegs[State];
      X += leg.dx * step;
      Y += leg.dy * mirror * step;
      if (Reached(leg)) ++State;
    } else {
      X -= step;
    }
    if (ScreenX() < -Width) {
      Leave();
      return false;
    }
    return true;
  }

private:
  bool Reached(const Leg& leg) const {
    if (leg.axis == 'x') {
      const double end = leg.minusHeight ? leg.upper * Context().frame->LayoutScale - Width : leg.upper;
      return leg.dx < 0 ? ScreenX() <= end : ScreenX() >= end;
    }
    const double end = Flag ? leg.upper - (State == 2 ? Height : 0) : leg.lower - (State == 6 ? Height : 0);
    const double dy = leg.dy * (Flag ? 1 : -1);
    return dy > 0 ? ScreenY() >= end : ScreenY() <= end;
  }
};

}  // namespace

TEnemigo* NewEnemigo22(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo22>(context, event);
}

}  // namespace game
