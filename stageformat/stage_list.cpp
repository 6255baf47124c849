/*
 * Builds the game's stage list and the editor's. ListStages merges folder names from the program
 * folder's Mapas and the user stages folder, and resolves each name through LocateStage. It keeps
 * those PresentForGame accepts, reads Config.ini and Info.ini into a StageListing, and sorts by
 * level, then by name. ShownTexts picks a listing's per-language name and notes from its texts
 * map. ListEditorStages reads names from Mapas only and filters them with PresentForEditor.
 */
#include "stageformat/stage_list.h"

#include <algorithm>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/config_ini.h"
#include "stageformat/digest.h"
#include "stageformat/info_ini.h"
#include "stageformat/stage_folder.h"

namespace stage {

std::vector<StageListing> ListStages(const std::string& programDir) {
  std::vector<StageListing> out;
  // Program folder names come first, so the duplicate test below keeps the program folder's stage
  // when both folders have one.
  std::vector<std::string> folders = platform::ListDirectories(platform::ResolvePath(programDir, "Mapas"));
  // The user's own stages come after; a name the program folder has is the program folder's.
  if (!UserStagesFolder().empty())
    for (const std::string& folder : platform::ListDirectories(UserStagesFolder()))
      if (folder.front() != '.' && std::none_of(folders.begin(), folders.end(), [&](const std::string& f) {
            // Case-insensitive comparison: "nebula" in the user folder is dropped when Mapas has
            // "Nebula", matching LocateStage's preference for the program folder.
            return platform::EqualsNoCase(f, folder);
          }))
        folders.push_back(folder);
  for (const std::string& folder : folders) {
    std::optional<StageLocation> where = LocateStage(programDir, folder);
    // A name taken from the user folder resolves there through LocateStage's fallback. A folder
    // lacking any of the three required files is skipped without a note.
    if (!where || !PresentForGame(*where)) continue;
    platform::IniFile config(where->File(kConfigIni));
    // Names and notes in any alphabet: a file that is valid UTF-8 is read as UTF-8 (a Windows-1252
    // file with letters beyond ASCII never is).
    platform::IniFile info(where->File(kInfoIni), platform::kUtf8Profile);
    StageListing e;
    e.folder = folder;
    e.info.Carpeta = platform::ToUpperAscii(folder);
    // An empty IssueScope is passed, so problems in Config.ini are not reported while listing.
    StageConfig settings = ReadConfigIni(config, IssueScope{});
    e.info.Version = settings.Version;
    e.info.Nivel = settings.Nivel;
    e.info.Nombre = info.ReadString("Datos", "Nombre", kUnknown);
    e.info.Autor = info.ReadString("Autor", "Nombre", kUnknown);
    e.info.Observaciones = info.ReadString("Info", "Observaciones", "");
    e.texts = ReadStageTexts(info);
    e.info.Digest = StageDigest(where->dir);
    std::string preview = info.ReadString("Datos", "Preview", "");
    if (!platform::Trim(preview).empty()) {
      // The preview name comes from Info.ini, so ResolveInside refuses one that would leave the
      // stage folder; an unset, escaping or missing preview leaves previewPath empty.
      std::string path = ResolveInside(where->dir, preview);
      if (!path.empty() && platform::FileExists(path)) e.previewPath = path;
    }
    out.push_back(std::move(e));
  }
  // The stable sort keeps folder order for stages with equal level and equal lower-cased name.
  // Example: (2, "beta"), (1, "Zeta"), (1, "alpha") sort as alpha, Zeta, beta.
  std::stable_sort(out.begin(), out.end(), [](const StageListing& a, const StageListing& b) {
    if (a.info.Nivel != b.info.Nivel) return a.info.Nivel < b.info.Nivel;
    return platform::ToLowerUtf8(a.info.Nombre) < platform::ToLowerUtf8(b.info.Nombre);
  });
  return out;
}

StageTexts ShownTexts(const StageListing& stage, std::string_view language) {
  StageTexts shown{stage.info.Nombre, stage.info.Observaciones};
  // The keys of texts are lower case, so the language is lowered before lookup; "ES" finds "es".
  const auto own = stage.texts.find(platform::ToLowerUtf8(language));
  if (own == stage.texts.end()) return shown;
  // Each field falls back on its own: a language that gives a name but only blank notes shows its
  // own name with the plain notes.
  if (!platform::TrimView(own->second.name).empty()) shown.name = own->second.name;
  if (!platform::TrimView(own->second.notes).empty()) shown.notes = own->second.notes;
  return shown;
}

std::vector<std::string> ListEditorStages(const std::string& programDir) {
  std::vector<std::string> out;
  std::string mapas = platform::ResolvePath(programDir, "Mapas");
  // Only Mapas of the program folder supplies names here; for such a name LocateStage finds the
  // program-folder copy, since that folder exists.
  for (const std::string& folder : platform::ListDirectories(mapas)) {
    std::optional<StageLocation> where = LocateStage(programDir, folder);
    if (where && PresentForEditor(*where)) out.push_back(folder);
  }
  return out;  // ListDirectories already sorts by lower-case name
}

}  // namespace stage
