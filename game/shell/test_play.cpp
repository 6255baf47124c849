/*
 * Redirects the window's state hooks for a one-stage offline run: state 2 starts the stage and
 * state 3 ends the program. The existing state 5 and 7 steps are wrapped to trace the start and to
 * mark the stage cleared.
 */
#include "game/shell/test_play.h"

#include "game/player/jugador.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"

namespace game {

void TestPlay::Install() {
  w_.SettingsKept = true;
  ShellHooks& h = w_.Hooks;
  h.stateSteps[0] = [this] { w_.StartupCheck(); };   // the display, then state 1: no profile asked
  h.stateSteps[2] = [this] { Start(); };
  h.stateSteps[3] = [this] { End(); };
  // The previous step is moved into the capture and run first, so the trace shows the origin and
  // ship as that step left them.
  h.stateSteps[5] = [this, stageStart = std::move(h.stateSteps[5])] {
    if (stageStart) stageStart();
    const TJugador* me = w_.LocalPlayer();
    w_.Automation().TraceEvent("test_play_start", {{"stage", stage_},
                                                   {"from", from_},
                                                   {"origin_x", w_.DXSpriteEngine.WorldX},
                                                   {"ship_x", me ? me->X : 0.0},
                                                   {"ship_y", me ? me->Y : 0.0}});
  };
  h.stateSteps[7] = [this, stageClear = std::move(h.stateSteps[7])] {
    // Set before the original clear step runs, so ExitCode is 0 whatever that step does next.
    cleared_ = true;
    if (stageClear) stageClear();
  };
  h.inputStep = [this, before = std::move(h.inputStep)](int moveCount) {
    if (before) before(moveCount);
    // Frames are counted only once Start has run in state 2.
    if (started_) ++frames_;
  };
}

void TestPlay::Start() {
  GameFlow& flow = w_.Flow();
  started_ = true;
  // A refused stage quits with cleared_ still false, so the exit code is 1.
  if (!flow.ChooseStageFolder(stage_)) {
    w_.Automation().TraceEvent("test_play_refused", {{"stage", stage_}});
    w_.ExitConfirmed = true;
    w_.Frame.Quitting = true;
    return;
  }
  flow.StartChosenStage(from_);
}

// The stage is over (state 3 would enter the room): the program ends here, so the room keeps no
// record and uploads nothing.
void TestPlay::End() {
  w_.Automation().TraceEvent("test_play_end", {{"stage", stage_}, {"cleared", cleared_}, {"frames", frames_}});
  w_.ExitConfirmed = true;
  w_.Frame.Quitting = true;
}

}  // namespace game
