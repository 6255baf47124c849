/*
 * These are the point and box queries the players' weapons make over the game's enemy and base
 * lists. EnemiesNear narrows the enemy list once per step with Gather and answers points inside
 * its box from that shorter list. A point outside the box, or any query before Gather or after
 * Forget, goes to the full scan of EnemyUnder. The base queries pick a homing target and later
 * check that the same base still stands.
 */
#include "game/player/shots/enemy_contact.h"

#include <algorithm>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_context.h"
#include "game/enemies/explosion.h"
#include "game/enemies/geometry.h"
#include "game/player/collision.h"

namespace game {

TEnemigo* EnemyUnder(const EnemyContext& context, double x, double y) {
  const PointOnSprite under{x, y};
  for (TEnemigo* enemy : *context.enemies)
    if (!enemy->IsDead() && under(*enemy)) return enemy;
  return nullptr;
}

void EnemiesNear::Gather(const EnemyContext& context, double left, double top, double right, double bottom) {
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  near_.clear();
  // Whatever PointOnSprite finds at a point of the box starts left of or at the point and ends
  // right of it (the same sums as its own), so it meets the box.
  for (TEnemigo* enemy : *context.enemies)
    if (!enemy->IsDead() && enemy->X <= right && enemy->X + enemy->Width > left && enemy->Y <= bottom &&
        enemy->Y + enemy->Height > top)
      near_.push_back(enemy);
  gathered_ = true;
}

TEnemigo* EnemiesNear::Under(const EnemyContext& context, double x, double y) const {
  // Outside the box, or with no gather, the whole list is walked. Dead entries are skipped again
  // because an enemy can die between Gather and the query.
  if (!gathered_ || !(left_ <= x && x <= right_ && top_ <= y && y <= bottom_)) return EnemyUnder(context, x, y);
  const PointOnSprite under{x, y};
  for (TEnemigo* enemy : near_)
    if (!enemy->IsDead() && under(*enemy)) return enemy;
  return nullptr;
}

int HitEnemyFor(TEnemigo& enemy, TJugador* attacker, double x, int damage, double y) {
  return enemy.Hit(attacker, x, damage, y);
}

TEnemigo* NearestBase(const EnemyContext& context, double x, double y, double reach) {
  TEnemigo* nearest = nullptr;
  double best = reach;
  for (TEnemigo* base : *context.bases) {
    if (base->IsDead() || base->Dying || !base->Destructible) continue;
    const double d = Distance(x, y, base->CentreX(), base->CentreY());
    // The test is strictly nearer. A base exactly at `reach` is never chosen, and of two bases at
    // equal distance the first in the list stays.
    if (d < best) {
      best = d;
      nearest = base;
    }
  }
  return nearest;
}

bool BaseStillThere(const EnemyContext& context, const TEnemigo* base, uint64_t sequence) {
  const auto& bases = *context.bases;
  // A null pointer is never still there. The list search comes before any read through the
  // pointer, so a freed base is not dereferenced.
  return base && std::find(bases.begin(), bases.end(), base) != bases.end() && base->Sequence() == sequence &&
         !base->IsDead() && !base->Dying;
}

void CoreCentre(const TEnemigo& enemy, double& x, double& y) {
  // For example, X = 100, CoreLeft 10 and CoreRight 30 give x = 120.
  x = enemy.X + enemy.CoreLeft + (enemy.CoreRight - enemy.CoreLeft) / 2.0;
  y = enemy.Y + enemy.CoreTop + (enemy.CoreBottom - enemy.CoreTop) / 2.0;
}

void SparkAt(EnemyContext& context, double x, double y) { TExplosion::Create(context, kSparkKind, x, y); }

}  // namespace game
