#include "game/enemies/kinds.h"

#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/shell/frame_loop.h"
#include "platform/automation.h"

namespace game {

// The makers, one per kind file.
TEnemigo* NewEnemigo1(EnemyContext&, const stage::TEvento&);   // air/enemigo1.cpp
TEnemigo* NewEnemigo4(EnemyContext&, const stage::TEvento&);   // air/enemigo4.cpp
TEnemigo* NewEnemigo5(EnemyContext&, const stage::TEvento&);   // air/enemigo5.cpp

namespace {

struct KindRow {
  char clase;
  int numero;
  EnemyFactory make;
};

constexpr KindRow kKinds[] = {
    // Air enemies, class "N" (air/)
    {'N', 1, NewEnemigo1},
    {'N', 4, NewEnemigo4},
    {'N', 5, NewEnemigo5},
    // Ground bases, class "B" (bases/)
    // Bosses, class "M" (bosses/)
};

}  // namespace

EnemyFactory FindKind(char clase, int numero) {
  for (const KindRow& row : kKinds)
    if (row.clase == clase && row.numero == numero) return row.make;
  return nullptr;
}

int ShotChanceOf(int probDisparo) { return probDisparo == 0 ? 0 : 404 - 4 * probDisparo; }

TEnemigo* SpawnEnemy(EnemyContext& context, const stage::TEvento& event) {
  const EnemyFactory make = FindKind(event.ClaseLetter(), event.Numero);
  if (!make) {
    if (context.automation)
      context.automation->TraceEvent("enemy_unknown", {{"id", event.Valor},
                                                       {"class", event.Clase},
                                                       {"kind", event.Numero},
                                                       {"variant", event.Variante}});
    return nullptr;
  }
  TEnemigo* enemy = make(context, event);
  enemy->X = event.X;
  enemy->Y = event.Y;
  enemy->Z = event.Z;
  enemy->EnemySpeed = event.Velocidad / 256.0;
  enemy->ShotChance = static_cast<int16_t>(ShotChanceOf(event.ProbDisparo));
  enemy->Group = 0;
  enemy->Target = PlayerAt(context, event.TargetPlayer);
  enemy->Orden = event.Orden;
  enemy->Param1 = event.Param1;
  enemy->Param2 = event.Param2;
  enemy->Spawned(event);
  enemy->Trace("enemy_spawn", {{"id", enemy->EnemyId},
                               {"class", enemy->Clase},
                               {"kind", enemy->KindNumber},
                               {"variant", enemy->Variante},
                               {"x", std::lround(enemy->X)},
                               {"y", std::lround(enemy->Y)},
                               {"lead", context.frame ? std::lround(context.frame->LeadPosition) : 0L}});
  if (context.Hosting() && context.Online() && context.announceSpawn) context.announceSpawn(event);
  return enemy;
}

}  // namespace game
