#pragma once
// TBase: what the fifteen ground-base kinds (class "B", base01.cpp ... base15.cpp) share. A base
// keeps a copy of its kind's record, shoots from its muzzle, is hit only inside its core box, is
// listed in `Bases` (homing missiles aim at them) and is networked: its decisions are taken when
// playing alone or hosting, and a guest follows the host's enemy messages (ApplySync).
#include "game/enemies/enemigo.h"
#include "game/enemies/parts.h"
#include "stageformat/enemy_ini.h"

namespace game {

inline constexpr int kReleaseReach = 600;   // a base releases only toward a ship this near
inline constexpr int kBehindMargin = 400;   // a base this far left of the screen (plus twice its width) is removed

class TBase : public TEnemigo {
public:
  // The TEnemigo of class "B" for the event's Valor and Variante; the record of (kind, variant)
  // copied; muzzle and core box from it; listed in Bases. Then the kind's picture "Base_NN",
  // the event's capsule, networked, KillScore 500, HitScore 0, explosions 1 and 3, CanShoot =
  // NormalShoot. A kind whose animation the host drives (`hostAnimated`) does not animate on a
  // guest.
  TBase(EnemyContext& context, const stage::TEvento& event, int kind, bool hostAnimated = false);

  stage::TInfoBase Info;

  // A base left behind the screen (its screen X below -(2 x Width + 400)) is removed. Destroyed
  // bases run Die once (a guest learns of it from the host's Dying flag) and a wreck
  // no longer collides. True when the base is destroyed: its kind's behaviour stops.
  bool Finished();
  void Die() override;
  // Whether Die has run since the base was made (or revived).
  bool HasDied() const { return died_; }
  // The revival of kind 6: alive again, Die may run again.
  void Revive();

  // A kind's part picture "Bas<i>_NN" (i 2...6) in the base's variant.
  Held<TParte> MakeBasePart(int i, int z);
  // A plain sprite (no enemy) of the part picture "Bas<i>_NN".
  Held<TPieza> MakeBasePiece(int i, int z);
  // The release of an air enemy from the muzzle: Target becomes the ship nearest to the muzzle;
  // only when it is nearer than `reach` is the enemy made (centred on the muzzle unless the
  // order says where), with the base's capsule. Returns it, or none.
  TEnemigo* Release(LaunchOrder order, int reach = kReleaseReach, bool placed = false);
  // A TEnemigo15 dart of `variant` from the muzzle: speed max(EnemySpeed, 0.015625), no random
  // shots, an aimed start at the base's target.
  TEnemigo* ReleaseDart(const char* variant);
  double MuzzleWorldX() const { return X + MuzzleX; }
  double MuzzleWorldY() const { return Y + MuzzleY; }
  // The frame shown (AnimStart + AnimPos, truncated).
  int Frame() const { return CurrentFrame(); }
  int Frames() const { return AnimCount; }
  void ShowFrame(int frame) { AnimPos = frame - AnimStart; }
  // A random draw that holds with chance 1 in n (never for n <= 0).
  bool OneIn(int n) const { return n > 0 && Random(n) == 0; }

private:
  bool died_ = false;
};

// The opening turret of kinds 3, 4 and 6: with chance 1 in ShotChance per step 1000 ms more
// open time; open it shows `openFrame` and is destructible, closed `closedFrame` and is not;
// while more than 300 ms stay open, with chance 1 in 8 per step a dart is released. Returns
// whether it is open.
bool TurretStep(TBase& base, double& openMs, double a, int closedFrame, int openFrame);
// Kinds 2 and 15: below screen Y 497 the base comes back at -Height, above -Height - 20 at 480.
void WrapThroughScreen(TEnemigo& base);
// The slowest speed a released air enemy gets, px per ms.
inline constexpr double kLeastReleaseSpeed = 0.015625;

// The base record of a kind and variant in the running stage (or the context's records), else the
// built-in defaults.
const stage::TInfoBase& BaseRecord(const EnemyContext& context, int kind, char variant);

}  // namespace game
