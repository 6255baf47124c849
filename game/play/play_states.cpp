#include "game/play/play_states.h"

#include <algorithm>

#include "game/enemies/enemy_wiring.h"
#include "game/play/simulation.h"
#include "game/player/jugador.h"
#include "game/player/pickups.h"
#include "game/shell/flow_rules.h"
#include "game/shell/settings.h"
#include "platform/automation.h"

namespace game {
namespace {

void Call(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

void ClearStageSprites(Simulation& play) {
  ClearEnemySprites(play.Enemigos());
  ClearPlayerSprites(play.Engine);
}

void LeavePlay(Simulation& play) {
  play.Frame.GameRunning = false;
  play.Frame.LeadPosition = 0;
  play.Engine.WorldX = play.Engine.WorldY = 0;
  TJugador& me = *play.LocalPlayer();
  me.ResetShip(true, true);
  me.ShowShip(false);
  me.Alpha = 255;
  me.Mode = platform::DrawMode::Normal;
}

void StageStart(Simulation& play, double from, const StageStartSteps& steps) {
  FrameState& f = play.Frame;
  f.GameRunning = true;
  f.LeadPosition = 0;
  Call(steps.begun);
  Call(steps.clearSprites);
  play.Enemies.clear();
  play.Bases.clear();
  Call(steps.restart);
  Call(steps.drawStart);
  play.Engine.WorldX = -from;
  play.Engine.WorldY = 0;
  f.ScrollFactor = 1.0;
  f.LeadPosition = from;
  TJugador& me = *play.LocalPlayer();
  me.Speed = 0;
  me.ExitSpeed = 0;
  me.TotalScore = 0;
  me.ScrollOffset = from;
  if (from > 0 && steps.startAt) steps.startAt(from);
  for (PlayerState* p : f.Players) Ship(p)->ResultCode = kResultGameOver;
  Call(steps.startMusic);
  play.MoveSprites(false);
  Call(steps.drawSprites);
  me.ResetShip(false, false);
  me.StartStage();   // whatever the run before left, every stage starts the same
  me.ShowShip(true);
  f.GameState = 6;
}

void PlayingStep(Simulation& play) {
  FrameState& f = play.Frame;
  TJugador& me = *play.LocalPlayer();
  ScrollStep(f, me.FlameLevel);
  // The last ship (no spare left) still flying is out of time too; an invulnerable one (the
  // tester's cheat) survives and is not told again.
  const bool lastShipFlying = me.Lives == 0 && me.LifeTimer <= 0 && !play.Config().Trucos.Invulnerable;
  if (f.SecondsLeft < 1 && (me.Lives > 0 || lastShipFlying)) {
    // Time over: every life at once, and the ship is destroyed now; its game over follows.
    play.Automation().TraceEvent("flow", {{"step", "time_over"}, {"detail", ""}});
    me.Lives = 0;
    if (me.LifeTimer <= 0) me.Destroy("time");
  }
  me.PlayState = kPlayStatePlaying;
  play.MoveSprites(false);
}

bool StageClearStep(Simulation& play) {
  FrameState& f = play.Frame;
  f.ScrollDX = f.ScrollDY = 0;
  TJugador& me = *play.LocalPlayer();
  const ClearCount counted = CountClearSecond({f.SecondsLeft, me.Score, me.TotalScore});
  if (counted.secondsLeft != f.SecondsLeft) {
    // The clock's limit moves with the counted second, so the loop's recount agrees.
    f.TimeLimitEnd -= 1000;
    f.SecondsLeft = counted.secondsLeft;
    me.Score = counted.score;
    me.TotalScore = counted.totalScore;
    play.StageRecord = std::max(play.StageRecord, static_cast<int>(me.TotalScore));
  }
  if (me.PlayState != kPlayStateInRoom) {
    me.PlayState = kPlayStateFlyingOut;
    me.ExitSpeed += f.RawElapsed / 256.0;
    me.X += me.ExitSpeed / 2;
  }
  play.MoveSprites(false);
  if (me.ExitSpeed <= 35 || f.SecondsLeft > 0) return false;
  me.QueueWeaponsMessage();
  me.ResultCode = kResultCompleted;
  play.Engine.Dead();
  return true;
}

void GiveUp(Simulation& play) {
  if (TJugador* ship = play.LocalPlayer()) {
    ship->ResetShip(true, true);
    ship->ShowShip(false);
    ship->GameOverDone = true;
    ship->ResultCode = kResultGaveUp;
  }
  play.Frame.GameState = 3;
  play.Automation().TraceEvent("give_up");
}

}  // namespace game
