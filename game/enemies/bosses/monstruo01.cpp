// Boss kind 1, the transformer: moves up and down (its centre between 60 and 400) and changes
// pose at random after 5 s; spread (the last frame) it fires emitters 1-6, folded (frame 0)
// emitters 7-10. It neither moves nor fires while changing pose.
#include <cmath>

#include "game/enemies/bosses/monstruo.h"

namespace game {
namespace {

constexpr int kPoseMs = 5000;

class TMonstruo1 : public TMonstruo {
public:
  TMonstruo1(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 1) {
    AnimLooped = false;
    PoseSpeed = AnimSpeed;
    AnimSpeed = 0;
  }

  int32_t PoseTimer = 0;
  bool Changing = true;
  bool Backward = false;
  double PoseSpeed = 0;

  void KindStep(double a) override {
    const int last = std::max(0, AnimCount - 1);
    if (!OnHost()) {
      const int frame = CurrentFrame();
      Changing = frame > 0 && frame < last;
      Backward = frame < last;
      if (FireNow) Volley(Backward ? 7 : 1, Backward ? 10 : 6, false);
      return;
    }
    PoseTimer += static_cast<int32_t>(a);
    if (CentreY() < 60) DirV = 1;
    else if (CentreY() > 400) DirV = -1;
    else if (Random(100) == 0) DirV = DirV == 0 ? 1 : -DirV;
    if (Changing) {
      AnimPos += (Backward ? -1 : 1) * a * PoseSpeed;
      if (!Backward && AnimPos >= last) {
        AnimPos = last;
        Changing = false;
      } else if (Backward && AnimPos <= 0) {
        AnimPos = 0;
        Changing = false;
      }
      return;
    }
    Y += DirV * EnemySpeed * a;
    if (Random(40) == 0) {
      if (PoseTimer > kPoseMs) {
        Backward = !Backward;
        Changing = true;
        PoseTimer = 0;
      }
    } else if ((ShotTimer > VolleyDelay && ShotChance > 0) || FireNow) {
      Volley(Backward ? 7 : 1, Backward ? 10 : 6, !FireNow);
      VolleyDelay = ShotInterval + Random(4 * ShotChance);
    }
  }
};

}  // namespace

TEnemigo* NewMonstruo1(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo1>(context, event);
}

}  // namespace game
