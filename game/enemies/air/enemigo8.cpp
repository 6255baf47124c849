// Kind 8, the crab walker: the walker of kind 6 with its own clock (the record's AnimSpeed x
// 8192 x 10 ms per frame), half of its frames walking and half firing, and probes ahead of its
// front edge: a wall 10 px ahead or no ground 20 px ahead turns it back. It is also gone 200 px
// off the left edge.
#include <algorithm>

#include "game/enemies/air/walker.h"
#include "stageformat/enemy_ini.h"

namespace game {
namespace {

class TEnemigo8 : public TWalker {
public:
  TEnemigo8(EnemyContext& context, const stage::TEvento& e) : TWalker(context, e, 8) {}

protected:
  double FramePeriod() const override { return Record().AnimSpeed * 8192 * 10; }
  int WalkFrames() const override { return std::max(AnimCount / 2, 1); }
  int FireCount() const override { return std::max(AnimCount / 2, 1); }
  int FrameShown() const override { return Counter + (Stopped ? AnimCount / 2 : 0); }
  bool BlockedAhead() const override {
    if (!Context().Stage()) return false;
    const double front = Facing > 0 ? X + Width : X;
    const double feet = Ceiling ? Y : Y + Height;
    const double in = Ceiling ? 4 : -4;   // toward the body
    const bool wall = InGround(*this, front + Facing * 10, feet + in);
    const bool edge = !InGround(*this, front + Facing * 20, feet - in) && InGround(*this, CentreX(), feet - in);
    return wall || edge;
  }
  bool Gone() const override { return TWalker::Gone() || ScreenX() < -200; }
};

}  // namespace

TEnemigo* NewEnemigo8(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo8>(context, event);
}

}  // namespace game
