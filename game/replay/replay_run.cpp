#include "game/replay/replay_run.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_render.h>

#include <algorithm>

#include "game/autopilot/autoplay.h"
#include "game/net/session.h"
#include "game/player/jugador.h"
#include "game/replay/recorder.h"
#include "game/replay/replay_state.h"
#include "game/replay/replays_window.h"
#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "game/shell/principal.h"
#include "platform/key_codes.h"

namespace game {
namespace {

constexpr uint32_t kIdleStepMs = 15;   // the frames of --replay before the replay's first and after its last
constexpr int kLeftKey = 37, kRightKey = 39, kHomeKey = 36;   // Windows key codes, named for the help

platform::FixedStepClock* FixedClock(TF_Principal& w) {
  return dynamic_cast<platform::FixedStepClock*>(&w.Automation().GetClock());
}

// "m:ss" of a play time.
std::string MinutesSeconds(int64_t ms) {
  const int64_t seconds = std::max<int64_t>(0, ms) / 1000;
  const int64_t s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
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

// A replay watched says so under the top counters, with its speed when it is not the normal one,
// and where it is.
void ReplayRun::Overlay() {
  if (!active_ || !watching_ || !begun_ || finished_) return;
  const int state = w_.Frame.GameState;
  if (state < 5 || state > 7) return;
  platform::Picture* yellow = w_.DXImageList.Find("FontsGrandesAmarillo");
  platform::BitmapFont& font = w_.DXPFGrandes;
  platform::Picture* before = font.GetPicture();
  if (yellow) font.SetPicture(yellow);
  const std::string word = w_.Lang() ? w_.Lang()->Text("Textos", "t19") : std::string("REPLAY");
  const std::string label = speed_ > 1 ? word + " X" + std::to_string(speed_) : word;
  font.TextOut(w_.DXDraw.Renderer(), w_.Frame.LayoutOffset + 320 - font.TextWidth(label) / 2, 48, label);
  font.SetPicture(before);
  DrawPlace(68);
}

// The time played left of a thin bar that fills as the replay goes on, its length right of it, in
// the small yellow font, over a dark band so that the thin letters read over any scenery.
void ReplayRun::DrawPlace(int top) {
  constexpr int kBarWidth = 160, kBarHeight = 4, kGap = 8, kMargin = 3;
  SDL_Renderer* renderer = w_.DXDraw.Renderer();
  platform::BitmapFont& font = w_.DXPFPeques;
  const std::string played = MinutesSeconds(playedMs_), length = MinutesSeconds(totalMs_);
  const int left = w_.Frame.LayoutOffset + 320 - kBarWidth / 2;
  const int textLeft = left - kGap - font.TextWidth(played), textRight = left + kBarWidth + kGap + font.TextWidth(length);
  const SDL_Rect band{textLeft - kMargin, top - kMargin, textRight - textLeft + 2 * kMargin, font.CellHeight() + 2 * kMargin};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 176);
  SDL_RenderFillRect(renderer, &band);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  platform::Picture* before = font.GetPicture();
  if (platform::Picture* yellow = w_.DXImageList.Find("FontsPequesAmarillo")) font.SetPicture(yellow);
  font.TextOut(renderer, textLeft, top, played);
  font.TextOut(renderer, left + kBarWidth + kGap, top, length);
  font.SetPicture(before);
  const int barTop = top + (font.CellHeight() - kBarHeight) / 2;
  const int filled = totalMs_ > 0 ? static_cast<int>(std::min<int64_t>(playedMs_, totalMs_) * kBarWidth / totalMs_) : 0;
  const SDL_Rect done{left, barTop, filled, kBarHeight}, rest{left + filled, barTop, kBarWidth - filled, kBarHeight};
  SDL_SetRenderDrawColor(renderer, 255, 216, 0, 255);
  SDL_RenderFillRect(renderer, &done);
  SDL_SetRenderDrawColor(renderer, 72, 64, 24, 255);
  SDL_RenderFillRect(renderer, &rest);
}

void ReplayRun::Play(replay::Replay replay, bool quitAtEnd) {
  r_ = std::move(replay);
  active_ = true;
  quitAtEnd_ = quitAtEnd;
  started_ = begun_ = finished_ = refused_ = false;
  frame_ = event_ = net_ = 0;
  playedMs_ = 0;
  totalMs_ = r_.DurationMs();
  digest_.clear();
  watching_ = !FixedClock(w_);
  interval_ = w_.Config.Configuracion.Intervalo;
  speed_ = 1;
  seeking_ = restart_ = seekable_ = false;
  seekTo_ = 0;
  const TrucosSettings& t = w_.Config.Trucos;
  const platform::FixedStepClock* clock = FixedClock(w_);
  const ConexionesSettings& c = w_.Config.Conexiones;
  kept_ = {t.NumVidas, t.MaxOptions, t.MaxOptionsTotal, t.Invulnerable, w_.LocalPlayer() && w_.LocalPlayer()->InvertirDireccion,
           w_.Recorder().Enabled(), clock ? clock->Step() : 0, c.TiempoTramas, c.TiempoCaida, c.TiempoSemiCaida};
  w_.Recorder().SetEnabled(false);
  if (quitAtEnd) {
    w_.SettingsKept = true;
    replay::GiveScreen(w_, r_);   // before the display opens
  }
}

// F6 in the menu asks for the replays window (opened by the menu's next step). While a replay is
// watched: the help key shows the replay's keys, Right, Left and Home seek (not while paused),
// 1, 2 and 4 set the speed.
bool ReplayRun::Filter(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (!active_) {
    if (key != kReplaysKey || w_.Frame.GameState != 2 || w_.Autopilot().Flying()) return false;
    windowAsked_ = true;
    return true;
  }
  if (!watching_) return false;
  if (platform::VirtualKeyOfScancode(event.key.keysym.scancode) == w_.Config.TeclasComandos.Ayuda) {
    ShowHelp();
    return true;
  }
  if (key == SDLK_RIGHT || key == SDLK_LEFT || key == SDLK_HOME) {
    const InputCommands* commands = w_.Commands();
    if (seekable_ && !finished_ && !(commands && commands->Paused()))
      Seek(key == SDLK_HOME ? 0 : FrameAt(Position(), key == SDLK_RIGHT ? kSeekMs : -kSeekMs));
    return true;
  }
  if (key != SDLK_1 && key != SDLK_2 && key != SDLK_4) return false;
  const int speed = key == SDLK_1 ? 1 : key == SDLK_2 ? 2 : 4;
  speed_ = speed;
  interval_ = std::max(1, w_.Config.Configuracion.Intervalo / speed);
  if (!seeking_) w_.Frame.FrameInterval = interval_;
  w_.Automation().TraceEvent("replay_speed", {{"speed", speed}});
  return true;
}

// The keys of a replay watched (the game's help lists those of play).
void ReplayRun::ShowHelp() {
  if (!w_.Lang()) return;
  const CommandBindings& k = w_.Config.TeclasComandos;
  const auto name = [](int key) { return platform::KeyName(key); };
  const auto t = [this](const char* key) { return w_.Lang()->Text("Textos", key); };
  w_.ShowMessage(t("t19") + "\n\n" + name(k.Pause) + "   " + t("t8") + "\n" + "1  2  4   " + t("t20") + "\n" +
                 name(kLeftKey) + "   " + t("t21") + "\n" + name(kRightKey) + "   " + t("t22") + "\n" +
                 name(kHomeKey) + "   " + t("t23") + "\n" + name(k.Salir) + "   " + t("t24") + "\n" +
                 name(k.Captura) + "   " + t("t13") + "\n" + name(k.Ayuda) + "   " + t("t9"));
}

size_t ReplayRun::FrameAt(size_t from, int ms) const {
  size_t to = std::min(from, r_.frames.size());
  if (ms >= 0)
    for (int64_t left = ms; left > 0 && to < r_.frames.size();) left -= r_.frames[to++].elapsed;
  else
    for (int64_t left = -static_cast<int64_t>(ms); left > 0 && to > 0;) left -= r_.frames[--to].elapsed;
  return to;
}

// On: the frames up to `to` run ahead. Back: the stage starts again first (in the next input step).
// An online game's replay seeks on only: its start (the session played back, the other players as
// the stage found them) is not made again.
void ReplayRun::Seek(size_t to) {
  if (r_.online && to < frame_) return;
  w_.Automation().TraceEvent("replay_seek", {{"from", static_cast<int>(Position())}, {"to", static_cast<int>(to)}});
  if (to == Position()) return;
  if (to < frame_) restart_ = true;
  seeking_ = true;
  seekTo_ = to;
  seekAsked_ = w_.Automation().GetClock().Ticks();
  w_.Frame.FrameInterval = 0;
  w_.Frame.RunAhead = true;
}

// The stage starts again as at the first start: the sprites of the run are cleared and freed now
// (nothing of the run outlives the stage's unloading), then the flow goes back through the menu
// state (the stage unloaded, the ship reset for a new game) to the replay's start in the menu's
// step (Start), whose stage start starts the ship as the first one did.
void ReplayRun::Restart() {
  restart_ = false;
  if (const auto& clear = w_.Flow().StageParts.clearSprites) clear();
  w_.DXSpriteEngine.Dead();
  started_ = begun_ = false;
  frame_ = event_ = net_ = 0;
  playedMs_ = 0;
  w_.Frame.GameState = 1;
}

void ReplayRun::Arrive() {
  seeking_ = false;
  w_.Frame.FrameInterval = interval_;
  w_.Frame.RunAhead = false;
  w_.Automation().TraceEvent("replay_arrived", {{"reached", static_cast<int>(frame_)},
                                                {"ms", static_cast<int>(w_.Automation().GetClock().Ticks() - seekAsked_)}});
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
  if (r_.online && !w_.Session()) return Refuse("no online play here");
  replay::GiveSettings(w_.Play(), r_);
  // An online game: the session plays back what this copy received, and nothing is sent.
  if (r_.online) replay::GiveOnline(w_, r_);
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
  if (restart_) return Restart();
  if (!started_ || finished_) return;
  if (!begun_) {
    if (w_.Frame.GameState != 5) return;
    begun_ = true;
    seekable_ = true;
    replay::GiveStart(w_.Play(), r_);
  }
  if (seeking_ && frame_ >= seekTo_) Arrive();
  if (watching_ && frame_ < r_.frames.size()) TakeFrameTime();
  for (; event_ < r_.events.size() && r_.events[event_].frame == static_cast<int>(frame_); ++event_) {
    const replay::ReplayEvent& e = r_.events[event_];
    InputCommands* commands = w_.Commands();
    if (e.kind == replay::EventKind::Cheat && commands) commands->UseCheat(e.value);
    else if (e.kind == replay::EventKind::GiveUp && commands) commands->GiveUp();
    else if (e.kind == replay::EventKind::Clock) w_.Frame.TimeLimitEnd += e.value;
  }
  if (frame_ >= r_.frames.size()) return Finish();
  // What the session handed to play in this frame: the frame's online step hands it again.
  for (NetSession* session = w_.Session(); net_ < r_.net.size() && r_.net[net_].frame == static_cast<int>(frame_); ++net_) {
    const replay::NetMessage& m = r_.net[net_];
    if (session && session->PlayingBack())
      session->QueuePlayback({static_cast<NetSession::Input::Kind>(m.kind), m.player, m.bytes});
  }
  w_.DXInput.Override(replay::StatesOf(r_.frames[frame_].bits));
  playedMs_ += r_.frames[frame_].elapsed;
  ++frame_;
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
  seeking_ = restart_ = false;
  w_.Frame.RunAhead = false;
  if (NetSession* session = w_.Session(); session && session->PlayingBack()) session->CloseSession();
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
  ConexionesSettings& c = w_.Config.Conexiones;
  c.TiempoTramas = kept_.sendPeriodMs;
  c.TiempoCaida = kept_.dropMs;
  c.TiempoSemiCaida = kept_.halfDropMs;
  w_.Recorder().SetEnabled(kept_.recording);
  if (platform::FixedStepClock* clock = FixedClock(w_)) clock->SetStep(kept_.step);
  w_.Frame.FrameInterval = w_.Config.Configuracion.Intervalo;
  w_.DXInput.ClearStates();
  w_.Frame.GameState = 1;   // the menu: the stage is unloaded, the ship reset
}

}  // namespace game
