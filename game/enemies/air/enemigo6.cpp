// Kind 6, the gun walker: walks the floor (the ceiling for "C", "D"), stops now and then, aims
// at a ship over frames 4 ... 7 and fires once. Its picture: walk right 0-3, aim right 4-7, walk
// left 7-10, aim left 11-14. No random shot.
#include "game/enemies/air/walker.h"

namespace game {
namespace {

constexpr double kFramePeriodMs = 200;
constexpr int kWalkFrames = 4;
constexpr int kLeftFrames = 7;    // added when it faces left
constexpr int kAimFrames = 4;     // added while it is stopped

class TEnemigo6 : public TWalker {
public:
  TEnemigo6(EnemyContext& context, const stage::TEvento& e) : TWalker(context, e, 6) {}

protected:
  double FramePeriod() const override { return kFramePeriodMs; }
  int WalkFrames() const override { return kWalkFrames; }
  int FireCount() const override { return 3; }
  int FrameShown() const override {
    return Counter + (Facing < 0 ? kLeftFrames : 0) + (Stopped ? kAimFrames : 0);
  }
};

}  // namespace

TEnemigo* NewEnemigo6(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo6>(context, event);
}

}  // namespace game
