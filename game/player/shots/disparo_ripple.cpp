/*
 * A ring shot flies right while its animation grows it. It tests points up and down its centre
 * line, out to the radius it has grown to. It spends Power on enemies and breakable cells, and it
 * ends when Power runs out or it meets a solid cell.
 */
#include <cmath>

#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"

namespace game {

TDisparoRipple::TDisparoRipple(TJugador* owner, bool super, TOption* source)
    : TDisparo(owner, source, super ? "DisparoSuperRipple" : "DisparoRipple"), Power(super ? 8 : 4) {
  AnimSpeed = 0.01220703125;
  AnimLooped = false;
  NoSpark = true;
  CountIn(&TOption::MainShots);
}

void TDisparoRipple::Step(double a) {
  X += a / 1.5;
  if (ScreenX() >= kScreenRight) {
    Dead();
    TDisparo::Step(a);
    return;
  }
  // Points up and down the ring, as far as it has grown.
  const double cx = CentreX(), cy = CentreY();
  // This is the gap between test points. A ring 64 px tall with 8 frames gives round(64 / 2 / 8) =
  // 4 px, so at frame 3 the points reach 12 px above and below the centre.
  const int spacing = AnimCount > 0 ? static_cast<int>(std::lround(Height / 2.0 / AnimCount)) : 0;
  const int grown = static_cast<int>(std::lround(AnimPos));
  bool enemyHit = false;
  // This takes the cost from Power. Only when Power drops to zero or below does it spark, end the
  // ring and return true, which stops the inner loop.
  auto spend = [&](int cost, double x, double y) {
    Power = static_cast<int16_t>(Power - cost);
    if (Power > 0) return false;
    Spark(x, y);
    Dead();
    return true;
  };
  TestNear(X, Y, [&] {
    for (int b = 0; b <= grown && !IsDead(); ++b) {
      const double r = b * spacing;
      for (const double y : {cy - r, cy + r}) {
        if (!enemyHit) {
          if (TEnemigo* enemy = EnemyAt(cx, y)) {
            enemyHit = true;   // one enemy a step takes the ring's power
            if (spend(HitEnemy(*enemy, cx, Power, cy), cx, y)) break;
          }
        }
        const MapTouch touch = MapAt(cx, y);
        if (touch == MapTouch::Destructible && spend(1, cx, y)) break;
        if (touch == MapTouch::Solid) {
          Spark(cx, y);
          Dead();
          break;
        }
      }
    }
  });
  TDisparo::Step(a);
}

}  // namespace game
