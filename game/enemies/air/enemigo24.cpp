// Kind 24, the jumping beast: keeps to the screen and walks the floor (the ceiling for "C", "D")
// toward the nearest ship. It jumps when that ship is within 150 px and more than 100 px ahead,
// and also every 4000 ... 6999 ms; a jump is an arc that ends when its feet meet the ground (after
// 100 ms). A wall ahead turns it round, after which it keeps that way for 2000 ms. Its picture
// holds a right-facing and a left-facing half. Gone below screen Y 500, above -100, or 200 px off
// the left edge.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/walker.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int32_t kJumpHeldMs = 1536;
constexpr int32_t kLandAfterMs = 100;
constexpr int32_t kKeepTurnMs = 2000;

class TEnemigo24 : public TAirEnemy {
public:
  TEnemigo24(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 24) {
    Flag = OnCeiling(*this);
    AnimCount = std::max(AnimCount / 2, 1);
    nextJump_ = NextJump();
  }

  bool Move(double a) override {
    KeepToScreen(*this);
    const double step = a * EnemySpeed;
    const int down = Flag ? -1 : 1;   // toward the ground
    const TJugador* ship = PlayerAt(Context(), NearestPlayer(Context(), Y, X));
    sinceTurn_ += a;
    if (State == 0) {
      if (ship && sinceTurn_ >= kKeepTurnMs) Facing = ship->CentreX() >= CentreX() ? 1 : -1;
      const double ahead = ship ? (ship->CentreX() - CentreX()) * Facing : 0;
      nextJump_ -= a;
      if ((ship && Distance(ship->CentreX(), ship->CentreY(), CentreX(), CentreY()) <= 150 && ahead > 100) ||
          nextJump_ <= 0) {
        State = 1;
        jump_ = 0;
        nextJump_ = NextJump();
      }
    }
    const double front = Facing > 0 ? X + Width + 2 : X - 2;
    if (sinceTurn_ >= kKeepTurnMs && InGround(*this, front, CentreY())) {
      Facing = -Facing;
      sinceTurn_ = 0;
    }
    if (State == 1) {
      jump_ = std::min<double>(jump_ + a, kJumpHeldMs);
      const long n = ((std::lround(jump_ / 12 - 128) % 256) + 256) % 256;
      Y += down * step * std::cos(2 * kPi * n / 256);
      X += Facing * step;
      const double feet = Flag ? Y : Y + Height;
      if (jump_ > kLandAfterMs && InGround(*this, CentreX(), feet + down * 2)) State = 0;
    } else if (!FollowGround(*this, Flag, a)) {
      X += Facing * step;
    }
    AnimStart = Facing > 0 ? 0 : AnimCount;
    const double sy = ScreenY();
    if (sy > kScreenBottom || sy < -100 || ScreenX() < -200) {
      Leave();
      return false;
    }
    return true;
  }

private:
  double NextJump() const { return 4000 + Random(3000); }

  double jump_ = 0, nextJump_ = 0, sinceTurn_ = kKeepTurnMs;
};

}  // namespace

TEnemigo* NewEnemigo24(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo24>(context, event);
}

}  // namespace game
