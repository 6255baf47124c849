#pragma once
// The stage files as the editor opens and saves them. The editor's own work (pictures, the Temp
// folder, sprites, the panel) builds on this record.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini.h"
#include "stageformat/atomic_files.h"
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
  // Lines of eventos.pme that were not understood: written back as they were, after the events.
  std::vector<KeptLine> keptEventLines;
  // The six files as they were opened (or last saved): their bytes, and what a save would have
  // written then. A file whose contents a save would write unchanged keeps its own bytes.
  struct OpenedFile {
    bool present = false;
    std::string bytes, formatted;
  };
  std::array<OpenedFile, 6> opened;
  bool remembered = false;  // `opened` is filled (RememberOpenedFiles)
  bool fresh = false;       // opened right after it was created (no map nor events read)
};

struct EditorOpenResult {
  std::unique_ptr<EditorStage> stage;  // none when the stage cannot be opened
  UserMessage error;                   // the editor's warning or error text
  // What the author is told about a stage that opened: lines not understood, a save that was
  // cut short and has been finished or undone. Empty when there is nothing to tell.
  std::string notice;
};

// The six files of a stage by name ("mapa.pmg", ..., "Info.ini"), their bytes as on the disk.
using StageFiles = std::map<std::string, std::string>;

// Opens a stage folder by the editor's rules; `readMapAndEvents` false skips mapa.pmg and
// eventos.pme (right after a stage is created). A missing eventos.pme opens with no events.
// First finishes or rolls back a save of the folder that was cut short. A stage that cannot be
// opened gets an error that names the file (and the line) at fault. With `files` the six files
// are read from there instead (work kept in a recovery file), the pictures still from the folder.
EditorOpenResult OpenEditorStage(const StageLocation& where, bool readMapAndEvents, int today, IssueLog* log,
                                 const StageFiles* files = nullptr);

// The files of the six whose bytes on the disk are no longer those opened or last saved (another
// window or program wrote them), by name; empty when none changed.
std::vector<std::string> ChangedOnDisk(const EditorStage& stage);

// The six files as a save would write them, every one whole (for a recovery file).
StageFiles FormatStageFiles(const EditorStage& stage);

// The characters of UTF-8 `text` that the stage files' code page (Windows-1252) cannot hold,
// each once, in the order they come; empty when the files can hold all of it.
std::vector<std::string> CharactersOutsideCodePage(std::string_view text);

// Remembers the files as they are now on the disk and what a save would write of the stage as
// it is now in memory (call when the document is complete after opening).
void RememberOpenedFiles(EditorStage* stage);

// The six files a save writes, in the order mapa.pmg, eventos.pme, Config.ini, Enemigos.ini,
// Graficos.ini, Info.ini (with the digest of the other five); a file whose contents are those
// it had when opened keeps its bytes byte for byte, and an Enemigos.ini or Graficos.ini that did
// not exist then and would be written unchanged gets an empty path (it is not written; a stage
// just created gets all six). A stage of a format below 12 is
// written whole in the present format once anything in it changed. `digest` gets the stage
// digest.
std::vector<FileContent> FormatEditorStage(const EditorStage& stage, std::string* digest);

// Renumbers the enemy Ids and saves the six files of the stage (mapa.pmg, eventos.pme,
// Config.ini, Enemigos.ini, Graficos.ini, and Info.ini with the new stage digest) in one step:
// all are written to temporary files first and replace the old ones only when all were written;
// a save that fails leaves every file of the stage as it was. `message` gets "The stage have been
// saved." or "Error saving stage"; `error`, when given, what went wrong.
bool SaveEditorStage(EditorStage* stage, UserMessage* message, std::string* error = nullptr,
                     const SaveStepHook& onStep = nullptr);

}  // namespace stage
