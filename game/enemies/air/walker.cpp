/*
 * Shared step of the floor and ceiling walkers. Move advances the frame clock by one FramePeriod
 * slice through Tick, may stop the walker to aim, keeps its feet on the ground with FollowGround,
 * turns it at the screen edges or when BlockedAhead says so, and picks the picture from
 * FrameShown. Tick runs Counter as a walk cycle; while stopped it counts up to FireCount, fires
 * one aimed shot at ShotTarget, then counts back down with TurningBack set before walking on.
 * Stopped, TurningBack and Counter are the state that Move and Tick share.
 */
#include "game/enemies/air/walker.h"

#include <algorithm>
#include <cmath>

#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"

namespace game {

bool OnCeiling(const TEnemigo& enemy) {
  const char v = enemy.VarianteLetter();
  return v == 'C' || v == 'D';
}

bool FollowGround(TEnemigo& walker, bool ceiling, double a) {
  if (!walker.Context().Stage()) return false;
  const double x = walker.CentreX();
  const double feet = ceiling ? walker.Y : walker.Y + walker.Height;
  const bool inner = InGround(walker, x, ceiling ? feet + 4 : feet - 4);
  const bool outer = InGround(walker, x, ceiling ? feet - 4 : feet + 4);
  const double step = 1.5 * walker.EnemySpeed * a * (ceiling ? -1 : 1);   // toward the ground
  if (inner && outer) walker.Y -= step;
  if (!inner && !outer) walker.Y += step;
  return inner && outer;
}

TWalker::TWalker(EnemyContext& context, const stage::TEvento& event, int kind) : TAirEnemy(context, event, kind) {
  CanShoot = false;   // it fires only when it stops
  AnimSpeed = 0;      // the frame counter drives the picture
  AnimLooped = false;
  Ceiling = OnCeiling(*this);
}

bool TWalker::Gone() const { return ScreenY() > 500 || ScreenY() < -100; }

void TWalker::Tick() {
  if (!Stopped) {
    Counter = (Counter + 1) % std::max(WalkFrames(), 1);
  } else if (TurningBack) {
    if (--Counter < 0) {
      Stopped = TurningBack = false;
      Counter = 0;
      const double sx = ScreenX();
      // Once the countdown passes 0 it walks right when left of screen X 100, left when right of
      // 540 x LayoutScale, and otherwise takes a coin toss.
      Facing = sx < 100 ? 1 : sx > 540 * Context().frame->LayoutScale ? -1 : (Random(2) ? 1 : -1);
    }
  } else if (++Counter >= FireCount()) {
    FireNow = false;
    ShotFired = true;
    ShotTimer = 0;
    FireAimedShotAt(PlayerAt(Context(), ShotTarget));
    // The countdown starts at 2, or at FireCount if that is smaller. With FireCount 3 the walker
    // stays stopped for three more ticks (2, 1, 0, then -1) before it walks on.
    Counter = std::min(2, FireCount());
    TurningBack = true;
  }
}

bool TWalker::Move(double a) {
  if (!Stopped) KeepToScreen(*this);
  const double period = FramePeriod();
  if (Age >= period) {
    // At most one tick per step. Subtracting the period instead of zeroing Age keeps the
    // remainder, so a long step is caught up over the following steps.
    Age -= static_cast<int32_t>(period);
    Tick();
  }
  const double sx = ScreenX();
  if (!Stopped && ShotChance > 0 && Random(ShotChance) == 0 && sx >= 0 && sx <= LayoutWidth(*this)) {
    Stopped = true;
    ShotTarget = PickTarget(Context(), Y, X);
    if (const TJugador* ship = PlayerAt(Context(), ShotTarget)) Facing = ship->CentreX() >= CentreX() ? 1 : -1;
    Counter = 0;
    // Zeroing Age restarts the clock, so the first aiming tick comes a full period after the stop.
    Age = 0;
  }
  const bool sunk = FollowGround(*this, Ceiling, a);
  if (ScreenX() < 1) Facing = 1;
  if (ScreenX() > LayoutWidth(*this) - Width) Facing = -1;
  if (!Stopped && BlockedAhead()) Facing = -Facing;
  AnimPos = std::clamp(FrameShown(), 0, std::max(AnimCount - 1, 0));
  // A sunk walker, with both probes in the ground, only rises this step and does not advance.
  if (!Stopped && !sunk) X += Facing * EnemySpeed * a;
  if (Gone()) {
    Leave();
    return false;
  }
  return true;
}

}  // namespace game
