#pragma once
// The enemy kinds the game can make, by class letter and kind number, and SpawnEnemy, which
// makes the enemy of a stage event.
//
// Adding a kind: write its class in its own file (air/enemigoNN.cpp, bases/baseNN.cpp,
// bosses/monstruoNN.cpp) with one function that makes it,
//
//   TEnemigo* NewEnemigo4(EnemyContext& context, const stage::TEvento& event) {
//     return context.engine->Make<TEnemigo4>(context, event);
//   }
//
// and add that function to the table in kinds.cpp (its declaration and its row).
#include "game/enemies/enemy_context.h"
#include "stageformat/events_file.h"

namespace game {

class TEnemigo;

using EnemyFactory = TEnemigo* (*)(EnemyContext& context, const stage::TEvento& event);

// The maker of a kind; none for a kind that is not built or a number outside the kinds.
EnemyFactory FindKind(char clase, int numero);

// Makes the enemy of `event` (an enemy event of the stage): the kind's constructor, then what
// every kind takes from its event (position, depth, speed, shot chance, target, Orden, Param1,
// Param2; Group 0), then the kind's own Spawned. A kind that is not built creates nothing and is
// traced as "enemy_unknown". Traces "enemy_spawn"; the host of an online game announces it.
TEnemigo* SpawnEnemy(EnemyContext& context, const stage::TEvento& event);

// ShotChance of a ProbDisparo: 404 - 4 x ProbDisparo, 0 for 0 (never at random).
int ShotChanceOf(int probDisparo);

}  // namespace game
