#pragma once
// What the players' shots and shields ask of the enemies: who is under a point, hitting one,
// the ground bases a homing missile may choose, and the spark a shot leaves.
#include <cstdint>
#include <vector>

namespace game {

struct EnemyContext;
class TJugador;
class TEnemigo;

// The first enemy of the game's list whose picture is under the point (intangible ones never).
TEnemigo* EnemyUnder(const EnemyContext& context, double x, double y);
// The enemies a shot may touch in the tests of one step: those whose rectangles meet a box
// around the shot's way, gathered in one walk of the game's list, in its order. A point inside
// the box is tested against them alone and finds what EnemyUnder finds, as nothing moves, comes
// or goes between the walk and the tests but what the shot does itself, and the shot forgets
// them before it hits, sparks or breaks anything. Any other point is tested as EnemyUnder does.
class EnemiesNear {
public:
  void Gather(const EnemyContext& context, double left, double top, double right, double bottom);
  void Forget() { gathered_ = false; }
  TEnemigo* Under(const EnemyContext& context, double x, double y) const;

private:
  bool gathered_ = false;
  double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  std::vector<TEnemigo*> near_;
};
// The enemy's Hit for `attacker`; the damage it absorbed.
int HitEnemyFor(TEnemigo& enemy, TJugador* attacker, double x, int damage, double y);
// The living ground base (not dying, destructible) whose centre is nearest to the point, the
// first found winning a tie, when it is nearer than `reach`; else none.
TEnemigo* NearestBase(const EnemyContext& context, double x, double y, double reach);
// Whether `base`, created as number `sequence` of the sprite engine, is still a living ground base
// that is not dying. The number tells a freed base from a new one that took its memory.
bool BaseStillThere(const EnemyContext& context, const TEnemigo* base, uint64_t sequence);
// The centre of an enemy's vulnerable box, in world pixels.
void CoreCentre(const TEnemigo& enemy, double& x, double& y);
// A spark (explosion kind 5) centred at the point.
void SparkAt(EnemyContext& context, double x, double y);

}  // namespace game
