// Kind 7, the sentinel pod: waits 2 s, moves 1.2 s vertically (up for variants B and D), then
// every 2.5 s opens for half a second (the only time it can be hurt) and, 250 ms into the
// opening, fires a ring of eight straight shots when a ship is within 600 px.
#include <cmath>

#include "game/enemies/bases/base.h"
#include "game/enemies/enemy_shots.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kWaitMs = 2000, kMoveMs = 1200, kCycleMs = 2500, kClosedMs = 2000, kRingDelayMs = 250;
constexpr int kRingSpeed = 4;
constexpr double kRing[8][2] = {{0, -1}, {0.8, -0.8}, {1, 0}, {0.8, 0.8}, {0, 1}, {-0.8, 0.8}, {-1, 0}, {-0.8, -0.8}};

class TBase7 : public TBase {
public:
  TBase7(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 7, true) {
    AnimSpeed = 0;
    AnimLooped = false;
    Destructible = false;
  }

  int State = 0;
  bool Fired = false;   // the ring of this opening

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      Decide(a);
    } else {
      Destructible = Frame() == 1;
      if (FireNow) {
        FireNow = false;
        Ring();
      }
    }
    TEnemigo::Step(a);
  }

private:
  void Decide(double a) {
    if (State == 0) {
      if (Age > kWaitMs) {
        Age = 0;
        State = 1;
      }
      return;
    }
    if (State == 1) {
      const char v = VarianteLetter();
      Y += (v == 'B' || v == 'D' ? -1 : 1) * EnemySpeed * a;
      if (Age > kMoveMs) {
        Age = 0;
        State = 2;
      }
      return;
    }
    const int cycle = Age % kCycleMs;
    const bool open = cycle >= kClosedMs;
    ShowFrame(open ? 1 : 0);
    Destructible = open;
    if (!open) Fired = false;
    else if (!Fired && cycle >= kClosedMs + kRingDelayMs) {
      Fired = true;
      const TJugador* ship = PlayerAt(Context(), NearestPlayer(Context(), MuzzleWorldY(), MuzzleWorldX()));
      if (ship && std::hypot(ship->CentreX() - MuzzleWorldX(), ship->CentreY() - MuzzleWorldY()) < kReleaseReach) {
        ShotFired = true;
        Ring();
      }
    }
  }

  void Ring() {
    for (const auto& d : kRing)
      Context().engine->Make<TDisparoEnemigoNormal2>(Context(), kRingSpeed, "DisparoEnemigo", 0.0, d[1], d[0],
                                                     MuzzleWorldY(), MuzzleWorldX());
  }
};

}  // namespace

TEnemigo* NewBase7(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase7>(context, event);
}

}  // namespace game
