// Kind 18, the edge patroller: keeps to the screen and runs along the screen's edges, to the
// top-right corner, the top-left, the bottom-left and the bottom-right; a leg ends when it is in
// the corner or the map blocks it 10 px ahead. Then it flies off to the left, drifting toward its
// target's height at 0.6 x s. No shot; KillScore 500, the big explosion.
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

// One leg: the target range of the screen position on each axis.
struct Leg {
  double x0, x1, y0, y1;
};

class TEnemigo18 : public TAirEnemy {
public:
  TEnemigo18(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 18) {
    CanShoot = false;
    KillScore = 500;
    DeathExplosion = 3;
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    const double step = a * EnemySpeed;
    if (State < 4) {
      const Leg leg = LegOf(State);
      const double sx = ScreenX(), sy = ScreenY();
      const int dx = sx < leg.x0 ? 1 : sx > leg.x1 ? -1 : 0;
      const int dy = sy < leg.y0 ? 1 : sy > leg.y1 ? -1 : 0;
      X += dx * step;
      Y += dy * step;
      const bool arrived = dx == 0 && dy == 0;
      const double aheadX = dx > 0 ? X + Width + 10 : dx < 0 ? X - 10 : CentreX();
      const double aheadY = dy > 0 ? Y + Height + 10 : dy < 0 ? Y - 10 : CentreY();
      if (arrived || ((dx || dy) && InGround(*this, aheadX, aheadY))) ++State;
    } else {
      X -= step;
      if (Target) Y += (Target->CentreY() > CentreY() ? 0.6 : -0.6) * step;
    }
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    return true;
  }

private:
  Leg LegOf(int state) const {
    const double scale = Context().frame->LayoutScale;
    const double right0 = 630 * scale - Width, right1 = 635 * scale - Width;
    const double bottom0 = 455 - Height, bottom1 = 460 - Height;
    switch (state) {
      case 0: return {right0, right1, 20, 25};
      case 1: return {5, 10, 20, 25};
      case 2: return {5, 10, bottom0, bottom1};
      default: return {right0, right1, bottom0, bottom1};
    }
  }
};

}  // namespace

TEnemigo* NewEnemigo18(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo18>(context, event);
}

}  // namespace game
