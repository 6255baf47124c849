// Boss kind 10, the dasher: rises from below the screen to its middle, then follows a ship up
// and down (as kind 2, its centre between 50 and 430) and now and then dashes across the screen,
// firing emitters 1-10.
#include "game/enemies/bosses/monstruo.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

constexpr double kStartY = 700;

class TMonstruo10 : public TMonstruo {
public:
  TMonstruo10(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 10) {}

  int16_t State = 0;   // 0 rising, 1 vertical, 2 dash
  double LastMove = 0;

  void Spawned(const stage::TEvento& e) override {
    (void)e;
    Y = kStartY;
  }

  void KindStep(double a) override {
    if (!OnHost()) {
      if (FireNow) Volley(1, 10, false);
      return;
    }
    const FrameState& frame = *Context().frame;
    if (FireNow) Volley(1, 10, false);
    if (State == 0) {
      Y -= a * EnemySpeed;
      if (Y < (480 - Height) / 2.0) {
        State = 1;
        Age = 0;
        SyncA = kInPlacePart;
        Trace("boss_in_place", {{"id", EnemyId}});
      }
      return;
    }
    if (State == 1) {
      const float before = DirV;
      if (VerticalDecision(*this, 50, 430, 50, 430) && Random(3) == 0) {
        DirV = before;
        State = 2;
        DirH = X < frame.LeadPosition + 320 ? 1 : -1;
        Trace("boss_dash", {{"id", EnemyId}});
      }
      if (State == 1 && ShotTimer > 500) Y += DirV * EnemySpeed * a;
      return;
    }
    if (ShotChance >= 1 && (ShotTimer > VolleyDelay || Random(100) == 1)) Volley(1, 10, true);
    LastMove = DirH * EnemySpeed * a;
    X += LastMove;
    const bool outside = X < frame.LeadPosition + 70 || X > frame.LeadPosition + 640 * frame.LayoutScale - Width;
    if (AuxTimer > DecisionTime || (AuxTimer > 500 && outside)) {
      X -= 4 * LastMove;
      AuxTimer = 0;
      DecisionTime = 2000 + Random(3000);
      State = 1;
    }
  }
};

}  // namespace

TEnemigo* NewMonstruo10(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo10>(context, event);
}

}  // namespace game
