#include "stageformat/stage_folder.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace stage {

std::string StageLocation::File(std::string_view relative) const { return platform::ResolvePath(dir, relative); }

std::string StageLocation::SharedEnemiesIni() const { return platform::ResolvePath(programDir, kSharedEnemiesIni); }

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  for (char c : path)
    if (c == ':' || c == '\0') return false;
  for (const std::string& part : platform::Split(platform::ToNativeSeparators(path), '/'))
    if (platform::Trim(part) == "..") return false;
  return true;
}

std::string ResolveInside(const std::string& dir, std::string_view relativePath) {
  if (!IsSafeRelativePath(relativePath)) return {};
  return platform::ResolvePath(dir, relativePath);
}

std::optional<StageLocation> LocateStage(const std::string& programDir, std::string_view folder) {
  if (!IsPlainName(folder)) return std::nullopt;
  std::string mapas = platform::ResolvePath(programDir, "Mapas");
  return StageLocation{programDir, platform::ResolvePath(mapas, folder), std::string(folder)};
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

bool PresentForGame(const StageLocation& w) {
  return platform::FileExists(w.File(kInfoIni)) && platform::FileExists(w.File(kMapFile)) &&
         platform::FileExists(w.File(kEventsFile));
}

bool PresentForEditor(const StageLocation& w) {
  return platform::FileExists(w.File(kInfoIni)) && platform::FileExists(w.File(kMapFile));
}

}  // namespace stage
