// Kind 27, the wasp: flies into the play by its variant ("A" up to screen centre Y 300, "B" down
// to 180, "C" left to centre X 320, "D" right to 320 + twice the layout offset), circles for
// Param1 x 1000 ms, then dashes at the nearest ship at 2 x s, keeping to the screen. Until the
// dash it stays with the stage. Gone outside screen -200 ... 1140 x -200 ... 600.
//
// Ground base 14 releases it from its portal.
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

class TEnemigo27 : public TAirEnemy {
public:
  TEnemigo27(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 27) { State = 1; }

  bool Move(double a) override {
    const double step = a * EnemySpeed;
    const EnemyContext& ctx = Context();
    const double cx = CentreX() + ctx.engine->WorldX, cy = CentreY() + ctx.engine->WorldY;
    switch (State) {
      case 1: {
        bool in = false;
        switch (VarianteLetter()) {
          case 'B': Y += step; in = cy >= 180; break;
          case 'C': X -= step; in = cx <= 320; break;
          case 'D': X += step; in = cx >= 320 + 2 * ctx.frame->LayoutOffset; break;
          default: Y -= step; in = cy <= 300; break;
        }
        if (in) {
          State = 2;
          Age = 0;
        }
        break;
      }
      case 2: {
        heading_ += a * 0.1 * (1 + Random(8) / 8.0);
        const double rad = heading_ * kPi / 180;
        X += step * (1 + Random(8) / 8.0) * std::cos(rad);
        Y += step * (1 + Random(8) / 8.0) * std::sin(rad);
        if (Age >= 1000 * Param1) {
          State = 3;
          const TJugador* ship = PlayerAt(ctx, NearestPlayer(ctx, Y, X));
          if (!ship && ctx.localPlayer) ship = ctx.localPlayer();
          AimedStart(ship, 2 * EnemySpeed);
          if (!ship) VX = -2 * EnemySpeed, VY = 0;
        }
        break;
      }
      default:
        KeepToScreen(*this);
        X += a * VX;
        Y += a * VY;
        break;
    }
    const double sx = ScreenX(), sy = ScreenY();
    if (sx < -200 || sx > 1140 || sy < -200 || sy > 600) {
      Leave();
      return false;
    }
    return true;
  }

private:
  double heading_ = 0;
};

}  // namespace

TEnemigo* NewEnemigo27(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo27>(context, event);
}

}  // namespace game
