// Boss kind 7, the armed crab: drifts toward a ship while two arms of six parts reach for the
// ship nearest to each tip; volleys of emitters 1-10 every ShotInterval.
#include "game/enemies/bosses/monstruo.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kParts = 6;
constexpr double kPartAnimSpeed = 0.01220703125;

class TMonstruo7 : public TMonstruo {
public:
  TMonstruo7(EnemyContext& context, const stage::TEvento& e, std::vector<Arm> arms)
      : TMonstruo(context, e, 7), Arms(std::move(arms)) {
    ShotInterval = 2000;
    DirV = 0;
    DirH = -1;
  }
  ~TMonstruo7() override {
    // The arms' parts are released with the boss, told whether it was dying.
    for (Arm& arm : Arms) ReleaseParts(arm, Dying);
  }

  std::vector<Arm> Arms;
  // Each tip's turning angle, kept from step to step for TurnTip, starting at 180.
  double Heading[2] = {180, 180};
  // The boss's position at the previous step on a guest, for FollowBoss to move the arms by the
  // difference.
  double LastX = 0, LastY = 0;
  bool LastKnown = false;

  void KindStep(double a) override {
    if (OnHost()) {
      if (FireNow || (ShotTimer > ShotInterval && ShotChance > 0)) Volley(1, 10, !FireNow);
      Drift(kDrift4, a);
    } else {
      if (FireNow) Volley(1, 10, false);
      FollowBoss(Arms, *this, LastX, LastY, LastKnown);
    }
    for (size_t j = 0; j < Arms.size(); ++j) {
      Arm& arm = Arms[j];
      // An arm is left alone once it is not whole or any of its parts is gone.
      if (arm.size() != kParts || AnyGone(arm)) continue;
      TParte& tip = *arm.back().get();
      const TJugador* ship = PlayerAt(Context(), NearestPlayer(Context(), tip.Y, tip.X));
      // With no ship the tip aims 100 to the left of itself at its own height.
      const double gx = ship ? ship->X : tip.X - 100, gy = ship ? ship->Y : tip.Y;
      TParte& root = *arm[0].get();
      // Arm 0's root sits a sixth of the width and a quarter of the height from the top left; arm
      // 1's root is centred on the boss.
      if (j == 0) {
        root.X = X + Width / 6.0;
        root.Y = Y + Height / 4.0;
      } else {
        root.X = CentreX() - root.Width / 2.0;
        root.Y = CentreY() - root.Height / 2.0;
      }
      // Each part follows the one before it toward the goal, root outward, so the chain trails its
      // pinned root.
      for (size_t n = 1; n < arm.size(); ++n) ChainStep(*arm[n].get(), *arm[n - 1].get(), gx, gy, EnemySpeed, EnemySpeed, a);
      TurnTip(tip, Heading[j], gx, gy, 1, a);
    }
  }

  void Moved(double dx, double dy) override { MoveArms(Arms, dx, dy); }
  // With span 10 the root sinks with the boss and the tip (part 5) only half as far.
  void Sink(double dy) override { SinkArms(Arms, dy, 10); }
};

}  // namespace

TEnemigo* NewMonstruo7(EnemyContext& context, const stage::TEvento& event) {
  // Parts use only the variant's first letter, "A" when the event has none.
  const std::string variant = event.Variante.empty() ? "A" : event.Variante.substr(0, 1);
  std::vector<Arm> arms(2);
  for (int j = 0; j < 2; ++j)
    for (int n = 0; n < kParts; ++n)
      arms[j].push_back(MakeArmPart(context, n == kParts - 1 ? "Bos3_07" : "Bos2_07", variant,
                                    event.Z + (j == 0 ? -1 : 1), 3, kPartAnimSpeed));
  return context.engine->Make<TMonstruo7>(context, event, std::move(arms));
}

}  // namespace game
