// Kind 12, the spore pod: emerges first, for Param1 x 100 ms motionless and out of reach of shots
// and ships, its first half of frames opening in step with the time; then it loops its second
// half and flies straight toward where its target was (the aimed start), staying with the
// stage. Gone off the left, top or bottom of the screen. No shot.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "stageformat/enemy_ini.h"

namespace game {
namespace {

class TEnemigo12 : public TAirEnemy {
public:
  TEnemigo12(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 12) {
    CanShoot = false;
    AnimSpeed = 0;
    AnimLooped = false;
    half_ = AnimCount / 2;
  }

  void Spawned(const stage::TEvento& event) override {
    AimedStart(Target, EnemySpeed);
    emergeMs_ = 100 * std::max(event.Param1, 0);
    Intangible = emergeMs_ > 0;
  }

  bool Move(double a) override {
    const int half = half_;
    if (Intangible) {
      Age += static_cast<int32_t>(std::lround(a));
      AnimPos = std::min<double>(half * static_cast<double>(Age) / emergeMs_, std::max(half - 1, 0));
      if (Age < emergeMs_) return false;
      Intangible = false;
    }
    if (half > 0 && AnimStart != half) {
      AnimStart = half;
      AnimCount -= half;
      AnimPos = 0;
      AnimSpeed = Record().AnimSpeed;
      AnimLooped = AnimCount > 1;
    }
    X += a * VX;
    Y += a * VY;
    const double sy = ScreenY();
    if (LeftBehind(*this) || sy < -2.0 * Height || sy > kScreenBottom) {
      Leave();
      return false;
    }
    return true;
  }

private:
  int emergeMs_ = 0;
  int half_ = 0;   // the first half of the frames emerges, the second flies
};

}  // namespace

TEnemigo* NewEnemigo12(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo12>(context, event);
}

}  // namespace game
