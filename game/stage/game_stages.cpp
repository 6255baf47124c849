/*
 * Drives the life of a stage: listing stages, loading one into a TMapa, starting and skipping
 * play, running the per-frame stage events, and unloading. LoadStage resets play state through the
 * hooks, unloads the old stage, then builds the new TMapa. It then resets scroll and world
 * position, places stars and clouds, selects the stage in the list and traces the outcome. Any
 * exception during loading leaves no stage and tells the player. Hooks that are empty are skipped.
 */
#include "game/stage/game_stages.h"

#include "game/frontend/language.h"
#include "game/shell/frame_loop.h"
#include "game/stage/stage_events.h"
#include "platform/automation.h"
#include "platform/log.h"
#include "platform/sprite_engine.h"
#include "stageformat/stage_folder.h"

namespace game {
namespace {

// Runs a hook only when it is set.
void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

void GameStages::ListStages() {
  if (ctx_.previews && ctx_.images) list_.Refresh(ctx_.programFolder, *ctx_.previews, *ctx_.images);
}

void GameStages::Unload() {
  // Without a loaded stage, neither clearSprites nor the engine's Dead is called.
  if (!mapa_) return;
  mapa_.reset();
  name_.clear();
  // The stage object is destroyed before the game's sprites are cleared and before the engine's
  // Dead runs.
  Call(Hooks.clearSprites);
  if (ctx_.engine) ctx_.engine->Dead();
}

void GameStages::LoadStage(std::string_view requested) {
  std::string name(requested);
  try {
    // A single blank asks for no stage. It becomes an empty name, so the locate step below finds
    // nothing to load.
    if (name == " ") {
      list_.ClearCompleted();
      Call(Hooks.resetForNoStage);
      list_.SelectNone();
      name.clear();
    } else if (!name.empty()) {
      if (ctx_.showWaitBox && ctx_.language) ctx_.showWaitBox(ctx_.language->Message("m54") + name + "...");
      Call(Hooks.clearAnnouncedStage);
    }
    Call(Hooks.resetPlayFlags);
    // The old stage goes before the new one is located, even when the new one then fails to load.
    Unload();
    const std::optional<stage::StageLocation> where = stage::LocateStage(ctx_.programFolder, name);
    if (where && stage::PresentForGame(*where)) {
      Call(Hooks.resetPlayerStatus);
      mapa_ = std::make_unique<TMapa>(ctx_, name);
      if (mapa_->Loaded()) {
        if (ctx_.frame) {
          // The scroll and world origin go back to zero before stageReady and before the stars and
          // clouds are created.
          ctx_.frame->ScrollDX = ctx_.frame->ScrollDY = 0;
          ctx_.frame->ScrollFactor = 1.0;
        }
        if (ctx_.engine) ctx_.engine->WorldX = ctx_.engine->WorldY = 0;
        Call(Hooks.stageReady);
        mapa_->CreateStarsAndClouds();
        name_ = name;
        // The stage is selected in the list only after it loaded fully.
        list_.Select(name);
        if (ctx_.automation)
          ctx_.automation->TraceEvent("stage_loaded", {{"stage", name},
                                                       {"digest", mapa_->Digest()},
                                                       {"collision", mapa_->CollisionList.size()},
                                                       {"destructible", mapa_->DestructibleList.size()},
                                                       {"background", mapa_->BackgroundList.size()}});
      } else {
        // A TMapa that could not load is unloaded again, and the unload hooks run for it.
        Unload();
        list_.SelectNone();
        if (ctx_.automation) ctx_.automation->TraceEvent("stage_refused", {{"stage", name}});
      }
    } else {
      list_.SelectNone();
      // An empty name, as after " ", is not traced as missing.
      if (!name.empty() && ctx_.automation) ctx_.automation->TraceEvent("stage_missing", {{"stage", name}});
    }
    // announce runs on every path that does not throw, including a failed or empty load.
    Call(Hooks.announce);
  } catch (...) {
    platform::LogError("Loading the stage " + name + " failed");
    // The half-built stage is dropped directly, without the unload hooks.
    mapa_.reset();
    list_.SelectNone();
    if (ctx_.messageBox && ctx_.language)
      ctx_.messageBox(ctx_.language->Message("m32"), "", ctx_.language->Button(1), "");
  }
  // The wait box is closed on every path, including after an exception.
  if (ctx_.closeWaitBox) ctx_.closeWaitBox();
}

bool GameStages::StartPlay() {
  if (!mapa_) return false;
  const bool ok = mapa_->StartPlay();
  if (ctx_.automation)
    ctx_.automation->TraceEvent("stage_start", {{"stage", name_},
                                                {"ok", ok},
                                                {"length", mapa_->StageLength},
                                                {"stage_events", mapa_->StageEvents.size()},
                                                {"enemy_events", mapa_->EnemyEvents.size()}});
  return ok;
}

void GameStages::SkipTo(double position) {
  if (!mapa_) return;
  // The sizes are taken before the changes, so the trace can report how many events were settled
  // or dropped.
  const size_t stageEvents = mapa_->StageEvents.size(), enemyEvents = mapa_->EnemyEvents.size();
  SettleStageEvents(*mapa_, ctx_, position);
  // Only one-shot events strictly before the position are dropped. At position 500, an event at
  // 499 goes and one at 500 stays; repeating events always stay.
  std::erase_if(mapa_->EnemyEvents, [&](const TEvento& e) { return !e.Repeats() && e.PosInicial < position; });
  if (ctx_.automation)
    ctx_.automation->TraceEvent("stage_skip", {{"stage", name_},
                                               {"from", position},
                                               {"stage_events_settled", stageEvents - mapa_->StageEvents.size()},
                                               {"enemy_events_dropped", enemyEvents - mapa_->EnemyEvents.size()},
                                               {"scroll_factor", ctx_.frame ? ctx_.frame->ScrollFactor : 1.0},
                                               {"music", mapa_->CurrentMusic}});
}

void GameStages::StageEventsPass(double referencePosition) {
  // Does nothing without a stage.
  if (mapa_) RunStageEvents(*mapa_, ctx_, referencePosition);
}

}  // namespace game
