#pragma once
// Writing several files of one folder as one step: every file goes to a temporary file beside it
// (with the permissions of the file it replaces) and is flushed to the disk; only when all were
// written is a journal of the renames put in the folder (the step after which the save counts as
// done), and the new files are renamed over the old ones. When anything fails (a full disk, a
// file that cannot be replaced), the files that were already replaced get their old contents
// back, so the folder is as it was, and no temporary file stays.
//
// A save cut short (the program killed, the machine down) is finished or undone by
// RecoverInterruptedSave: with the journal in place every file becomes new, without it every
// file stays old; the temporary files go either way.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace stage {

struct FileContent {
  std::string path;   // the file to write (all in one folder, which must exist)
  std::string bytes;  // its whole new contents
};

// The points of a save that a test may cut it at (`index`: the file just renamed for Renamed).
enum class SaveStep { TemporariesWritten, Committed, Renamed, AllRenamed };
using SaveStepHook = std::function<void(SaveStep step, size_t index)>;

// False with `error` naming the file and the reason when the files could not all be written.
bool WriteFilesAtomically(const std::vector<FileContent>& files, std::string* error,
                          const SaveStepHook& onStep = nullptr);

enum class Recovery { Nothing, RolledBack, Finished };

// Finishes (journal present) or rolls back (no journal) a save of `folder` that was cut short,
// and removes its temporary files. `error` gets what could not be done.
Recovery RecoverInterruptedSave(const std::string& folder, std::string* error = nullptr);

}  // namespace stage
