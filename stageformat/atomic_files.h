#pragma once
// Writing several files of one folder as one step: every file goes to a temporary file beside it
// and is flushed to the disk; only when all were written are they renamed over the old files.
// When anything fails (a full disk, a file that cannot be replaced), the files that were already
// replaced get their old contents back, so the folder is as it was, and no temporary file stays.
#include <string>
#include <vector>

namespace stage {

struct FileContent {
  std::string path;   // the file to write (its folder must exist)
  std::string bytes;  // its whole new contents
};

// False with `error` naming the file and the reason when the files could not all be written.
bool WriteFilesAtomically(const std::vector<FileContent>& files, std::string* error);

}  // namespace stage
