#include "game/player/shots/enemy_contact.h"

namespace game {

// Until the enemies join the game there is nothing to hit.
TEnemigo* EnemyUnder(TF_Principal&, double, double) { return nullptr; }
int HitEnemyFor(TEnemigo&, TJugador*, double, int, double) { return 0; }
TEnemigo* NearestBase(TF_Principal&, double, double, double) { return nullptr; }
bool BaseStillThere(TF_Principal&, const TEnemigo*) { return false; }
void CoreCentre(const TEnemigo&, double& x, double& y) { x = y = 0; }
void SparkAt(TF_Principal&, double, double) {}

}  // namespace game
