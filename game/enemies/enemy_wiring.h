#pragma once
// How the enemies are plugged into the game window: the context built from the window's own
// parts, the window's enemy pass, the end of a stage by an enemy, the clearing of the enemies'
// sprites when a stage starts or is unloaded, and the stage's test for a living enemy Id
// (scroll stops of event type 9).
namespace game {

class GameStages;
class TF_Principal;
struct EnemyContext;

EnemyContext EnemyContextOf(TF_Principal& window);

// The window's enemyPass hook and the game flow's clearSprites (at construction).
void InstallEnemyHooks(TF_Principal& window);
// The stage's enemyAlive and clearSprites (once the window has its stages).
void InstallEnemyStageHooks(TF_Principal& window, GameStages& stages);

// Marks every enemy, enemy shot, capsule and explosion dead and empties Enemies, Bases and
// EnemyById.
void ClearEnemySprites(EnemyContext& context);

// Whether an enemy with this Id is alive in the context's list of enemies.
bool EnemyAlive(const EnemyContext& context, int id);

}  // namespace game
