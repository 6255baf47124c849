// Boss kind 4, the beetle: drifts toward a ship; when the ship is well behind and below it, it
// shakes for 2 s and charges at it. A volley of emitters 1-10 every 2 s runs its animation on
// into the attack frames, and at frame 7 it throws a fan of seven spines ("Bos2_04").
#include <algorithm>
#include <cmath>

#include "game/enemies/bosses/monstruo.h"
#include "game/enemies/enemy_shots.h"
#include "game/player/jugador.h"

namespace game {
namespace {

// On the host the idle animation is cut to the first six frames; a volley lets it run to ten,
// frame 7 throws the fan and frame 8 is held during a charge.
constexpr int kIdleFrames = 6, kAttackFrames = 10, kFanFrame = 7, kHeldFrame = 8;
constexpr int kShakeMs = 2000;
constexpr int kSpineSpeed = 12;
// Seven spines, symmetric about the middle row; the spine constructor takes each row's values in
// the order first, third, second.
constexpr double kFan[7][3] = {{30, -0.5, -1},  {19, -0.7, -0.6}, {8, -0.9, -0.2}, {0, -1, 0},
                               {-8, -0.9, 0.2}, {-19, -0.7, 0.6}, {-30, -0.5, 1}};

class TMonstruo4 : public TMonstruo {
public:
  TMonstruo4(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 4) {
    if (OnHost()) AnimCount = std::min(AnimCount, kIdleFrames);
    ShotInterval = 2000;
    DirV = 0;
    DirH = -1;
  }

  bool FanArmed = false;
  bool Charging = false;

  void KindStep(double a) override {
    if (OnHost()) {
      // A volley stretches the animation into the attack frames and arms the fan, so the fan goes
      // out when frame 7 comes round.
      if (FireNow || (ShotTimer > ShotInterval && ShotChance > 0)) {
        Volley(1, 10, !FireNow);
        AnimCount = kAttackFrames;
        FanArmed = true;
      }
      Drift(kDrift4, a);
      // During the 2 s shake each axis jitters by -1.5 to 1.5 times a x EnemySpeed, since
      // Random(7) - 3 gives -3...3, halved.
      if (Charging && AuxTimer <= kShakeMs) {
        X += a * (Random(7) - 3) / 2.0 * EnemySpeed;
        Y += a * (Random(7) - 3) / 2.0 * EnemySpeed;
      }
      if (Charging && AuxTimer > kShakeMs) {
        AnimCount = kAttackFrames;
        AnimPos = kHeldFrame;
      }
    } else if (FireNow) {
      Volley(1, 10, false);
      FanArmed = true;
    }
    const int frame = static_cast<int>(AnimPos);
    const double sx = ScreenX(), sy = ScreenY();
    // FanArmed limits this to one fan per pass through frame 7, and only while on screen.
    if (frame == kFanFrame && FanArmed && sx >= 0 && sx <= kOnScreenWidth && sy >= 0 && sy <= kOnScreenHeight) {
      FanArmed = false;
      Trace("boss_fan", {{"id", EnemyId}});
      for (const auto& s : kFan)
        Context().engine->Make<TDisparoEnemigoNormal2>(Context(), kSpineSpeed, "Bos2_04" + Variante, s[0], s[2], s[1],
                                                       Y + MuzzleY, X + MuzzleX);
    }
    // Past the held frame, unless a charge is under way, the fan is re-armed and the host goes
    // back to frame 1 of the idle frames.
    if (frame > kHeldFrame && !(Charging && AuxTimer > kShakeMs)) {
      FanArmed = true;
      if (OnHost()) {
        AnimPos = 1;
        AnimCount = kIdleFrames;
      }
    }
  }

  void DriftDecided() override {
    Charging = false;
    const TJugador* t = Target;
    // A charge needs the target more than 200 left of the boss and its Y more than 50 beyond the
    // boss's.
    if (!t || !(t->X + 200 < X && t->Y - 50 > Y)) return;
    Charging = true;
    const double dx = t->CentreX() - CentreX(), dy = t->CentreY() - CentreY();
    // The larger component becomes 32 x EnemySpeed: dx = -300 and dy = 100 give DirH = -32 and
    // DirV of about 10.7, times EnemySpeed.
    const double larger = std::max(std::fabs(dx), std::fabs(dy));
    if (larger <= 0) return;
    DirH = static_cast<float>(dx / larger * 32 * EnemySpeed);
    DirV = static_cast<float>(dy / larger * 32 * EnemySpeed);
  }

  bool HoldsDrift() const override { return Charging && AuxTimer <= kShakeMs; }
};

}  // namespace

TEnemigo* NewMonstruo4(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo4>(context, event);
}

}  // namespace game
