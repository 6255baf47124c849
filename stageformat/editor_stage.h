#pragma once
// The stage files as the editor opens and saves them. The editor's own work (pictures, the Temp
// folder, sprites, the panel) builds on this record.
#include <memory>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "stageformat/config_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/info_ini.h"
#include "stageformat/issues.h"
#include "stageformat/map_file.h"
#include "stageformat/messages.h"
#include "stageformat/stage_folder.h"

namespace stage {

inline constexpr int kOldestEditorVersion = 3;  // the oldest format the editor opens

struct EditorStage {
  StageLocation where;
  StageConfig config;  // VersionEditor as read: mapa.pmg keeps it on line 1; Config.ini gets 12
  StageInfo info;
  std::string digest;                // computed at opening and after each save
  std::vector<MapObject> objects;    // file order, new ones appended
  std::vector<TEvento> enemyEvents;  // file order, new ones appended
  std::vector<TEvento> stageEvents;  // sorted by PosInicial, then Orden
  // Enemigos.ini and Graficos.ini as read; the editor changes them in memory and saves them with
  // the other files.
  platform::IniFile enemigosIni;
  platform::IniFile graficosIni;
};

struct EditorOpenResult {
  std::unique_ptr<EditorStage> stage;  // none when the stage cannot be opened
  UserMessage error;                   // the editor's warning or error text
};

// Opens a stage folder by the editor's rules; `readMapAndEvents` false skips mapa.pmg and
// eventos.pme (right after a stage is created). A missing eventos.pme opens with no events.
EditorOpenResult OpenEditorStage(const StageLocation& where, bool readMapAndEvents, int today, IssueLog* log);

// Renumbers the enemy Ids and saves the six files of the stage (mapa.pmg, eventos.pme,
// Config.ini, Enemigos.ini, Graficos.ini, and Info.ini with the new stage digest) in one step:
// all are written to temporary files first and replace the old ones only when all were written;
// a save that fails leaves every file of the stage as it was. `message` gets "The stage have been
// saved." or "Error saving stage"; `error`, when given, what went wrong.
bool SaveEditorStage(EditorStage* stage, UserMessage* message, std::string* error = nullptr);

}  // namespace stage
