#pragma once
// What the air kinds (class "N") share: the settings every kind's constructor makes, keeping
// to the screen, and the usual bounds.
#include "game/enemies/enemigo.h"

namespace game {

// The picture "EnemyNN" + variant with the record's animation; HitScore 0, KillScore 100,
// explosions 1 and 1, ShotInterval 2000, shooting on, the event's capsule, not networked.
void AirDefaults(TEnemigo& enemy, bool capsule);
// A kind that keeps to the screen adds the frame's scroll first, so its own motion is relative
// to the screen.
void KeepToScreen(TEnemigo& enemy);
// Screen X below -2 x Width: the enemy has left the screen for good.
bool LeftBehind(const TEnemigo& enemy);

}  // namespace game
