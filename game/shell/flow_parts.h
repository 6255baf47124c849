#pragma once
// What the game flow asks of the running stage. It installs its hooks on GameFlow::StageParts;
// an empty hook falls back to the flow's own default (stage files read through stageformat).
#include <functional>
#include <string>
#include <vector>

#include "stageformat/stage_list.h"

namespace platform {
class Picture;
}

namespace game {

// The stage the flow has loaded, as far as the flow reads it.
struct FlowStageInfo {
  std::string folder;
  std::string name;
  int level = 1;
  int timeLimit = 300;       // seconds (Tiempo)
  int musicNumber = 0;       // the current stage music, 0 = none
};

struct FlowStageHooks {
  std::function<std::vector<stage::StageListing>()> list;
  // Loads the stage of a folder with its messages; false when it was not loaded.
  std::function<bool(const std::string& folder, FlowStageInfo& info)> load;
  std::function<void()> unload;
  // The start of play: events and map read again, background layers set up.
  std::function<void()> restart;
  // A start of play at a scroll position above 0 (test play), after the restart: the stage's
  // events as a run from the start leaves them there.
  std::function<void(double position)> startAt;
  // The loaded stage's current music number (1..5, 0 = none), as its music events left it.
  std::function<int()> currentMusic;
  std::function<platform::Picture*(const stage::StageListing& entry)> preview;
  // Removes enemies, enemy shots, capsules, loose options, explosions and player shots.
  std::function<void()> clearSprites;
};

}  // namespace game
