#pragma once
// How what plays (the window's Simulation) and the running stage are plugged into the game
// window: what the play asks of the window (sound and music, the running stage, the online
// state, the end of a stage, a silent peer), the window's enemy pass and stage passes, the
// clearing of the stage's sprites when a stage starts or is unloaded, and the stage's context.
namespace game {

class GameStages;
class TF_Principal;
struct StageContext;

// Fills in the window's part of the simulation's contexts: the running stage, sound, music,
// the online state, the stage cleared by an enemy (music "FinNivel", the game flow's stage
// clear) and the removal of a silent peer.
void WirePlay(TF_Principal& window);

// The window's enemyPass hook and the game flow's clearSprites (at construction).
void InstallEnemyHooks(TF_Principal& window);
// The stage's enemyAlive and clearSprites (once the window has its stages).
void InstallEnemyStageHooks(TF_Principal& window, GameStages& stages);

// The window's sprite engine, image lists, frame values, settings, language, sound, message
// windows and automation; downloading an outdated stage opens its address and ends the program.
StageContext StageContextOf(TF_Principal& window);

// The window's stageLoaded, stageEventsPass (reference: the watched player in the room, else
// the local player) and freeStage hooks, the ships' map (scanMapObjects, mapTargets), and the
// game flow's stage hooks (list, load, unload, restart, preview).
void InstallStageHooks(TF_Principal& window, GameStages& stages);

}  // namespace game
