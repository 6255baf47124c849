/*
 * Maps a stage identifier or a stage path to a StageLocation, and says whether a stage's required
 * files are there. LocateStage checks the identifier with IsPlainName, prefers Mapas\<folder> of
 * the program folder, and falls back to the user stages folder. That folder is held in a
 * function-local static that SetUserStagesFolder fills. IsSafeRelativePath and ResolveInside
 * screen names read from stage files before they are joined to a folder. SharedStageName reuses
 * LocateStage to tell whether a suffixed name lives in the user folder.
 */
#include "stageformat/stage_folder.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace stage {

std::string StageLocation::File(std::string_view relative) const { return platform::ResolvePath(dir, relative); }

std::string StageLocation::SharedEnemiesIni() const { return platform::ResolvePath(programDir, kSharedEnemiesIni); }

bool IsPlainName(std::string_view name) {
  // Empty, "." and ".." are refused because each would resolve to Mapas itself or its parent
  // rather than to one stage folder.
  if (name.empty() || name == "." || name == "..") return false;
  // A separator, a drive colon or an embedded NUL would make the name more than one plain
  // component, so any of them fails.
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

bool IsSafeRelativePath(std::string_view path) {
  // A leading slash or backslash makes the path absolute. A colon anywhere is refused, which also
  // rules out drive letters.
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  for (char c : path)
    if (c == ':' || c == '\0') return false;
  // After separator conversion the path is split on '/' and each trimmed component is compared
  // with "..", so " .. " is refused too, while "." and names such as "..x" pass.
  for (const std::string& part : platform::Split(platform::ToNativeSeparators(path), '/'))
    if (platform::Trim(part) == "..") return false;
  return true;
}

std::string ResolveInside(const std::string& dir, std::string_view relativePath) {
  if (!IsSafeRelativePath(relativePath)) return {};
  return platform::ResolvePath(dir, relativePath);
}

namespace {
std::string& UserStages() {
  static std::string dir;
  return dir;
}
}  // namespace

void SetUserStagesFolder(std::string dir) { UserStages() = std::move(dir); }
const std::string& UserStagesFolder() { return UserStages(); }

std::optional<StageLocation> LocateStage(const std::string& programDir, std::string_view folder) {
  if (!IsPlainName(folder)) return std::nullopt;
  std::string mapas = platform::ResolvePath(programDir, "Mapas");
  StageLocation own{programDir, platform::ResolvePath(mapas, folder), std::string(folder)};
  // The user folder is consulted only when one is set, the program folder lacks the stage, and the
  // name does not start with '.'. The program folder's copy wins whenever it exists.
  if (!UserStages().empty() && folder.front() != '.' && !platform::DirectoryExists(own.dir)) {
    StageLocation received{programDir, platform::ResolvePath(UserStages(), folder), std::string(folder)};
    if (platform::DirectoryExists(received.dir)) return received;
  }
  // When neither folder exists, the program-folder location is still returned; presence is decided
  // later by PresentForGame or PresentForEditor.
  return own;
}

StageLocation LocateStageDir(const std::string& stageDir, const std::string& programDir) {
  std::string dir = stageDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  size_t slash = dir.rfind('/');
  std::string folder = slash == std::string::npos ? dir : dir.substr(slash + 1);
  std::string root = programDir;
  if (root.empty()) root = platform::ResolvePath(dir, "..\\..");
  return StageLocation{root, dir, folder};
}

std::string SharedStageName(const std::string& programDir, const std::string& folder) {
  const size_t mark = folder.rfind('~');
  // Only a name with something before the '~' and exactly eight characters after it qualifies:
  // "Nebula~1a2b3c4d" has mark 6 and size 15, and 15 - 6 = 9.
  if (mark == std::string::npos || mark == 0 || folder.size() - mark != 9) return folder;
  const std::optional<StageLocation> where = LocateStage(programDir, folder);
  // The suffix is dropped only when the stage resolves inside the user folder. The prefix test
  // includes the trailing '/', so a sibling folder whose name merely starts the same does not
  // match.
  if (!where || UserStages().empty() || where->dir.rfind(UserStages() + "/", 0) != 0) return folder;
  return folder.substr(0, mark);
}

bool PresentForGame(const StageLocation& w) {
  return platform::FileExists(w.File(kInfoIni)) && platform::FileExists(w.File(kMapFile)) &&
         platform::FileExists(w.File(kEventsFile));
}

bool PresentForEditor(const StageLocation& w) {
  return platform::FileExists(w.File(kInfoIni)) && platform::FileExists(w.File(kMapFile));
}

}  // namespace stage
