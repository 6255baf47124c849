#pragma once
// Unsaved work kept beside the stage, so that a crash or a kill loses at most the last minute:
// Mapas\<stage>~<pid>.recovery, written by the editor of that process id while its document has
// unsaved edits, removed when the work is saved or given up. It holds the six stage files as a
// save would write them; the stage's own files are never touched. A recovery file whose editor
// no longer runs is offered back at the next start.
//
// Also here: the test play's copies Mapas\<stage>~test that a killed editor left behind.
#include <optional>
#include <string>
#include <vector>

#include "stageformat/editor_stage.h"

namespace editor {

struct RecoveryFile {
  std::string path;
  std::string stage;      // the stage folder's name
  int pid = 0;            // the editor that wrote it
  long long written = 0;  // when (seconds since 1970)
  stage::StageFiles files;
};

// The recovery file of the stage for the editor of process `pid`.
std::string RecoveryPath(const stage::StageLocation& where, int pid);
// Writes it through a temporary file (a kill while writing keeps the previous one).
bool WriteRecovery(const std::string& path, const std::string& stage, int pid, const stage::StageFiles& files,
                   long long now);
std::optional<RecoveryFile> ReadRecovery(const std::string& path);
// The recovery files of the program folder whose editor no longer runs, oldest first.
std::vector<RecoveryFile> AbandonedRecoveries(const std::string& programDir);

// Whether process `pid` runs a program whose command line holds `fragment`.
bool ProcessRuns(int pid, const std::string& fragment);
// Removes the copies Mapas\<stage>~test that no running game plays (a game started on one has
// "<stage>~test" among its arguments); returns their names.
std::vector<std::string> RemoveLeftoverTestCopies(const std::string& programDir, const std::string& suffix);

}  // namespace editor
