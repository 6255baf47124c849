/*
 * Keeps recovery copies of an open stage beside its folder and finds them again later. A copy
 * holds a header, the stage name, the writer's pid, a time, and each file as a byte-counted block.
 * ReadRecovery refuses anything malformed. AbandonedRecoveries keeps the copies whose writer no
 * longer runs, oldest first. RemoveLeftoverTestCopies deletes folders ending in a suffix that no
 * running process names as an argument.
 */
#include "editor/document/recovery.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>

#include "platform/paths.h"

namespace editor {
namespace {

constexpr const char* kHeader = "Mapwright recovery 1\n";
constexpr const char* kExtension = ".recovery";

// Every process's command line (arguments joined by NUL), from /proc.
std::vector<std::pair<int, std::string>> CommandLines() {
  std::vector<std::pair<int, std::string>> all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only entries named by digits alone are processes.
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::string line;
    if (platform::ReadFileBytes(entry.path().string() + "/cmdline", line)) all.emplace_back(std::stoi(name), line);
  }
  return all;
}

}  // namespace

std::string RecoveryPath(const stage::StageLocation& where, int pid) {
  std::string dir = where.dir;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir + "~" + std::to_string(pid) + kExtension;
}

bool WriteRecovery(const std::string& path, const std::string& stage, int pid, const stage::StageFiles& files,
                   long long now) {
  std::string text = kHeader;
  text += "stage " + stage + "\npid " + std::to_string(pid) + "\nwritten " + std::to_string(now) + "\n";
  // The byte count lets a file hold newlines or any bytes; the newline after each block is only a
  // separator.
  for (const auto& [name, bytes] : files) text += "file " + name + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
  return platform::WriteFileBytes(path, text);
}

std::optional<RecoveryFile> ReadRecovery(const std::string& path) {
  std::string text;
  if (!platform::ReadFileBytes(path, text) || text.compare(0, std::string(kHeader).size(), kHeader) != 0)
    return std::nullopt;
  RecoveryFile r;
  r.path = path;
  size_t at = std::string(kHeader).size();
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) return std::nullopt;
    std::istringstream line(text.substr(at, nl - at));
    at = nl + 1;
    std::string key;
    line >> key;
    if (key == "stage") line >> r.stage;
    else if (key == "pid") line >> r.pid;
    else if (key == "written") line >> r.written;
    else if (key == "file") {
      std::string name;
      size_t size = 0;
      // A missing size, or a block that would run past the end of the text, refuses the whole
      // file.
      if (!(line >> name >> size) || at + size > text.size()) return std::nullopt;
      r.files[name] = text.substr(at, size);
      // The extra 1 skips the newline written after the block.
      at += size + 1;
    } else {
      return std::nullopt;
    }
  }
  // A plain stage name and six files are required; anything else is treated as unreadable.
  if (r.stage.empty() || !stage::IsPlainName(r.stage) || r.files.size() != 6) return std::nullopt;
  return r;
}

std::vector<RecoveryFile> AbandonedRecoveries(const std::string& programDir) {
  std::vector<RecoveryFile> found;
  for (const std::string& name : platform::ListFiles(platform::ResolvePath(programDir, "Mapas"), kExtension)) {
    std::optional<RecoveryFile> r = ReadRecovery(platform::ResolvePath(programDir, "Mapas/" + name));
    // A copy whose pid is a running process with Mapwright in its command line is still in use and
    // is left alone.
    if (r && !ProcessRuns(r->pid, "Mapwright")) found.push_back(std::move(*r));
  }
  std::sort(found.begin(), found.end(), [](const RecoveryFile& a, const RecoveryFile& b) { return a.written < b.written; });
  return found;
}

bool ProcessRuns(int pid, const std::string& fragment) {
  // Signal 0 only probes; EPERM means the process exists but may not be signalled.
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::string line;
  if (!platform::ReadFileBytes("/proc/" + std::to_string(pid) + "/cmdline", line)) return true;  // no /proc: alive
  // A pid reused by another program does not count as the writer.
  return line.find(fragment) != std::string::npos;
}

std::vector<std::string> RemoveLeftoverTestCopies(const std::string& programDir, const std::string& suffix) {
  std::vector<std::string> removed;
  const std::string mapas = platform::ResolvePath(programDir, "Mapas");
  std::vector<std::pair<int, std::string>> running;
  bool listed = false;
  for (const std::string& name : platform::ListDirectories(mapas)) {
    // The name must be longer than the suffix and end with it.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    // /proc is read at most once, and only when some folder matches.
    if (!listed) running = CommandLines();
    listed = true;
    // A game on it has the copy's name as an argument of its own ("--play-stage\0Orbita~test\0").
    const std::string argument = std::string(1, '\0') + name + '\0';
    const bool played = std::any_of(running.begin(), running.end(), [&](const auto& p) {
      // The leading NUL frames the first argument like the others, since every argument ends in a
      // NUL.
      return ('\0' + p.second).find(argument) != std::string::npos;
    });
    if (played) continue;
    std::error_code ec;
    std::filesystem::remove_all(platform::ResolvePath(mapas, name), ec);
    // Only folders removed without error are reported.
    if (!ec) removed.push_back(name);
  }
  return removed;
}

}  // namespace editor
