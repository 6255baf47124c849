/*
 * A straight beam flies in one of eight directions and shows the picture group for that direction.
 * It ends on the first enemy or map cell it meets. Step moves each axis, ends the shot past the
 * screen, sweeps the way it covered, and then hands over to TDisparo::Step, even when the shot has
 * ended.
 */
#include <cmath>

#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"
#include "platform/image_list.h"

namespace game {

int TDisparoNormal::GroupOf(int dirX, int dirY) {
  // The horizontal case is checked first, so a zero direction counts as forward. For example, (1,
  // -1) falls through to group 4.
  if (dirY == 0) return dirX < 0 ? 1 : 0;
  if (dirX == 0) return dirY < 0 ? 2 : 3;
  if (dirY < 0) return dirX > 0 ? 4 : 5;
  return dirX > 0 ? 6 : 7;
}

TDisparoNormal::TDisparoNormal(TJugador* owner, int dirY, int dirX, TOption* source)
    : TDisparo(owner, source, "DisparoNormal"), DirX(static_cast<int16_t>(dirX)), DirY(static_cast<int16_t>(dirY)) {
  AnimCount = std::max(1, AnimCount / 8);
  AnimSpeed = 0.015625;
  AnimLooped = true;
  // AnimCount is now frames per group. A picture of 32 frames gives 4 per group, so group 4 starts
  // at frame 16.
  AnimStart = GroupOf(dirX, dirY) * AnimCount;
  CountIn(&TOption::MainShots);
}

void TDisparoNormal::Step(double a) {
  // Each axis moves and has its own bound; a shot straight up never leaves sideways.
  const double fromX = X, fromY = Y;
  if (DirX < 0) {
    X -= a / 1.2;
    if (ScreenX() <= -100) Dead();
  } else if (DirX > 0) {
    X += a / 1.2;
    if (ScreenX() >= kScreenRight) Dead();
  }
  if (DirY < 0) {
    Y -= a / 2;
    if (ScreenY() <= -100) Dead();
  } else if (DirY > 0) {
    Y += a / 2;
    if (ScreenY() >= kScreenBottom) Dead();
  }
  if (!IsDead()) {
    Sweep(fromX, fromY, [this] {
      const double points[2][2] = {{X + 17, Y}, {X, Y + 3}};
      for (const auto& p : points) {
        // Enemies are tried at both points before the map, so an enemy beats a wall met in the
        // same step.
        if (TEnemigo* enemy = EnemyAt(p[0], p[1])) {
          HitEnemy(*enemy, X + 17, 1, Y);
          Dead();
          return true;
        }
      }
      for (const auto& p : points) {
        if (IsDead()) break;
        if (MapAt(p[0], p[1]) != MapTouch::None) Dead();
      }
      return IsDead();
    });
  }
  TDisparo::Step(a);
}

}  // namespace game
