#pragma once
// The play's part of the game states 1 (back to the menu), 5 (the stage start), 6 (playing) and 7
// (the stage clear), and of giving up: what the game window's flow runs between its drawing,
// music and menus, and what a simulation run alone (a replay without a window) runs as it is.
#include <functional>

namespace game {

class Simulation;

// What a stage start asks of the running stage and of whoever shows the game, in this order;
// an empty step is skipped.
struct StageStartSteps {
  std::function<void()> begun;               // the stage start has begun (GameRunning is set)
  std::function<void()> clearSprites;        // the sprites of the stage's last run go
  std::function<void()> restart;             // the stage starts again from its beginning
  std::function<void()> drawStart;           // the HUD and the start picture
  std::function<void(double from)> startAt;  // a start further on: the events before it settle
  std::function<void()> startMusic;          // the stage's music (after startAt)
  std::function<void()> drawSprites;         // the sprites as the stage starts
};

// The stage's sprites go (a stage starts or is unloaded): enemies, their shots, capsules,
// explosions, the players' shots, loose options and flashes; the enemy lists are emptied.
void ClearStageSprites(Simulation& play);
// State 1: no game runs any more; the world at its origin, the ship reset for a new game and
// hidden, drawn plainly.
void LeavePlay(Simulation& play);
// State 5: the world at `from` (0: the stage's start), the ship brought in (not a new game),
// every player's result "game over" until it is known; then state 6.
void StageStart(Simulation& play, double from, const StageStartSteps& steps);
// State 6: the scroll, the time over (every life at once, the ship destroyed), the sprites moved.
void PlayingStep(Simulation& play);
// State 7: the seconds left counted into the score, the ship flying out, the sprites moved; true
// once the ship is out and the seconds are counted (the result is "completed", the sprites go).
bool StageClearStep(Simulation& play);
// The player gave up the stage: the ship is reset for a new game and hidden, the result "gave
// up", state 3. Traced as "give_up".
void GiveUp(Simulation& play);

}  // namespace game
