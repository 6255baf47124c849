/*
 * Clears a stage's enemy state and answers whether an enemy Id is alive. One pass over the
 * engine's sprites kills enemies, enemy shots, capsules and explosions. The context's lists and Id
 * table are then emptied.
 */
#include "game/enemies/enemy_wiring.h"

#include <algorithm>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_context.h"
#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/player/capsula.h"

namespace game {

void ClearEnemySprites(EnemyContext& context) {
  for (const auto& sprite : context.engine->Sprites()) {
    platform::Sprite* s = sprite.get();
    // Sprites of any other type are left untouched.
    if (dynamic_cast<TEnemigo*>(s) || dynamic_cast<TDisparoEnemigo*>(s) || dynamic_cast<TCapsula*>(s) ||
        dynamic_cast<TExplosion*>(s)) {
      // Hidden as well as marked dead, so nothing of it is drawn while it waits to be removed.
      s->Visible = false;
      s->Dead();
    }
  }
  context.enemies->clear();
  context.bases->clear();
  // Every slot of the Id table goes back to null, so no entry points at a sprite just marked dead.
  context.enemyById->fill(nullptr);
}

bool EnemyAlive(const EnemyContext& context, int id) {
  // An enemy already marked dead does not count. When several enemies share an Id, any living one
  // makes the answer true.
  return std::any_of(context.enemies->begin(), context.enemies->end(),
                     [id](const TEnemigo* e) { return e->EnemyId == id && !e->IsDead(); });
}

}  // namespace game
