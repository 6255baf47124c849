/*
 * A replay is played here without the game window. AloneRun owns its own settings, images, input,
 * simulation, stages and frame loop, and acts as the loop's FrameSteps, so each frame the loop
 * calls back into it. Before each frame a fixed-step clock is set to the recorded elapsed time.
 * Keyboard and joystick are off, and the recorded input bits are fed in their place. The state
 * step starts the stage from the menu's state and refuses a missing or changed stage. It ends the
 * run after the stage clear or the last frame.
 */
#include "game/replay/replay_alone.h"

#include <algorithm>

#include "game/enemies/enemy_pass.h"
#include "game/enemies/enemy_wiring.h"
#include "game/play/play_states.h"
#include "game/play/simulation.h"
#include "game/player/jugador.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_run.h"
#include "game/replay/replay_state.h"
#include "game/shell/flow_rules.h"
#include "game/shell/settings.h"
#include "game/stage/game_stages.h"
#include "game/stage/map_collision.h"
#include "platform/automation.h"
#include "platform/display.h"
#include "platform/image_list.h"
#include "platform/ini.h"
#include "platform/input.h"
#include "platform/os.h"
#include "platform/paths.h"

namespace game::replay {
namespace {

constexpr uint32_t kIdleStepMs = 15;   // the frame before the replay's first and those after its last
constexpr int kStartState = 2;         // the window's run starts the replay from the menu's state

// The FrameSteps base is private, so only loop_, which is given *this in the constructor, drives
// these overrides.
class AloneRun : private FrameSteps {
public:
  AloneRun(platform::Automation& automation, const std::string& settingsFile, const Replay& replay);
  int Run();

private:
  // No window events; SIGTERM and SIGINT end the run (platform::CatchTermination).
  void PumpMessages() override;
  void ReadInput(int moveCount) override;
  void MoveWorldOrigin(double dx, double dy) override {
    play_.Engine.WorldX += dx;
    play_.Engine.WorldY += dy;
  }
  bool StageLoaded() const override { return stages_.Mapa() != nullptr; }
  void EnemyPass() override {
    if (TMapa* mapa = stages_.Mapa()) RunEnemyPass(play_.Enemigos(), mapa->EnemyEvents);
  }
  void StateStep() override;
  void StageEventsPass() override {
    const TJugador* me = play_.LocalPlayer();
    stages_.StageEventsPass(me ? me->ScrollOffset : 0);
  }
  bool Online() const override { return false; }
  void OnlineStep(int) override {}
  void FrameFinished() override;

  void Start();
  void Feed();
  void Finish();
  void Refuse(const std::string& reason);
  void SetNextStep(uint32_t ms);

