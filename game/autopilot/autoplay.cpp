/*
 * Runs the autopilot's flights from the window's hooks. Each input step can start a flight: the
 * demo after idle time on the menu, or the test flight on the first menu frame. While a flight
 * runs, the same step feeds the pilot's decisions into the input and ends the flight once the game
 * state leaves 5 to 7. Start saves records, level and result fields in kept_. End puts them back
 * after a demo, or records whether the stage was cleared and closes the window after a test
 * flight. Install must run once so the three hooks chain onto the ones already there.
 */
#include "game/autopilot/autoplay.h"

#include <SDL2/SDL.h>

#include "game/player/jugador.h"
#include "game/play/simulation.h"
#include "game/replay/replay_state.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/draw.h"
#include "platform/image_list.h"

namespace game {
namespace {

constexpr const char* kDemoText = "DEMO";
constexpr int kDemoScale = 3;   // the big font's cells, three times their size
constexpr int kDemoTop = 110;

}  // namespace

Autoplay::Autoplay(TF_Principal& window) : w_(window), pilot_(window.Play()) {}

void Autoplay::Install() {
  ShellHooks& h = w_.Hooks;
  // The earlier hook, taken over by move, runs first, so hooks installed before this one keep
  // working.
  h.inputStep = [this, before = std::move(h.inputStep)](int moveCount) {
    if (before) before(moveCount);
    InputStep();
  };
  h.eventFilter = [this, before = std::move(h.eventFilter)](const SDL_Event& event) {
    // The || short-circuits: when an earlier filter already takes the event, Filter is not called,
    // so that event neither resets the idle time nor ends the demo.
    return (before && before(event)) || Filter(event);
  };
  h.overlay = [this, before = std::move(h.overlay)] {
    if (before) before();
    Overlay();
  };
}

// A key, a mouse button or a mouse move wakes the menu; during the demo a key or a button ends
// it and goes no further.
bool Autoplay::Filter(const SDL_Event& event) {
  const bool press = event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN;
  const bool input = press || event.type == SDL_MOUSEMOTION || event.type == SDL_TEXTINPUT ||
                     event.type == SDL_JOYBUTTONDOWN;
  if (input) idleMs_ = 0;
  if (!DemoRunning()) return false;
  // A joystick button ends the demo but is not in the returned set, so it still passes on; the key
  // or button press, its release and typed text are swallowed.
  if (press || event.type == SDL_JOYBUTTONDOWN) End("input");
  return press || event.type == SDL_TEXTINPUT || event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP;
}

void Autoplay::InputStep() {
  FrameState& f = w_.Frame;
  // In every-stage mode there is no demo and no idle count: state 5 resets the pilot and state 6
  // hands it the input.
  if (flyPlayed_) {
    if (f.GameState == 5) pilot_.Reset();
    else if (f.GameState == 6) w_.DXInput.Override(pilot_.Decide());
    return;
  }
  if (phase_ == Phase::None) {
    // Idle time only accumulates while GameState is 2; any other state restarts it.
    if (f.GameState != 2) {
      idleMs_ = 0;
      return;
    }
    if (!flyStage_.empty()) {
      // flown_ lets the test flight start only once; a stage that cannot be chosen ends the
      // program.
      if (flown_) return;
      flown_ = true;
      if (!Start(flyStage_)) {
        w_.ExitConfirmed = true;
        w_.RequestClose();
      }
      return;
    }
    if (w_.DXInput.Current().Any()) idleMs_ = 0;
    else idleMs_ += f.RawElapsed;
    // At about 16 ms per frame, 30000 ms of idle time is roughly 1875 frames without input.
    if (idleMs_ < kDemoIdleMs) return;
    idleMs_ = 0;
    const auto& stages = w_.Flow().Stages;
    // The automation's random picks the index, so a seeded run picks the same stage.
    if (!stages.empty()) Start(stages[w_.Automation().GetRandom().Below(static_cast<int>(stages.size()))].folder);
    return;
  }

  ++frames_;
  blinkMs_ += f.RawElapsed;
  const int state = f.GameState;
  // One frame in state 7 is enough: sawClear_ stays set, and the flight that then leaves states 5
  // to 7 ends as "stage_end".
  if (state == 7) sawClear_ = true;
  if (state < 5 || state > 7) {
    End(sawClear_ ? "stage_end" : "ship_lost");
    return;
  }
  const bool demo = DemoRunning();
  if (demo) {
    // Records are written back every step, so the demo's score never reaches them.
    KeepRecords();
    if (w_.DXInput.Current().Any()) {   // the joystick (keys never reach the input during the demo)
      End("input");
      return;
    }
    const TJugador* me = w_.LocalPlayer();
    // lostMs_ only grows while LifeTimer is at least 1 and drops to 0 otherwise; at 16 ms frames
    // about 94 such frames in a row end the demo.
    lostMs_ = me && me->LifeTimer >= 1 ? lostMs_ + f.RawElapsed : 0;
    if (lostMs_ >= kDemoShipLostMs) {
      End("ship_lost");
      return;
    }
  }
  // Outside state 6 the demo overrides the input with nothing, so nothing else moves the ship; a
  // test flight leaves scripted keys alone.
  if (state == 6) w_.DXInput.Override(pilot_.Decide());
  else if (demo) w_.DXInput.Override({});
}

bool Autoplay::Start(const std::string& folder) {
  GameFlow& flow = w_.Flow();
  // Saved before the stage starts because starting it may change them; only a demo's End restores
  // them.
  kept_ = {w_.Config.Perfil.Record, w_.StageRecord,       w_.NextExtraLife, flow.PlayerLevel,
           w_.Frame.ResultStatus,  w_.Frame.TimeLimitEnd};
  const bool demo = flyStage_.empty();
  if (!flow.ChooseStageFolder(folder)) {
    w_.Automation().TraceEvent(demo ? "demo_refused" : "autopilot_refused", {{"stage", folder}});
    return false;
  }
  flow.StartChosenStage(demo ? 0 : flyFrom_);
  // The stage start (state 5, next) keeps the ship's levels and makes its options again.
  if (TJugador* me = w_.LocalPlayer(); me && !demo && flyShip_)
    replay::GiveShip(*me, *flyShip_, w_.Play().Config().Trucos.MaxOptions);
  phase_ = Phase::Playing;
  stage_ = folder;
  frames_ = lostMs_ = blinkMs_ = 0;
  sawClear_ = false;
  pilot_.Reset();
  w_.Automation().TraceEvent(demo ? "demo_start" : "autopilot_start", {{"stage", folder}});
  return true;
}

void Autoplay::End(const char* reason) {
  // Read before phase_ is cleared, since afterwards DemoRunning would be false.
  const bool demo = DemoRunning();
  phase_ = Phase::None;
  idleMs_ = 0;
  if (!demo) {
    cleared_ = sawClear_;
    const TJugador* me = w_.LocalPlayer();
    w_.Automation().TraceEvent("autopilot_end",
                               {{"stage", stage_},
                                {"cleared", cleared_},
                                {"frames", frames_},
                                {"ship", me ? replay::ShipText(replay::ShipOf(*me, w_.NextExtraLife)) : ""}});
    // The test flight ends the program here; Cleared then tells whether the stage was cleared.
    w_.ExitConfirmed = true;
    w_.RequestClose();
    return;
  }
  w_.Automation().TraceEvent("demo_end", {{"stage", stage_}, {"reason", reason}, {"frames", frames_}});
  KeepRecords();
  w_.NextExtraLife = kept_.nextExtraLife;
  w_.Flow().PlayerLevel = kept_.playerLevel;
  w_.Frame.ResultStatus = kept_.resultStatus;
  w_.Frame.TimeLimitEnd = kept_.timeLimitEnd;
  // Clearing the input states keeps the press that ended the demo from reaching the menu.
  w_.DXInput.ClearStates();
  w_.Frame.GameState = 1;   // back to the menu: the stage is unloaded, the ship reset
}

void Autoplay::KeepRecords() {
  w_.Config.Perfil.Record = kept_.record;
  w_.StageRecord = kept_.stageRecord;
}

void Autoplay::Overlay() {
  if (!DemoRunning()) return;
  KeepRecords();
  const int state = w_.Frame.GameState;
  // The text shows while blinkMs_ div 500 is even: 0 to 499 ms on, 500 to 999 off.
  if (state < 5 || state > 7 || (blinkMs_ / kDemoBlinkMs) % 2 != 0) return;
  platform::Picture* picture = w_.DXImageList.Find("FontsGrandesAmarillo");
  if (!picture) picture = w_.DXPFGrandes.GetPicture();
  const platform::BitmapFont& font = w_.DXPFGrandes;
  if (!picture || font.CellWidth() <= 0) return;
  // Example: cells 8 wide at scale 3 give cw 24, so the four letters are 96 wide and start at
  // LayoutOffset + 272, centred on 320.
  const int cw = font.CellWidth() * kDemoScale, ch = font.CellHeight() * kDemoScale;
  const int width = font.Length(kDemoText) * cw;
  int x = w_.Frame.LayoutOffset + 320 - width / 2;
  for (const char* c = kDemoText; *c; ++c, x += cw) {
    // A character without a frame draws nothing but still advances x.
    const int frame = font.FrameOf(static_cast<unsigned char>(*c));
    if (frame >= 0) platform::DrawPicture(w_.DXDraw.Renderer(), *picture, frame, SDL_Rect{x, kDemoTop, cw, ch});
  }
}

}  // namespace game
