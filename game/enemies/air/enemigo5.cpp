// Kind 5, the watcher: stays with the stage without moving and turns its eye toward its target
// ship: frame 5 looks ahead, 0 far left, 10 far right, one frame per 90 px of screen distance.
// Without a target it looks ahead. It is gone once it has scrolled two widths off the left edge.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kAheadFrame = 5;
constexpr double kPixelsPerFrame = 90;

class TEnemigo5 : public TAirEnemy {
public:
  TEnemigo5(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 5) {
    AnimSpeed = 0;   // the frame follows the target
    AnimLooped = false;
    AnimPos = kAheadFrame;
  }

  bool Move(double) override {
    if (LeftBehind(*this)) {
      Leave();
      return false;
    }
    if (Target) {
      const long look = std::lround((ScreenX() - Target->ScreenX()) / kPixelsPerFrame);
      AnimPos = kAheadFrame - std::clamp(look, -5L, 5L);
    }
    return true;
  }
};

}  // namespace

TEnemigo* NewEnemigo5(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo5>(context, event);
}

}  // namespace game
