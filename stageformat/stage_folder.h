#pragma once
// A stage folder Mapas\<stage>\ beside the program: its file names, when it counts as present,
// and names read from files or peers that must stay inside it.
#include <optional>
#include <string>
#include <string_view>

namespace stage {

inline constexpr std::string_view kConfigIni = "Config.ini";
inline constexpr std::string_view kInfoIni = "Info.ini";
inline constexpr std::string_view kGraficosIni = "Graficos.ini";
inline constexpr std::string_view kEnemigosIni = "Enemigos.ini";
inline constexpr std::string_view kMapFile = "mapa.pmg";
inline constexpr std::string_view kEventsFile = "eventos.pme";
inline constexpr std::string_view kSharedEnemiesIni = "Enemigos\\Enemigos.ini";  // in the program folder

struct StageLocation {
  std::string programDir;  // the folder that holds Mapas\ and Enemigos\ ("." style paths allowed)
  std::string dir;         // the stage folder itself, resolved
  std::string folder;      // the stage identifier (the folder's name)

  // Path of a file of the stage ("Graficos\roca.bmp"), resolved without regard to case.
  std::string File(std::string_view relative) const;
  std::string SharedEnemiesIni() const;
};

// A stage identifier: one path component, not "." or "..", no separators or drive letters.
bool IsPlainName(std::string_view name);
// A path relative to a folder that stays inside it: no "..", not absolute, no drive letter.
bool IsSafeRelativePath(std::string_view path);
// `dir` joined with a name read from a file; empty when the name would leave `dir`.
std::string ResolveInside(const std::string& dir, std::string_view relativePath);

// Mapas\<folder>\ of the program folder, or of the user's own stages folder when the program
// folder has no stage of that name; none when the identifier is not a plain name.
std::optional<StageLocation> LocateStage(const std::string& programDir, std::string_view folder);

// The user's own stages folder (stages received from other players), listed and loaded after the
// program folder's Mapas\. The game sets it at start; empty (the editor, tools): none.
void SetUserStagesFolder(std::string dir);
const std::string& UserStagesFolder();
// The name other players and the lobby know a stage by: a received stage kept beside another
// version of the same name ("Nebula~1a2b3c4d" in the user's stages folder) is "Nebula".
std::string SharedStageName(const std::string& programDir, const std::string& folder);
// A stage folder given by path; the program folder is `programDir` when not empty, otherwise the
// parent of the folder that holds the stage (the parent of Mapas\).
StageLocation LocateStageDir(const std::string& stageDir, const std::string& programDir);

// The game lists and loads a stage only when Info.ini, mapa.pmg and eventos.pme exist;
// the editor lists one with Info.ini and mapa.pmg.
bool PresentForGame(const StageLocation& where);
bool PresentForEditor(const StageLocation& where);

}  // namespace stage
