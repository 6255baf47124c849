// Kind 28, the coral cluster: stays where it is and grows. For Param1 x 1000 ms (its budget,
// shared with what grows from it) it buds a new cluster beside itself now and then while it is on
// screen: above, right, below or left (Param2 1 ... 4), or on the first free side from a random
// one (Param2 0); a side is taken when another cluster lies within a quarter of its width there.
// It plays its budding frames once, then its grown frames at a random slower speed; once grown it
// buds no more if it has budded before. At most 100 clusters live at once. Its depth shifts a little now and then so that the
// clusters overlap irregularly. Never carries a capsule. Gone 100 px off the left edge.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "stageformat/enemy_ini.h"

namespace game {
namespace {

constexpr int kMostClusters = 100;   // alive at once: a screen full of coral is enough

struct Side {
  double dx, dy;   // in widths and heights
};
constexpr Side kSides[] = {{0, -0.5}, {0.5, 0}, {0, 0.5}, {-0.5, 0}};   // up, right, down, left

class TEnemigo28 : public TAirEnemy {
public:
  TEnemigo28(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 28), event_(e) {
    CarriesCapsule = false;
    event_.Capsula = false;
    total_ = AnimCount;
    half_ = std::max(AnimCount / 2, 1);
    AnimCount = half_;
    AnimLooped = half_ > 1;
    reach_ = Width / 4;
    wait_ = NextWait();
    depthClock_ = NextDepthChange();
  }

  void Spawned(const stage::TEvento&) override {
    home_ = Z;
    budget_ = 1000.0 * Param1;
    wait_ = NextWait();
  }

  bool Move(double a) override {
    budget_ -= a;
    if (!settled_) {
      if (AnimPos < lastPos_ || half_ == 1) Settle();
      lastPos_ = AnimPos;
    }
    depthClock_ -= a;
    if (depthClock_ <= 0) {
      depthClock_ = NextDepthChange();
      Z = settled_ ? home_ + Random(3) - 1 : home_ + 1;
    }
    const double sx = ScreenX(), sy = ScreenY();
    if (budget_ > 0 && sx >= 0 && sx <= kOnScreenWidth && sy >= 0 && sy <= kScreenBottom && Age > wait_ &&
        !(grown_ && settled_)) {
      Age = 0;
      wait_ = NextWait();
      Bud();
    }
    if (sx < -100) {
      Leave();
      return false;
    }
    return true;
  }

private:
  int NextWait() const {
    if (EnemySpeed == 0) return Random(150) * 16 + 120;
    return Random(200) + static_cast<int>(std::lround((0.390625 - EnemySpeed) * 1024)) + 60;
  }
  int NextDepthChange() const { return 200 + Random(200); }

  void Settle() {
    settled_ = true;
    if (total_ >= 2) AnimStart = half_;
    AnimPos = 0;
    AnimSpeed = Record().AnimSpeed / (2 + Random(4));
  }

  bool Free(double x, double y) const {
    int clusters = 0;
    for (const TEnemigo* other : *Context().enemies)
      clusters += other->KindNumber == 28 && other->ClaseLetter() == 'N' ? 1 : 0;
    if (clusters >= kMostClusters) return false;
    for (const TEnemigo* other : *Context().enemies)
      if (other != this && other->KindNumber == 28 && other->ClaseLetter() == 'N' && !other->IsDead() &&
          std::fabs(other->X - x) < reach_ && std::fabs(other->Y - y) < reach_)
        return false;
    return true;
  }

  void Bud() {
    int side = -1;
    if (Param2 >= 1 && Param2 <= 4) {
      side = Param2 - 1;
    } else {
      const int first = Random(4);
      for (int i = 0; i < 4 && side < 0; ++i)
        if (const Side& s = kSides[(first + i) % 4]; Free(X + s.dx * Width, Y + s.dy * Height)) side = (first + i) % 4;
    }
    if (side < 0) return;
    const double x = X + kSides[side].dx * Width, y = Y + kSides[side].dy * Height;
    if (!Free(x, y)) return;
    auto* bud = Context().engine->Make<TEnemigo28>(Context(), event_);
    bud->X = x;
    bud->Y = y;
    bud->Z = bud->home_ = home_;
    bud->EnemySpeed = EnemySpeed;
    bud->ShotChance = ShotChance;
    bud->Target = Target;
    bud->Orden = Orden;
    bud->Param1 = Param1;
    bud->Param2 = Param2;
    bud->budget_ = budget_;
    bud->wait_ = bud->NextWait();
    grown_ = true;
  }

  stage::TEvento event_;   // Valor and Variante for the buds
  int total_ = 1, half_ = 1;
  double reach_ = 0, budget_ = 0, depthClock_ = 0, lastPos_ = 0;
  int home_ = 0, wait_ = 0;
  bool settled_ = false, grown_ = false;
};

}  // namespace

TEnemigo* NewEnemigo28(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo28>(context, event);
}

}  // namespace game
