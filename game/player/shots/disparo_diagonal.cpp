/*
 * Implements diagonal shots that form chains of segments. Each segment moves a/2 on both axes in
 * one of four directions. When a segment is one width past its origin, it spawns the next segment
 * behind itself, up to kSegments, and hands its shot count down the chain. A turn or bounce is
 * passed to the next segment through TurnPending. That segment applies it on its own next step,
 * re-places itself behind its predecessor, and passes the turn on. Only the front segment tests
 * the map, while every segment tests enemies.
 */
#include <cmath>

#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"

namespace game {
namespace {

// Directions: 1 up-right, 2 down-right, 3 down-left, 4 up-left.
bool Rightward(int direction) { return direction == 1 || direction == 2; }
bool Upward(int direction) { return direction == 1 || direction == 4; }
// The bounce off a floor or ceiling: up-right <-> down-right, down-left <-> up-left.
int Bounced(int direction) {
  static constexpr int kBounce[5] = {0, 2, 1, 4, 3};
  // Any other value is returned unchanged.
  return direction >= 1 && direction <= 4 ? kBounce[direction] : direction;
}

}  // namespace

// Directions 1 and 3 take the rising picture and 2 and 4 the falling one; only the front segment
// counts in SideShots.
TDisparoDiagonal::TDisparoDiagonal(TJugador* owner, TDisparoDiagonal*, bool front, int direction, TOption* source)
    : TDisparo(owner, source, direction == 1 || direction == 3 ? "DisparoDiagonal1" : "DisparoDiagonal2"),
      Front(front),
      Direction(static_cast<int16_t>(direction)) {
  AnimSpeed = 0.0048828125;
  AnimLooped = false;
  if (front) CountIn(&TOption::SideShots);
}

TDisparoDiagonal::~TDisparoDiagonal() {
  // When the front segment ends, its follower becomes the front, taking over the map tests and the
  // off-screen end.
  if (Next) {
    Next->Prev = nullptr;
    if (Front) Next->Front = true;
  }
  if (Prev) Prev->Next = nullptr;
}

void TDisparoDiagonal::SetDirection(int direction) {
  Direction = static_cast<int16_t>(direction);
  UsePicture(direction == 1 || direction == 3 ? "DisparoDiagonal1" : "DisparoDiagonal2");
}

void TDisparoDiagonal::PlaceBehind(double x, double y) {
  // Steps back one width on both axes: direction 1 at (100, 50) with Width 10 gives (90, 60).
  X = Rightward(Direction) ? x - Width : x + Width;
  Y = Upward(Direction) ? y + Width : y - Width;
}

void TDisparoDiagonal::PassTurn(int direction, int32_t originX, int32_t originY) {
  if (!Next) return;
  // The turn is applied on the follower's own next step, not here.
  Next->TurnPending = true;
  Next->TurnDirection = static_cast<int16_t>(direction);
  Next->OriginX = originX;
  Next->OriginY = originY;
}

void TDisparoDiagonal::SpawnNext() {
  auto* segment = Context().Engine().Make<TDisparoDiagonal>(Owner, this, false, Direction, Source);
  segment->Reflect = Reflect;
  segment->OriginX = OriginX;
  segment->OriginY = OriginY;
  segment->Prev = this;
  segment->SegmentNo = static_cast<int16_t>(SegmentNo + 1);
  segment->PlaceBehind(X, Y);
  Next = segment;
  Spawned = true;
  HandCountTo(*segment);
}

void TDisparoDiagonal::Bounce() {
  SetDirection(Bounced(Direction));
  // The bounce point is passed on rounded to whole pixels.
  PassTurn(Direction, static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)));
}

void TDisparoDiagonal::Step(double a) {
  TDisparo::Step(a);
  Age += static_cast<int32_t>(std::lround(a));
  X += Rightward(Direction) ? a / 2 : -a / 2;
  Y += Upward(Direction) ? -a / 2 : a / 2;

  // With origin X 100 and Width 10 moving right, the next segment is spawned once X reaches 110,
  // and only once per segment.
  const bool away = Rightward(Direction) ? X >= OriginX + Width : X <= OriginX - Width;
  if (away && SegmentNo < kSegments && !Spawned) SpawnNext();

  if (TurnPending) {
    TurnPending = false;
    Direction = TurnDirection;
    // A segment whose predecessor is gone restarts from the turn's origin.
    if (Prev)
      PlaceBehind(Prev->X, Prev->Y);
    else
      X = OriginX, Y = OriginY;
    SetDirection(Direction);
    PassTurn(Direction, OriginX, OriginY);
  }

  const double sx = ScreenX(), sy = ScreenY();
  // Allows 75 pixels past the left and top edges.
  const bool inside = sx >= -75 && sx <= kScreenRight && sy >= -75 && sy <= kScreenBottom;
  // Only the front segment ends off screen; every segment ends after kMaxAgeMs.
  if ((!inside && Front) || Age > kMaxAgeMs) {
    Dead();
    return;
  }
  // A false result means the front segment has ended.
  if (Front && !TestMap()) return;
  TestEnemies();
}

bool TDisparoDiagonal::TestMap() {
  const double cy = CentreY();
  const double ax = Rightward(Direction) ? X : X + Width;
  const double bx = Rightward(Direction) ? X + Width : X;
  // The point at the edge the shot moves away from is tested first; only that touch can bounce a
  // reflecting shot, and a touch at the other edge always ends it.
  if (MapAt(ax, cy) != MapTouch::None) {
    if (Reflect) {
      Bounce();
      return true;
    }
    Dead();
    return false;
  }
  if (MapAt(bx, cy) != MapTouch::None) {
    Dead();
    return false;
  }
  return true;
}

void TDisparoDiagonal::TestEnemies() {
  // The centre, then the two ends of the stroke: for directions 1 and 3 the stroke rises to the
  // right, for 2 and 4 it falls to the right.
  const int inset = (Height - Width) / 2;
  // Points 1 and 2 are the stroke's two ends, at opposite corners depending on the slope.
  const bool rising = Direction == 1 || Direction == 3;
  const double points[3][2] = {
      {CentreX(), CentreY()},
      {rising ? X + Width : X, Y + inset},
      {rising ? X : X + Width, Y + Width + inset},
  };
  TestNear(X, Y, [&] {
    for (const auto& p : points) {
      if (TEnemigo* enemy = EnemyAt(p[0], p[1])) {
        // The hit is always reported at the first end point, whichever point touched.
        HitEnemy(*enemy, points[1][0], 1, points[1][1]);
        // A reflecting segment that is not the front survives the hit.
        if (Front || !Reflect) Dead();
        return;
      }
    }
  });
}

}  // namespace game
