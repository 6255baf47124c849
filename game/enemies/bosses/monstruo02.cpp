// Boss kind 2, the battleship: rises from below the screen to its middle, then (in place, its
// 10 s of invulnerability counting from there) follows a ship up and down firing all emitters.
#include <algorithm>

#include "game/enemies/bosses/monstruo.h"
#include "game/player/jugador.h"

namespace game {

// Kinds 2 and 10 in place: the volley and the vertical decisions toward a ship, between `top`
// and `bottom` for the centre. Returns whether a decision was due (kind 10 may dash instead).
bool VerticalDecision(TMonstruo& boss, int top, int bottom, int edgeTop, int edgeBottom) {
  const bool volley = boss.ShotTimer > boss.VolleyDelay && boss.ShotChance > 0;
  if (volley) boss.Volley(1, 10, true);
  const double cy = boss.CentreY();
  if (!volley && boss.AuxTimer <= boss.DecisionTime && cy >= top && cy <= bottom) return false;
  boss.AuxTimer = 0;
  boss.DecisionTime = 2000 + boss.Random(3000);
  boss.VolleyDelay = boss.ShotInterval + boss.Random(8 * boss.ShotChance);
  const TJugador* ship = PlayerAt(boss.Context(), PickTarget(boss.Context(), boss.Y, boss.X));
  if (boss.Y < edgeTop) boss.DirV = 1;
  else if (boss.Y > edgeBottom - boss.Height) boss.DirV = -1;
  else boss.DirV = ship && cy > ship->CentreY() ? -1 : 1;
  return true;
}

namespace {

constexpr double kStartY = 700;

class TMonstruo2 : public TMonstruo {
public:
  TMonstruo2(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 2) {}

  bool InPlace = false;

  void Spawned(const stage::TEvento& e) override {
    (void)e;
    Y = kStartY;
  }

  void KindStep(double a) override {
    if (!OnHost()) {
      if (FireNow) Volley(1, 10, false);
      return;
    }
    if (!InPlace) {
      Y -= EnemySpeed * a;
      if (ScreenY() < (480 - Height) / 2.0) {
        InPlace = true;
        Age = 0;
        SyncA = kInPlacePart;
        Trace("boss_in_place", {{"id", EnemyId}});
      }
      return;
    }
    if (FireNow) Volley(1, 10, false);
    VerticalDecision(*this, 10, 460, 20, 460);
    if (ShotTimer > 500) Y += DirV * EnemySpeed * a;
  }
};

}  // namespace

TEnemigo* NewMonstruo2(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo2>(context, event);
}

}  // namespace game
