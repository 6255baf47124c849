#pragma once
// How the game window's stages are plugged into the window: the context built from the
// window's own parts, and the hooks of the window and of its game flow that the stage answers.
namespace game {

class GameStages;
class TF_Principal;
struct StageContext;

// The window's sprite engine, image lists, frame values, settings, language, sound, message
// windows and automation; downloading an outdated stage opens its address and ends the program.
StageContext StageContextOf(TF_Principal& window);

// The window's stageLoaded, stageEventsPass (reference: the watched player in the room, else
// the local player) and freeStage hooks, the ships' map (scanMapObjects, mapTargets), and the game flow's stage hooks (list,
// load, unload, restart, preview).
void InstallStageHooks(TF_Principal& window, GameStages& stages);

}  // namespace game
