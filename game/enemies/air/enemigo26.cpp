// Kind 26, the splitting cell: stays with the stage and lunges at its target ship like kind 23
// (bursts of 500 ... 1499 ms over a share of the distance, at most 500 px); near the left edge
// (screen X below its width) it moves right at s instead. After its first 5000 ms, early in any
// lunge (chance 1 in 100 per step), it splits, as often as the draw holds (while fewer than 16
// cells live, so a swarm left alone cannot swamp the frame): it plays the second half of its frames,
// shifts down-left and a new cell appears up-right of it, aiming at the nearest ship. Gone 80 px
// off the left edge. KillScore 200.
#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "stageformat/enemy_ini.h"
#include "game/enemies/kinds.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int32_t kRipeMs = 5000;
constexpr int kMostCells = 16;

int LiveCells(const EnemyContext& context) {
  int n = 0;
  for (const TEnemigo* enemy : *context.enemies)
    n += enemy->ClaseLetter() == 'N' && enemy->KindNumber == 26 && !enemy->IsDead() ? 1 : 0;
  return n;
}

class TEnemigo26 : public TAirEnemy {
public:
  TEnemigo26(EnemyContext& context, const stage::TEvento& e) : TAirEnemy(context, e, 26), event_(e) {
    KillScore = 200;
    half_ = AnimCount / 2;
    ShowHalf(0);
  }

  bool Move(double a) override {
    if (State == 1) {   // splitting: the second half plays once
      if (AnimPos >= AnimCount - 1 || AnimSpeed <= 0) Split();
      return true;
    }
    if (!Drift.active && Target && Random(3) == 0) {
      const double span = 500 + Random(1000);
      const double share = 6 + Random(14);
      VX = std::clamp((Target->X - X) / share, -500.0, 500.0) / span;
      VY = std::clamp((Target->Y - Y) / share, -500.0, 500.0) / span;
      Drift.Start(span);
      Age = 0;
    }
    if (Drift.active) Drift.Step(a, VX, VY);
    if (ScreenX() < Width) VX = EnemySpeed;
    X += a * VX;
    Y += a * VY;
    if (AuxTimer > kRipeMs && Age < 2000 && Random(100) == 0 && LiveCells(Context()) < kMostCells) {
      State = 1;
      ShowHalf(half_);
    }
    if (ScreenX() < -80) {
      Leave();
      return false;
    }
    return true;
  }

private:
  void ShowHalf(int start) {
    const int total = half_ * 2;
    AnimStart = start;
    AnimCount = std::max(start == 0 ? half_ : total - half_, 1);
    AnimPos = 0;
    AnimLooped = start == 0 && AnimCount > 1;
    AnimSpeed = Record().AnimSpeed;
  }
  void Split() {
    State = 0;
    ShowHalf(0);
    X -= Width / 4.0;
    Y += Height / 4.0;
    TAirEnemy* twin = MakeAirEnemy(Context(), 26, event_);
    if (!twin) return;
    twin->X = X + Width / 2.0;
    twin->Y = Y - Height / 2.0;
    twin->Z = Z;
    twin->EnemySpeed = EnemySpeed;
    twin->ShotChance = ShotChance;
    twin->Group = 0;
    twin->Target = PlayerAt(Context(), NearestPlayer(Context(), twin->Y, twin->X));
    twin->CarriesCapsule = false;
  }

  stage::TEvento event_;   // Valor and Variante for the twin
  int half_ = 0;
};

}  // namespace

TEnemigo* NewEnemigo26(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TEnemigo26>(context, event);
}

}  // namespace game
