#include "game/replay/replay_run.h"

#include <SDL2/SDL_events.h>

#include <algorithm>

#include "game/autopilot/autoplay.h"
#include "game/player/jugador.h"
#include "game/replay/recorder.h"
#include "game/replay/replay_state.h"
#include "game/replay/replays_window.h"
#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "game/shell/principal.h"

namespace game {
namespace {

constexpr uint32_t kIdleStepMs = 15;   // the frames of --replay before the replay's first and after its last

platform::FixedStepClock* FixedClock(TF_Principal& w) {
  return dynamic_cast<platform::FixedStepClock*>(&w.Automation().GetClock());
}

}  // namespace

void ReplayRun::Install() {
  ShellHooks& h = w_.Hooks;
  h.stateSteps[0] = [this, before = std::move(h.stateSteps[0])] {
    if (active_ && quitAtEnd_) w_.StartupCheck();   // as test play: no profile asked
    else if (before) before();
  };
  h.stateSteps[2] = [this, before = std::move(h.stateSteps[2])] {
    if (active_ && !started_) return Start();
    if (windowAsked_ && !active_) return ChooseReplay();
    if (before) before();
  };
  h.stateSteps[3] = [this, before = std::move(h.stateSteps[3])] {
    if (active_) Finish();
    else if (before) before();
  };
  h.inputStep = [this, before = std::move(h.inputStep)](int moveCount) {
    if (before) before(moveCount);
    if (active_) Feed();
  };
  h.frameEnd = [this, before = std::move(h.frameEnd)] {
    if (before) before();
    endLimit_ = w_.Frame.TimeLimitEnd - static_cast<int64_t>(w_.Frame.FrameTick);
  };
  h.eventFilter = [this, before = std::move(h.eventFilter)](const SDL_Event& event) {
    return (before && before(event)) || Filter(event);
  };
  h.overlay = [this, before = std::move(h.overlay)] {
    if (before) before();
    Overlay();
  };
}

// A replay watched says so under the top counters, with its speed when it is not the normal one.
void ReplayRun::Overlay() {
  if (!active_ || !watching_ || !begun_ || finished_) return;
  const int state = w_.Frame.GameState;
  if (state < 5 || state > 7) return;
  platform::Picture* yellow = w_.DXImageList.Find("FontsGrandesAmarillo");
  platform::BitmapFont& font = w_.DXPFGrandes;
  platform::Picture* before = font.GetPicture();
  if (yellow) font.SetPicture(yellow);
  const std::string label = speed_ > 1 ? "REPLAY X" + std::to_string(speed_) : std::string("REPLAY");
  font.TextOut(w_.DXDraw.Renderer(), w_.Frame.LayoutOffset + 320 - font.TextWidth(label) / 2, 48, label);
  font.SetPicture(before);
}

void ReplayRun::Play(replay::Replay replay, bool quitAtEnd) {
  r_ = std::move(replay);
  active_ = true;
  quitAtEnd_ = quitAtEnd;
  started_ = begun_ = finished_ = refused_ = false;
  frame_ = event_ = 0;
  digest_.clear();
  watching_ = !FixedClock(w_);
  interval_ = w_.Config.Configuracion.Intervalo;
  speed_ = 1;
  seekTo_ = 0;
  const TrucosSettings& t = w_.Config.Trucos;
  const platform::FixedStepClock* clock = FixedClock(w_);
  kept_ = {t.NumVidas, t.MaxOptions, t.MaxOptionsTotal, t.Invulnerable, w_.LocalPlayer() && w_.LocalPlayer()->InvertirDireccion,
           w_.Recorder().Enabled(), clock ? clock->Step() : 0};
  w_.Recorder().SetEnabled(false);
  if (quitAtEnd) {
    w_.SettingsKept = true;
    replay::GiveScreen(w_, r_);   // before the display opens
  }
}

// F6 in the menu asks for the replays window (opened by the menu's next step); 1, 2 and 4 set the
// speed of a replay watched.
bool ReplayRun::Filter(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (!active_) {
    if (key != kReplaysKey || w_.Frame.GameState != 2 || w_.Autopilot().Flying()) return false;
    windowAsked_ = true;
    return true;
  }
  if (!watching_) return false;
  if (key == SDLK_RIGHT) {
    const InputCommands* commands = w_.Commands();
    if (begun_ && !finished_ && !(commands && commands->Paused())) SeekOn(kSeekMs);
    return true;
  }
  if (key != SDLK_1 && key != SDLK_2 && key != SDLK_4) return false;
  const int speed = key == SDLK_1 ? 1 : key == SDLK_2 ? 2 : 4;
  speed_ = speed;
  interval_ = std::max(1, w_.Config.Configuracion.Intervalo / speed);
  if (seekTo_ <= frame_) w_.Frame.FrameInterval = interval_;
  w_.Automation().TraceEvent("replay_speed", {{"speed", speed}});
  return true;
}

void ReplayRun::SeekOn(int ms) {
  size_t to = frame_;
  for (int64_t left = ms; left > 0 && to < r_.frames.size();) left -= r_.frames[to++].elapsed;
  w_.Automation().TraceEvent("replay_seek", {{"from", static_cast<int>(frame_)}, {"to", static_cast<int>(to)}});
  if (to == frame_) return;
  seekTo_ = to;
  w_.Frame.FrameInterval = 0;
}

void ReplayRun::ChooseReplay() {
  windowAsked_ = false;
  replay::Replay chosen;
  w_.Frame.LoopSuspended = true;
  const bool picked = ShowReplaysWindow(w_, chosen);
  w_.Frame.LoopSuspended = false;
  w_.RestartFrameClock();
  if (picked) Play(std::move(chosen), false);
}

void ReplayRun::Refuse(const std::string& reason) {
  refused_ = true;
  replay::ReportRefused(w_.Automation(), r_, reason);
  End();
}

void ReplayRun::Start() {
  started_ = true;
  GameFlow& flow = w_.Flow();
  if (!flow.ChooseStageFolder(r_.stage)) return Refuse("no such stage");
  digest_ = replay::StageFilesDigest(w_.ProgramFolder(), r_.stage);
  if (digest_ != r_.stageDigest) return Refuse("the stage's files differ");
  if ((w_.Frame.LayoutOffset > 0) != r_.settings.wide) return Refuse("the screen's width differs");
  replay::GiveSettings(w_.Play(), r_);
  flow.StartChosenStage(r_.from);
  w_.Automation().TraceEvent("replay_start", {{"stage", r_.stage}, {"frames", static_cast<int>(r_.frames.size())}});
  SetNextStep(r_.frames.empty() ? kIdleStepMs : r_.frames[0].elapsed);
}

void ReplayRun::SetNextStep(uint32_t ms) {
  if (platform::FixedStepClock* clock = FixedClock(w_)) clock->SetStep(ms);
}

void ReplayRun::TakeFrameTime() {
  FrameState& f = w_.Frame;
  const int elapsed = r_.frames[frame_].elapsed;
  f.RawElapsed = elapsed;
  f.MoveCount = std::min(elapsed, kMoveCountCap);
  if (frame_ > 0) f.TimeLimitEnd = static_cast<int64_t>(f.FrameTick) + endLimit_ - elapsed;
}

void ReplayRun::Feed() {
  if (!started_ || finished_) return;
  if (!begun_) {
    if (w_.Frame.GameState != 5) return;
    begun_ = true;
    replay::GiveStart(w_.Play(), r_);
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
  if (seekTo_ > 0 && frame_ >= seekTo_) {   // there: paced again
    seekTo_ = 0;
    w_.Frame.FrameInterval = interval_;
  }
  SetNextStep(frame_ < r_.frames.size() ? r_.frames[frame_].elapsed : kIdleStepMs);
}

void ReplayRun::Finish() {
  if (finished_) return;
  finished_ = true;
  replay::ReportEnd(w_.Automation(), r_, w_.LocalPlayer(), frame_, digest_);
  End();
}

// The program ends (--replay), or the menu comes back with the settings and the recorder as they
// were before the replay.
void ReplayRun::End() {
  finished_ = true;
  active_ = false;
  if (quitAtEnd_) {
    w_.ExitConfirmed = true;
    w_.Frame.Quitting = true;
    return;
  }
  TrucosSettings& t = w_.Config.Trucos;
  t.NumVidas = kept_.lives;
  t.MaxOptions = kept_.maxOptions;
  t.MaxOptionsTotal = kept_.maxOptionsTotal;
  t.Invulnerable = kept_.invulnerable;
  if (TJugador* me = w_.LocalPlayer()) me->InvertirDireccion = kept_.invert;
  w_.Recorder().SetEnabled(kept_.recording);
  if (platform::FixedStepClock* clock = FixedClock(w_)) clock->SetStep(kept_.step);
  w_.Frame.FrameInterval = w_.Config.Configuracion.Intervalo;
  w_.DXInput.ClearStates();
  w_.Frame.GameState = 1;   // the menu: the stage is unloaded, the ship reset
}

}  // namespace game
