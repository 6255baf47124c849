/*
 * Implements missiles, which take their picture and Level from the owner's MissileLevel clamped to
 * 1–4. A level-4 missile looks for the nearest base within kHomingReach and homes on it while the
 * base still exists. Otherwise it moves through the falling, crawling and climbing states. Each
 * step moves the missile by its state, ends it off screen, and tests two points for enemies. It
 * then reads map contact at the same points to change state. TDisparo::Step runs last on every
 * path.
 */
#include <algorithm>
#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_context.h"
#include "game/enemies/geometry.h"
#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/enemy_contact.h"
#include "game/player/shots/shot_kinds.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

// Indexed by Level - 1.
constexpr const char* kPictures[4] = {"DisparoMissile", "DisparoLandMissile", "DisparoHawkMissile",
                                      "DisparoHommingMissile"};
// Level 1 ends on landing and level 2 ends at a wall; other levels climb walls.
constexpr int kLevelPlain = 1, kLevelLand = 2, kLevelHoming = 4;
constexpr double kHomingReach = 500;
constexpr int kContactMs = 40;

}  // namespace

TDisparoMissile::TDisparoMissile(TJugador* owner, TOption* source)
    : TDisparo(owner, source, kPictures[std::clamp<int>(owner->MissileLevel, 1, 4) - 1]),
      Level(static_cast<int16_t>(std::clamp<int>(owner->MissileLevel, 1, 4))) {
  AnimSpeed = 0.006103515625;
  AnimLooped = true;
  Angle = -30;
  CountIn(&TOption::Missiles);
  // The search starts from the source's centre, or from the owner's when there is no source.
  if (Level == kLevelHoming)
    Target = NearestBase(*Context().game, source ? source->CentreX() : owner->CentreX(),
                         source ? source->CentreY() : owner->CentreY(), kHomingReach);
  if (Target) {
    TargetSequence = Target->Sequence();
    MissileState = kHoming;
    Angle = -45;
    Heading = 90;
  }
}

// The sequence check sees a base that was freed or replaced since it was chosen.
bool TDisparoMissile::TargetGone() const { return !Target || !BaseStillThere(*Context().game, Target, TargetSequence); }

void TDisparoMissile::Steer(double a) {
  const FrameState& frame = Context().Frame();
  X += frame.ScrollDX;
  Y += frame.ScrollDY;
  // With no target the missile steers toward heading 125.
  double aim = 125;
  // A target freed since the last step is not read (the step's end turns the missile to falling).
  if (Target && TargetGone()) Target = nullptr;
  if (Target) {
    double tx = 0, ty = 0;
    CoreCentre(*Target, tx, ty);
    aim = AngleTo(tx, ty, CentreX(), CentreY());
  }
  const double d = AngleDiff(Heading, aim);
  // Heading turns by 0.3·a per step only when it is more than 1 off the aim.
  if (d > 1) Heading -= 0.3 * a;
  if (d < -1) Heading += 0.3 * a;
  // Adding 180 sets the direction: heading 180 moves along +X and heading 90 moves up (−Y), each
  // at a/4.
  const double rad = (Heading + 180) * kPi / 180;
  X += a * std::cos(rad) / 4;
  Y += a * std::sin(rad) / 4;
  // Heading 90 gives round(215 × 0.72) = 155.
  Angle = std::lround((Heading + 125) * 0.72);
}

void TDisparoMissile::Step(double a) {
  // For a = 24, t is 3 and u is 4.
  const double t = a / 8, u = a / 6;
  const double startX = X, startY = Y;
  switch (MissileState) {
    case kFalling: X += t, Y += u; break;
    case kCrawling: X += u; break;
    case kClimbing: X += t, Y -= a / 4; break;
    default: Steer(a); break;
  }
  const double sx = ScreenX(), sy = ScreenY();
  // Allows 50 pixels past the left edge and 20 past the top.
  if (sx > kScreenRight || sx < -50 || sy > kScreenBottom || sy < -20) {
    Dead();
    TDisparo::Step(a);
    return;
  }
  // By default the front corners are tested; falling tests front-bottom and back-top; homing tests
  // the start position's corners.
  double p1x = X + Width, p1y = Y, p2x = X + Width, p2y = Y + Height;
  if (MissileState == kFalling) p1y = Y + Height, p2x = X, p2y = Y;
  if (MissileState == kHoming) p1x = startX + Width, p1y = startY, p2x = startX, p2y = startY + Height;
  for (const auto& p : {std::pair{p1x, p1y}, std::pair{p2x, p2y}}) {
    if (TEnemigo* enemy = EnemyAt(p.first, p.second)) {
      // The point that touched is reported: P1 alone can lie outside a base's core box when P2
      // touched, and homing missiles then did a base no damage.
      HitEnemy(*enemy, p.first, Level, p.second);
      Dead();
      TDisparo::Step(a);
      return;
    }
  }
  // Map contact is only read here, so no hit counts on a destructible.
  const bool k1 = MapUnder(p1x, p1y), k2 = MapUnder(p2x, p2y);
  const double turn = std::lround(t);
  switch (MissileState) {
    case kFalling:
      // A falling missile's angle rises toward 0.
      Angle = std::min(0.0, Angle + turn);
      if (k1 || k2) {
        if (Level == kLevelPlain) {
          Dead();
          break;
        }
        MissileState = kCrawling;
        Angle = -35;
        WallTimer = AirTimer = 0;
      }
      break;
    case kCrawling:
      Angle = std::max(-45.0, Angle - turn);
      if (k2) {
        // Touching ground again after being in the air lifts the missile by a/4.
        if (AirTimer > 0) Y -= a / 4;
        AirTimer = 0;
      } else {
        AirTimer += static_cast<int32_t>(std::lround(a));
        // More than kContactMs without ground under it turns crawling into falling.
        if (AirTimer > kContactMs) MissileState = kFalling;
      }
      if (k1) {
        WallTimer += static_cast<int32_t>(std::lround(a));
        if (WallTimer > kContactMs) {
          // A wall held for more than kContactMs ends a level-2 missile and turns the others to
          // climbing.
          if (Level == kLevelLand) Dead();
          else MissileState = kClimbing;
        }
      } else {
        WallTimer = 0;
      }
      break;
    case kClimbing:
      Angle = std::max(-90.0, Angle - turn);
      if (k1 || k2) {
        Y -= a / 16;
      } else {
        MissileState = kCrawling;
        WallTimer = AirTimer = 0;
      }
      // While the front touches a wall, the missile is pushed back by a.
      if (k1) X -= a;
      break;
    default:
      if (TargetGone()) {
        Target = nullptr;
        MissileState = kFalling;
      } else if (k1 && k2) {
        Spark(CentreX(), CentreY());
        Dead();
      }
      break;
  }
  // Applies the scroll and animation after the state's movement and tests.
  TDisparo::Step(a);
}

}  // namespace game
