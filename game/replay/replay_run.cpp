#include "game/replay/replay_run.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <cstdio>

#include "game/player/jugador.h"
#include "game/replay/replay_state.h"
#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "game/shell/principal.h"

namespace game {
namespace {

constexpr uint32_t kIdleStepMs = 15;   // the frames before the replay's first and after its last

}  // namespace

void ReplayRun::Install() {
  w_.SettingsKept = true;
  replay::GiveScreen(w_, r_);
  ShellHooks& h = w_.Hooks;
  h.stateSteps[0] = [this] { w_.StartupCheck(); };
  h.stateSteps[2] = [this] {
    if (!started_) Start();
  };
  h.stateSteps[3] = [this] { Finish(); };
  h.inputStep = [this, before = std::move(h.inputStep)](int moveCount) {
    if (before) before(moveCount);
    Feed();
  };
  watching_ = !w_.Automation().GetClock().Fixed();
  if (!watching_) return;
  frameInterval_ = w_.Config.Configuracion.Intervalo;
  h.frameEnd = [this, before = std::move(h.frameEnd)] {
    if (before) before();
    endLimit_ = w_.Frame.TimeLimitEnd - static_cast<int64_t>(w_.Frame.FrameTick);
  };
  h.eventFilter = [this, before = std::move(h.eventFilter)](const SDL_Event& event) {
    return (before && before(event)) || SpeedKey(event);
  };
}

bool ReplayRun::SpeedKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key != SDLK_1 && key != SDLK_2 && key != SDLK_4) return false;
  const int speed = key == SDLK_1 ? 1 : key == SDLK_2 ? 2 : 4;
  w_.Frame.FrameInterval = std::max(1, frameInterval_ / speed);
  w_.Automation().TraceEvent("replay_speed", {{"speed", speed}});
  return true;
}

void ReplayRun::TakeFrameTime() {
  FrameState& f = w_.Frame;
  const int elapsed = r_.frames[frame_].elapsed;
  f.RawElapsed = elapsed;
  f.MoveCount = std::min(elapsed, kMoveCountCap);
  if (frame_ > 0) f.TimeLimitEnd = static_cast<int64_t>(f.FrameTick) + endLimit_ - elapsed;
}

void ReplayRun::Refuse(const std::string& reason) {
  refused_ = finished_ = true;
  w_.Automation().TraceEvent("replay_refused", {{"stage", r_.stage}, {"reason", reason}});
  std::printf("replay_refused %s\n", reason.c_str());
  std::fflush(stdout);
  w_.ExitConfirmed = true;
  w_.Frame.Quitting = true;
}

void ReplayRun::Start() {
  started_ = true;
  GameFlow& flow = w_.Flow();
  if (!flow.ChooseStageFolder(r_.stage)) return Refuse("no such stage");
  digest_ = replay::StageFilesDigest(w_, r_.stage);
  if (digest_ != r_.stageDigest) return Refuse("the stage's files differ");
  if ((w_.Frame.LayoutOffset > 0) != r_.settings.wide) return Refuse("the screen's width differs");
  replay::GiveSettings(w_, r_);
  flow.StartChosenStage(r_.from);
  w_.Automation().TraceEvent("replay_start", {{"stage", r_.stage}, {"frames", static_cast<int>(r_.frames.size())}});
  SetNextStep();
}

void ReplayRun::SetNextStep() {
  if (auto* clock = dynamic_cast<platform::FixedStepClock*>(&w_.Automation().GetClock()))
    clock->SetStep(frame_ < r_.frames.size() ? r_.frames[frame_].elapsed : kIdleStepMs);
}

void ReplayRun::Feed() {
  if (!started_ || finished_) return;
  if (!begun_) {
    if (w_.Frame.GameState != 5) return;
    begun_ = true;
    replay::GiveStart(w_, r_);
  }
  if (watching_ && frame_ < r_.frames.size()) TakeFrameTime();
  for (; event_ < r_.events.size() && r_.events[event_].frame == static_cast<int>(frame_); ++event_) {
    const replay::ReplayEvent& e = r_.events[event_];
    InputCommands* commands = w_.Commands();
    if (e.kind == replay::EventKind::Cheat && commands) commands->UseCheat(e.value);
    else if (e.kind == replay::EventKind::GiveUp && commands) commands->GiveUp();
    else if (e.kind == replay::EventKind::Clock) w_.Frame.TimeLimitEnd += e.value;
  }
  if (frame_ >= r_.frames.size()) return Finish();
  w_.DXInput.Override(replay::StatesOf(r_.frames[frame_].bits));
  ++frame_;
  SetNextStep();
}

void ReplayRun::Finish() {
  if (finished_) return;
  finished_ = true;
  const TJugador* me = w_.LocalPlayer();
  const int score = me ? me->Score : 0, total = me ? me->TotalScore : 0;
  const bool cleared = me && me->ResultCode == kResultCompleted;
  w_.Automation().TraceEvent("replay_end", {{"stage", r_.stage},
                                            {"score", score},
                                            {"total", total},
                                            {"cleared", cleared},
                                            {"frames", static_cast<int>(frame_)}});
  std::printf("replay_result score=%d total=%d cleared=%d frames=%zu digest=%s\n", score, total, cleared ? 1 : 0,
              frame_, digest_.c_str());
  std::fflush(stdout);
  w_.ExitConfirmed = true;
  w_.Frame.Quitting = true;
}

}  // namespace game
