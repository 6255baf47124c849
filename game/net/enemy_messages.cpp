/*
 * Connects the network session to the enemies. Hooks on the session make enemies from spawn
 * descriptions, apply reported enemy states by id, and describe a live enemy back as a stage
 * event. Hooks on the enemy context append each local spawn to OutBuffer and send a stage-cleared
 * notice before calling the previous handler. ApplyEnemyState always applies damage, firing, dying
 * and sync, but moves the enemy only on a guest, with the same jump-or-glide rule used for remote
 * ships.
 */
#include "game/net/enemy_messages.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/enemies/kinds.h"
#include "game/net/session.h"
#include "game/player/jugador.h"
#include "game/shell/principal.h"

namespace game {

void ApplyEnemyState(TEnemigo& enemy, const net::EnemyState& state, bool onGuest, int lastSilence, int period) {
  enemy.TakeReportedDamage(state.syncA, state.damage);
  if (state.shotFired) enemy.FireNow = true;
  if (state.dying) enemy.Dying = true;
  enemy.ApplySync(state.syncA, state.syncB);
  if (!onGuest) return;
  double y = state.y;
  // Ground bases 2 and 15 hang from the ceiling when their state is positive.
  if (enemy.ClaseLetter() == 'B' && (enemy.KindNumber == 2 || enemy.KindNumber == 15) && state.syncA > 0) y = -y;
  const double x = state.x;
  const bool steady = lastSilence != 0;
  const double u = steady ? std::lround(1.2 * period) : 2.0 * period;
  const double limit = steady ? 100 : 200;
  if (std::hypot(x - enemy.X, y - enemy.Y) < limit && u > 0) {
    enemy.VelocityX = (x - enemy.X) / u;
    enemy.VelocityY = (y - enemy.Y) / u;
  } else {
    enemy.X = x;
    enemy.Y = y;
    enemy.VelocityX = enemy.VelocityY = 0;
  }
  // The frame is taken relative to AnimStart, never below 0.
  enemy.AnimPos = std::max(0, state.frame - static_cast<int>(enemy.AnimStart));
}

std::optional<stage::TEvento> DescribeEnemy(const TEnemigo& enemy) {
  if (enemy.Dying || enemy.IsDead()) return std::nullopt;
  stage::TEvento e;
  e.X = static_cast<int>(std::lround(enemy.X));
  e.Y = static_cast<int>(std::lround(enemy.Y));
  // Speed goes as a whole number of 1/256ths, so 1.5 becomes 384. ShotChance 40 gives ProbDisparo
  // 101 − 10 = 91, and 0 stays 0. An enemy without a target names player 1.
  e.Velocidad = static_cast<int>(std::lround(enemy.EnemySpeed * 256));
  e.FinFase = enemy.EndsStage;
  e.Capsula = enemy.CarriesCapsule;
  e.TargetPlayer = static_cast<int16_t>(enemy.Target ? enemy.Target->PlayerIndex : 1);
  e.ProbDisparo = enemy.ShotChance != 0 ? 101 - static_cast<int>(std::lround(enemy.ShotChance / 4.0)) : 0;
  e.Grupo = enemy.Group;
  e.Valor = enemy.EnemyId;
  e.Variante = enemy.Variante;
  e.Clase = enemy.Clase;
  e.Numero = enemy.KindNumber;
  e.Rand1 = e.Rand2 = e.Orden = e.Param1 = e.Param2 = 0;
  return e;
}

// The hooks keep references to window and session, so both must outlive them. apply returns false
// for an id out of range, unset or dead, and that feeds the guest's describe count. Each call
// wraps whatever stageCleared handler was set before it.
void InstallNetEnemyHooks(TF_Principal& window) {
  NetSession& session = *window.Session();
  EnemyContext& enemies = window.Enemigos();
  session.EnemyHooks.spawn = [&window](const stage::TEvento& e) { SpawnEnemy(window.Enemigos(), e); };
  session.EnemyHooks.apply = [&window, &session](const net::EnemyState& state, bool onGuest) {
    TEnemigo* enemy = state.id >= 0 && state.id < kEnemyIds ? window.EnemyById[state.id] : nullptr;
    if (!enemy || enemy->IsDead()) return false;
    ApplyEnemyState(*enemy, state, onGuest, session.LastSilence, window.Config.Conexiones.TiempoTramas);
    return true;
  };
  session.EnemyHooks.describe = [&window](int id) -> std::optional<stage::TEvento> {
    for (TEnemigo* enemy : window.Enemies)
      if (enemy->EnemyId == id) return DescribeEnemy(*enemy);
    return std::nullopt;
  };
  enemies.announceSpawn = [&window](const stage::TEvento& e) {
    const TJugador* me = window.LocalPlayer();
    window.OutBuffer += net::SpawnMessage(me ? me->PlayerIndex : net::kHostIndex, e);
  };
  auto cleared = enemies.stageCleared;
  enemies.stageCleared = [&session, cleared] {
    if (session.Connected()) session.SendStageCleared();
    if (cleared) cleared();
  };
}

}  // namespace game
