#pragma once
// The enemies' part of a stage's start and end: the clearing of their sprites and the stage's
// test for a living enemy Id (scroll stops of event type 9). The game window plugs them in
// (game/shell/play_wiring.h).
namespace game {

struct EnemyContext;

// Marks every enemy, enemy shot, capsule and explosion dead and empties Enemies, Bases and
// EnemyById.
void ClearEnemySprites(EnemyContext& context);

// Whether an enemy with this Id is alive in the context's list of enemies.
bool EnemyAlive(const EnemyContext& context, int id);

}  // namespace game
