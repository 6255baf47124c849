/*
 * The up laser rises from its source and, at level 2, widens about its centre. It tests a row of
 * points across its width on its centre line. It spends Power on enemies and breakable cells, and
 * any solid cell ends it.
 */
#include <cmath>

#include "game/player/lit_render.h"
#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"
#include "game/shell/settings.h"

namespace game {

TDisparoUpLaser::TDisparoUpLaser(TJugador* owner, int level, TOption* source)
    : TDisparo(owner, source, "DisparoUpLaser"), Level(static_cast<int16_t>(level)) {
  AnimSpeed = 0.0048828125;
  AnimLooped = false;
  CountIn(&TOption::SideShots);
}

void TDisparoUpLaser::Step(double a) {
  Y -= a / 3;
  if (Level == 2) {
    // Widens evenly on both sides.
    X -= a / 8;
    // With a = 16, the left edge moves 2 px and the width grows 4 px, so the centre stays put.
    Width += static_cast<int>(std::lround(a / 4));
  }
  if (ScreenY() < -2.0 * Height) {
    Dead();
  } else {
    const double cy = CentreY();
    TestNear(X, Y, [&] {
      // Points fall every 16 px from the left edge. A width of 48 tests x = X, X+16, X+32 and
      // X+48.
      for (int k = 0; k <= Width / 16 && !IsDead(); ++k) {
        const double x = X + 16 * k;
        if (TEnemigo* enemy = EnemyAt(x, cy)) {
          Power = static_cast<int16_t>(Power - HitEnemy(*enemy, x, Power, cy));
          if (Power <= 0) {
            Dead();
            break;
          }
        }
        const MapTouch touch = MapAt(x, cy);
        if (touch == MapTouch::Destructible && --Power <= 0) Dead();
        if (touch == MapTouch::Solid) Dead();
      }
    });
  }
  TDisparo::Step(a);
}

void TDisparoUpLaser::Render(const platform::DrawContext& context) {
  game::RenderLit(*this, context, Context().config->Pantalla.CanalAlpha == 1, Width);
}

}  // namespace game