  platform::Automation& automation_;
  const Replay& r_;
  std::string root_;
  Settings config_;
  platform::ImageList images_, enemyImages_, mapImages_, previews_;
  platform::Input input_;
  Simulation play_;
  GameStages stages_;
  FrameLoop loop_;
  std::string digest_;
  bool begun_ = false, finished_ = false, refused_ = false;
  size_t frame_ = 0, event_ = 0;
  int tracedState_ = -1;
};

AloneRun::AloneRun(platform::Automation& automation, const std::string& settingsFile, const Replay& replay)
    : automation_(automation),
      r_(replay),
      root_(automation.ProgramFolder()),
      play_({&automation, &images_, &enemyImages_, &input_, &config_}),
      stages_(StageContext{}),
      loop_(automation.GetClock(), play_.Frame, *this) {
  const platform::IniFile ini(settingsFile, platform::kUtf8Profile);
  config_ = ReadSettings(ini, true);
  config_.Pantalla.Panoramico = r_.settings.wide;   // the screen of the replay (GiveScreen)
  const int width = r_.settings.wide ? platform::Display::kWideWidth : platform::Display::kNarrowWidth;
  // The layout follows the replay's screen width rather than the settings file. A width of 640
  // gives scale 1 and offset 0.
  play_.Frame.LayoutScale = width / 640.0;
  play_.Frame.LayoutOffset = width / 2 - 320;
  images_.LoadDxg(platform::ResolvePath(root_, "Graficos\\graficos.dxg"));
  enemyImages_.LoadDxg(platform::ResolvePath(root_, "Enemigos\\enemigos.dxg"));

  TJugador* me = TJugador::Create(play_.Ships(), 1, true, config_.Perfil.Nombre);
  play_.SetLocalPlayer(me);
  me->ApplySettings(config_);
  me->LoadShipImage(true);
  input_.SetActive(false);   // only the replay's bits: no keyboard, no joystick

  StageContext& c = stages_.Context();
  c.programFolder = root_;
  c.engine = &play_.Engine;
  c.images = &images_;
  c.enemyImages = &enemyImages_;
  c.mapImages = &mapImages_;
  c.previews = &previews_;
  c.frame = &play_.Frame;
  c.pantalla = &config_.Pantalla;
  c.automation = &automation_;
  c.localPlayer = [this]() -> PlayerState* { return play_.LocalPlayer(); };
  c.enemyAlive = [this](int id) { return EnemyAlive(play_.Enemigos(), id); };
  stages_.Hooks.clearSprites = [this] { ClearStageSprites(play_); };

  EnemyContext& e = play_.Enemigos();
  e.stage = [this]() -> TMapa* { return stages_.Mapa(); };
  // A stage clear reported by the enemies goes straight to state 7, which StateStep then runs.
  e.stageCleared = [this] { play_.Frame.GameState = 7; };
  ShipContext& s = play_.Ships();
  s.scanMapObjects = [this](double x, const std::function<bool(platform::Sprite&)>& hit) {
    const TMapa* mapa = stages_.Mapa();
    return mapa && static_cast<bool>(ScanMapObjects(*mapa, x, hit));
  };
  s.mapTargets = [this]() -> MapTargets* { return stages_.Mapa(); };
  play_.Frame.GameState = kStartState;
}

int AloneRun::Run() {
  loop_.Run(config_.Configuracion.Intervalo);
  stages_.Unload();
  // The kReplayRefusedExit code tells a refused replay apart from one that was played.
  return refused_ ? kReplayRefusedExit : 0;
}

void AloneRun::SetNextStep(uint32_t ms) {
  // Only a fixed-step clock takes the step. Under any other clock the recorded timing is not
  // applied.
  if (auto* clock = dynamic_cast<platform::FixedStepClock*>(&automation_.GetClock())) clock->SetStep(ms);
}

void AloneRun::Refuse(const std::string& reason) {
  // Setting finished_ as well keeps Feed, Finish and a restart in StateStep from acting after a
  // refusal.
  refused_ = finished_ = true;
  ReportRefused(automation_, r_, reason);
  play_.Frame.Quitting = true;
}

// The menu's part the window's run goes through (the ship reset for a new game, the world at
// its origin), then the stage chosen and started as the window's replay starts it.
void AloneRun::Start() {
  LeavePlay(play_);
  play_.Engine.Dead();

  stages_.LoadStage(r_.stage);
  if (!stages_.Mapa()) return Refuse("no such stage");
  digest_ = StageFilesDigest(root_, r_.stage);
  // The stage's files must give the digest the replay recorded, or the run is refused before play.
  if (digest_ != r_.stageDigest) return Refuse("the stage's files differ");
  GiveSettings(play_, r_);
  FrameState& f = play_.Frame;
  f.ResultStatus = 3;
  const int limit = std::max<int>(0, stages_.Mapa()->Config().Tiempo);
  // The limit counts from the clock's current ticks as the stage's Tiempo in seconds, with a
  // negative value taken as zero.
  f.TimeLimitEnd = automation_.GetClock().Ticks() + static_cast<int64_t>(limit) * 1000;
  f.GameState = 5;
  automation_.TraceEvent("replay_start", {{"stage", r_.stage}, {"frames", static_cast<int>(r_.frames.size())}});
  // The first frame of the stage start runs with the first recorded elapsed time, or with the idle
  // step for an empty replay.
  SetNextStep(r_.frames.empty() ? kIdleStepMs : r_.frames[0].elapsed);
}

void AloneRun::PumpMessages() {
  // Traces and quits once. Later polls see Quitting and return.
  if (!platform::TerminationRequested() || play_.Frame.Quitting) return;
  automation_.TraceEvent("terminated");
  play_.Frame.Quitting = true;
}

void AloneRun::ReadInput(int) {
  input_.Update();
  Feed();
}

void AloneRun::Feed() {
  if (finished_ || !stages_.Mapa()) return;
  // Nothing is fed until the stage start state is reached. GiveStart then runs once.
  if (!begun_) {
    if (play_.Frame.GameState != 5) return;
    begun_ = true;
    GiveStart(play_, r_);
  }
  // Events stamped with this frame act before its input, in file order, and the walk stops at the
  // first event of a later frame. Only give-up and clock events act here.
  for (; event_ < r_.events.size() && r_.events[event_].frame == static_cast<int>(frame_); ++event_) {
    const ReplayEvent& e = r_.events[event_];
    if (e.kind == EventKind::GiveUp) GiveUp(play_);
    else if (e.kind == EventKind::Clock) play_.Frame.TimeLimitEnd += e.value;
  }
  // Past the last frame, the run finishes instead of feeding input.
  if (frame_ >= r_.frames.size()) return Finish();
  input_.Override(StatesOf(r_.frames[frame_].bits));
  ++frame_;
  // The step set now is the time of the frame that will consume the next recorded bits.
  SetNextStep(frame_ < r_.frames.size() ? r_.frames[frame_].elapsed : kIdleStepMs);
}

void AloneRun::StateStep() {
  switch (play_.Frame.GameState) {
    case kStartState:
      if (!finished_) Start();
      break;
    case 3:
      Finish();
      break;
    case 5: {
      StageStartSteps steps;
      steps.clearSprites = [this] { ClearStageSprites(play_); };
      steps.restart = [this] { stages_.StartPlay(); };
      steps.startAt = [this](double position) { stages_.SkipTo(position); };
      // The stage start runs from the replay's `from` position. Its hooks clear sprites, restart
      // play or skip to a position.
      StageStart(play_, r_.from, steps);
      break;
    }
    case 6:
      PlayingStep(play_);
      break;
    case 7:
      if (StageClearStep(play_)) {
        // As the window's flow traces it: the player's level after the clear, from level 1.
        const int level = LevelAfterClear(1, stages_.Mapa() ? stages_.Mapa()->Config().Nivel : 0);
        automation_.TraceEvent("flow", {{"step", "stage_clear"}, {"detail", std::to_string(level)}});
        // On the next step, state 3 calls Finish, which reports the end.
        play_.Frame.GameState = 3;
      }
      break;
    default:
      break;
  }
}

void AloneRun::Finish() {
  if (finished_) return;
  finished_ = true;
  // Reports how many frames were fed and the digest computed at Start.
  ReportEnd(automation_, r_, play_.LocalPlayer(), frame_, digest_);
  play_.Frame.Quitting = true;
}

void AloneRun::FrameFinished() {
  if (play_.Frame.GameState != tracedState_) {
    // The first frame traces from -1, so the starting state is always traced.
    automation_.TraceEvent("state", {{"from", tracedState_}, {"to", play_.Frame.GameState}});
    tracedState_ = play_.Frame.GameState;
  }
  if (!automation_.FinishFrame(nullptr)) play_.Frame.Quitting = true;
}

}  // namespace

// AloneRun never feeds cheat events or session messages, so only replays with neither play alone.
bool PlaysAlone(const Replay& replay) { return replay.Cheats().empty() && !replay.online; }

int PlayAlone(platform::Automation& automation, const std::string& settingsFile, const Replay& replay) {
  AloneRun run(automation, settingsFile, replay);
  return run.Run();
}

}  // namespace game::replay
