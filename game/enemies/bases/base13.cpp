// Kind 13, the mine tower: grows a storey every 3.2 s up to its last frame and, every 3.2 to 6.2
// s, launches four TEnemigo23 mines from its top (from its foot, downward, for variants B and D)
// when a ship is within 600 px.
#include <cmath>

#include "game/enemies/bases/base.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kGrowMs = 3200;
constexpr double kMineVX[4] = {-0.15, -0.1, 0.1, 0.15};
constexpr double kMineVY[4] = {0.1, 0.15, 0.15, 0.1};

class TBase13 : public TBase {
public:
  TBase13(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 13, true) {
    KillScore = 1500;
    AnimSpeed = 0;
    AnimLooped = false;
    NextVolley = kGrowMs + Random(3000);
  }

  int32_t NextVolley = 0;

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      if (AuxTimer >= kGrowMs && Frame() < Frames() - 1) {
        AuxTimer = 0;
        ShowFrame(Frame() + 1);
      }
      if (ShotTimer > NextVolley) {
        ShotTimer = 0;
        NextVolley = kGrowMs + Random(3000);
        ShotFired = true;
        Mines();
      }
    } else if (FireNow) {
      FireNow = false;
      Mines();
    }
    TEnemigo::Step(a);
  }

private:
  void Mines() {
    const double mx = MuzzleWorldX();
    Target = PlayerAt(Context(), NearestPlayer(Context(), MuzzleWorldY(), mx));
    if (!Target || std::hypot(Target->CentreX() - mx, Target->CentreY() - MuzzleWorldY()) >= kReleaseReach) return;
    const char v = VarianteLetter();
    const bool down = v == 'B' || v == 'D';
    const int frame = Frame();
    for (int i = 0; i < 4; ++i) {
      LaunchOrder order;
      order.kind = 23;
      order.variant = Random(5) == 0 ? "B" : "A";
      order.capsule = CarriesCapsule;
      order.centreX = mx;
      order.centreY = down ? Y + Height - MuzzleY + 15 * frame : MuzzleWorldY() - 15 * frame;
      order.z = Z;
      order.speed = EnemySpeed;
      order.shotChance = ShotChance;
      order.target = Target;
      order.slowMs = 150 + Random(350);
      order.moving = true;
      order.vx = kMineVX[i];
      order.vy = down ? kMineVY[i] : -kMineVY[i];
      if (TEnemigo* mine = ReleaseAirEnemy(Context(), *this, order)) mine->Age = 0;
    }
  }
};

}  // namespace

TEnemigo* NewBase13(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase13>(context, event);
}

}  // namespace game
