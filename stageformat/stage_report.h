#pragma once
// What the skarnid-stage tool reports about a stage folder: every problem the game or the editor
// meets while reading it, and, as JSON, what the game reads.
#include <string>
#include <vector>

#include "stageformat/issues.h"
#include "stageformat/picture_checks.h"
#include "stageformat/stage_folder.h"
#include "stageformat/stage_load.h"

namespace stage {

struct CheckEntry {
  Issue issue;
  bool byBoth = false;  // the game and the editor both meet it
};

struct StageCheck {
  std::vector<CheckEntry> entries;  // by file, then line; identical notes of both readers merged
  bool gameRefuses = false;
  bool editorRefuses = false;
  std::string gameVerdict;    // "loads the stage" or the refusal with its message
  std::string editorVerdict;
};

// With `read`, every picture the stage names is decoded as the game does and looked at
// (picture_checks.h); a map picture that cannot be decoded makes the game refuse the stage.
StageCheck CheckStage(const StageLocation& where, int today, const PictureReader& read = {});
std::string FormatCheck(const StageCheck& check);

// The loaded stage as JSON: settings, map objects, enemy and stage events after the game's
// limits, the stage length and the digest.
std::string StageJson(const LoadedStage& stage);
// A refusal as JSON: {"refused": {"key": ..., "text": ...}}.
std::string RefusalJson(const StageLoadResult& result);

}  // namespace stage
