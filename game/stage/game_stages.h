#pragma once
// The game window's stages: the list of stages, the running stage (TMapa) and the life of a
// stage from loading to unloading. The game window owns one GameStages for the whole run.
//
//   stages.ListStages();
//   stages.LoadStage("Orbita");        // the stage chosen in the room; " " unloads and resets
//   if (stages.Mapa()) stages.StartPlay();
//   each frame (states 4 with a stage, 5, 6, 7): stages.StageEventsPass(referencePosition);
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/stage/game_stage_list.h"
#include "game/stage/mapa.h"
#include "game/stage/stage_context.h"

namespace game {

// Work of other parts of the game at the steps of loading a stage. An empty hook is skipped.
struct StageHooks {
  std::function<void()> resetForNoStage;     // players' stage counters, the local ship, the host's announced stage
  std::function<void()> clearAnnouncedStage; // the announced stage's name and level (a stage is being loaded)
  std::function<void()> resetPlayFlags;      // the game flow's play flags
  std::function<void()> resetPlayerStatus;   // each player's per-stage status
  std::function<void()> stageReady;          // intro counter, stage clock from Tiempo
  std::function<void()> announce;            // when connected: tell the other players about the stage
  // Removes enemies, enemy shots, capsules, loose options, explosions and player shots and
  // empties the game's enemy lists (the stage is being unloaded).
  std::function<void()> clearSprites;
};

class GameStages {
 public:
  explicit GameStages(StageContext context) : ctx_(std::move(context)) {}
  ~GameStages() { Unload(); }
  GameStages(const GameStages&) = delete;
  GameStages& operator=(const GameStages&) = delete;

  StageHooks Hooks;
  // What the stage uses of the window; later parts fill in their own (enemyAlive).
  StageContext& Context() { return ctx_; }

  // Rebuilds the stage list and the preview pictures; the first entry is selected.
  void ListStages();
  StageList& List() { return list_; }
  const StageList& List() const { return list_; }

  TMapa* Mapa() { return mapa_.get(); }              // the loaded stage, or none
  const TMapa* Mapa() const { return mapa_.get(); }
  const std::string& Name() const { return name_; }  // the loaded stage's folder name

  // Unloads the current stage and loads the stage folder `name`, telling the player about each
  // failure; afterwards Mapa() is the new stage or none. A name of exactly one blank unloads and
  // resets: no stage counts as finished, nothing is selected.
  void LoadStage(std::string_view name);
  // The start of play of the loaded stage (TMapa::StartPlay); false without a stage or when
  // its map cannot be read.
  bool StartPlay();
  // Test play from scroll position `position`, after StartPlay: the stage events before it take
  // effect at once (SettleStageEvents) and the one-shot enemy events before it are dropped
  // without their enemies. Traced as "stage_skip".
  void SkipTo(double position);
  // The frame's stage events pass, with the reference player's ScrollOffset.
  void StageEventsPass(double referencePosition);
  // Destroys the running stage, if any.
  void Unload();

 private:
  StageContext ctx_;
  StageList list_;
  std::unique_ptr<TMapa> mapa_;
  std::string name_;
};

}  // namespace game
