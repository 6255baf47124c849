/*
 * Drives the stage view through the window's state hooks. Load lists and loads the stage, and
 * StageStart places the world origin at the start scroll. Playing then scrolls each frame, sweeps
 * the origin's y with StageViewY, draws, and ends the run at the stage's length. Any step that
 * finds no stages or no map quits with failure.
 */
#include "game/shell/stage_viewer.h"

#include <algorithm>
#include <cmath>

#include "game/player/jugador.h"
#include "game/shell/principal.h"
#include "game/stage/game_stages.h"
#include "platform/draw.h"
#include "platform/image_list.h"

namespace game {
namespace {

constexpr int kViewFlameLevel = 6;   // the scroll speed of a ship just reset

}  // namespace

// Triangle wave: phase runs 0..1 per sweep and down 0->1->0. At 2000 ms phase is 0.25 and y =
// -72.5, at 4000 ms y is -145, and at 8000 ms it is 0 again. Negative times count as 0.
double StageViewY(double ms) {
  const double phase = std::fmod(std::max(0.0, ms), kViewSweepMs) / kViewSweepMs;
  const double down = phase < 0.5 ? 2 * phase : 2 - 2 * phase;
  return kViewLowestY * down;
}

void StageViewer::Install() {
  ShellHooks& h = w_.Hooks;
  h.stateSteps[0] = [this] { w_.StartupCheck(); };   // the display, then state 1: no profile asked
  h.stateSteps[1] = [this] { Load(); };
  h.stateSteps[5] = [this] { StageStart(); };
  h.stateSteps[6] = [this] { Playing(); };
  // No enemy pass, so no enemies appear; stage events still run against the scroll position.
  h.enemyPass = nullptr;
  h.stageEventsPass = [this] {
    if (GameStages* stages = w_.Stages()) stages->StageEventsPass(Position());
  };
}

// The world origin moves left as the stage scrolls, so the position is its negated x.
double StageViewer::Position() const { return -w_.DXSpriteEngine.WorldX; }

void StageViewer::Quit(bool failed) {
  // Failure is sticky: a later Quit(false) does not clear it.
  failed_ = failed_ || failed;
  w_.ExitConfirmed = true;
  w_.Frame.Quitting = true;
}

void StageViewer::Load() {
  GameStages* stages = w_.Stages();
  if (!stages) return Quit(true);
  stages->ListStages();
  stages->LoadStage(stage_);
  if (!stages->Mapa()) return Quit(true);
  w_.Frame.GameState = 5;
}

void StageViewer::StageStart() {
  GameStages* stages = w_.Stages();
  if (!stages || !stages->StartPlay()) return Quit(true);
  playMs_ = 0;
  w_.Frame.ScrollDX = w_.Frame.ScrollDY = 0;
  // With WorldX = -from_, Position() starts exactly at from_.
  w_.DXSpriteEngine.WorldX = -from_;
  w_.MoveSprites(false);
  Draw(true);
  w_.Frame.GameState = 6;
}

void StageViewer::Playing() {
  FrameState& f = w_.Frame;
  GameStages* stages = w_.Stages();
  const TMapa* mapa = stages ? stages->Mapa() : nullptr;
  if (!mapa) return Quit(true);
  ScrollStep(f, kViewFlameLevel);
  playMs_ += f.RawElapsed;
  // Based on playMs_, reset to 0 in StageStart, so every view begins with the sweep at y 0.
  w_.DXSpriteEngine.WorldY = StageViewY(playMs_);
  const double position = Position();
  if (PlayerState* local = w_.LocalPlayer()) local->ScrollOffset = position;
  w_.MoveSprites(false);
  Draw(false);

  platform::Automation& automation = w_.Automation();
  for (const platform::ScreenshotRequest& shot : automation.Options().screenshots) {
    if (shot.frame != automation.Frame()) continue;
    automation.TraceEvent("stage_view", {{"scroll", position},
                                         {"origin_x", w_.DXSpriteEngine.WorldX},
                                         {"origin_y", w_.DXSpriteEngine.WorldY},
                                         {"file", shot.path}});
  }
  // The run ends as a success once the scroll reaches StageLength.
  if (position >= mapa->StageLength) {
    automation.TraceEvent("stage_end", {{"stage", stages->Name()}, {"scroll", position}, {"length", mapa->StageLength}});
    Quit(false);
  }
}

void StageViewer::Draw(bool startPicture) {
  platform::Display& display = w_.DXDraw;
  display.BeginScene();
  display.Fill(0x000000);
  w_.DXSpriteEngine.Draw(display.Renderer());
  if (startPicture) {
    if (platform::Picture* start = w_.DXImageList.Find("start"))
      platform::DrawPictureAt(display.Renderer(), *start, 0, (display.Width() - start->FrameWidth()) / 2,
                              (display.Height() - start->FrameHeight()) / 2);
  }
  w_.PresentFrame();
}

}  // namespace game
