// Kind 15, the dart: starts toward its target ship (the aimed start), keeps to the screen and
// flies straight; 100 ms after its launch it bursts on the map or a ground base. Its launch
// plays "DisparoEnemigo" (at most every 200 ms). No shot; a hit shows a spark.
//
// Ground bases release it (MakeAirEnemy, then AimedStart toward their target).
#include "game/enemies/air/air_enemy.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

constexpr int kArmedMs = 100;
constexpr int kSoundGapMs = 200;

class TEnemigo15 : public TStraightFlyer {
public:
  TEnemigo15(EnemyContext& context, const stage::TEvento& e) : TStraightFlyer(context, e, 15) {
    int& clock = context.frame->SoundThrottle[kShotSoundClock];
    if (clock >= kSoundGapMs) {
      clock = 0;
      context.PlaySound("DisparoEnemigo");
    }
  }

  bool Move(double a) override { return TStraightFlyer::Move(a) && !BurstOnObstacle(kArmedMs); }
};

}  // namespace

TEnemigo* NewEnemigo15(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo15>(context, event);
}

}  // namespace game
