#pragma once
// Loading a stage for the game: everything of Mapas\<stage>\ that the files hold, read into one
// record, or a refusal with the message to show. Nothing half-loaded is ever returned. Pictures
// and music are the game's to load: the record names the files and their settings.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stageformat/config_ini.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/graphics_ini.h"
#include "stageformat/info_ini.h"
#include "stageformat/issues.h"
#include "stageformat/map_file.h"
#include "stageformat/messages.h"
#include "stageformat/stage_folder.h"

namespace stage {

struct StageImage {
  std::string name;  // file name with extension, the picture's name in the map image list
  std::string path;
  GraphicSettings settings;
};

struct StageMusic {
  int slot = 1;           // Musica1 ... Musica5
  std::string soundName;  // "Mapa1" ... "Mapa5"
  std::string path;
};

struct LoadedStage {
  StageLocation where;
  StageConfig config;
  StageInfo info;  // Nombre stays empty when missing
  std::string digest;
  std::unique_ptr<EnemyTables> enemies;
  std::vector<StageImage> images;            // Graficos\*.bmp, by name
  MapImages mapImages;                       // the same, as the map reader checks them
  std::vector<StageMusic> music;             // only files that exist
  std::array<std::string, 3> laserFiles;     // Lasers\<Grafico> when set and present, else empty
  double mapVersion = 0;
  std::vector<MapObject> objects;            // file order
  EventLists events;                         // read at load; the game reads them again at play start
  UserMessage eventsError;                   // m10 when eventos.pme could not be read
};

enum class LoadStatus {
  Loaded,
  NotPresent,  // Info.ini, mapa.pmg or eventos.pme missing, or no valid stage identifier: no message
  Refused,     // `error` tells why
};

struct StageLoadResult {
  LoadStatus status = LoadStatus::NotPresent;
  std::unique_ptr<LoadedStage> stage;  // only when Loaded
  std::vector<UserMessage> warnings;   // shown while loading (m15); the stage still loads
  UserMessage error;                   // m13, m14, m16, m21, m22 when Refused
  // With m13: the stage names where a newer version is; the game appends two line breaks and
  // m90 to the message, asks with b3 (yes) / b4 (no) and on yes opens this address.
  std::string downloadUrl;
};

// `folder` is the stage identifier (from the stage list or from another player); `today` is the
// day number used for dates that cannot be read.
StageLoadResult LoadStage(const std::string& programDir, std::string_view folder, int today, IssueLog* log);
StageLoadResult LoadStageAt(const StageLocation& where, int today, IssueLog* log);

// mapa.pmg again (restart of play), with the images known at load: m21 when it cannot be opened.
MapReadResult ReadStageMap(const LoadedStage& stage, IssueLog* log);

struct EventsReadResult {
  EventLists lists;
  UserMessage error;  // m10 when the file cannot be read; the stage plays without events
};
EventsReadResult ReadStageEvents(const StageLocation& where, IssueLog* log);

// A replacement picture named by a stage file (an enemy's Grafico, a core's GfxCore, ...) in the
// stage's `subfolder` (Enemigos, Lasers): its path when the name is set, stays inside the folder
// and the file exists; else empty, and the picture of enemigos.dxg is used.
std::string ReplacementFile(const StageLocation& where, std::string_view subfolder, std::string_view name);

}  // namespace stage
