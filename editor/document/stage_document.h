#pragma once
// TMapa, Mapwright's stage document: one open stage folder with its map objects, enemy events,
// stage events and settings, the in-memory Enemigos.ini and Graficos.ini, and the history of
// edits. It knows nothing of windows or pictures: the map view draws it and turns the author's
// mouse and keys into its edit operations. Every edit is a Command kept in the undo history;
// the saved flag follows the history (undoing back to the state of the last save marks the
// document saved again).
//
//   TMapa::OpenResult r = TMapa::Open(programDir, "Orbita", true, stage::TodayDayNumber());
//   if (r.doc) { r.doc->AddObject(object); r.doc->Undo(); r.doc->Save(&message); }
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "editor/document/commands.h"
#include "editor/document/placement.h"
#include "platform/ini.h"
#include "stageformat/editor_stage.h"
#include "stageformat/graphics_ini.h"

namespace editor {

// The editor's texts about creating a stage.
namespace document_text {
inline constexpr const char* kNoIdentifier = "It is necessary to indicate the identifier of stage.";
inline constexpr const char* kBadIdentifier = "The identifier of stage can not be used as a folder name.";
inline constexpr const char* kAlreadyExists = "There is already a stage with the same name.";
inline constexpr const char* kNothingOpen = "First you have to load a stage.";
inline constexpr const char* kCodePage = "The stage files cannot hold these characters: ";
}  // namespace document_text

// The refusal of text that the stage files cannot hold, naming the characters; empty when they
// can hold all of it.
std::string CodePageRefusal(const std::string& text);

// The defaults of an enemy kind and variant as the panel shows them: the stage section
// [<kind><variant>], else the shared section [<kind>], else the built-in value.
struct KindDefaults {
  int instancias = 0, disparo = 25, velocidad = 32, animSpeed = 50;
  int param1 = 0, param2 = 0;  // Parametro1Value, Parametro2Value of the shared section
  int framesH = 1, framesV = 1, nHits = 1;
  // Which of the panel's fields the shared section enables.
  bool freeFrames = true, animado = true, parametro1 = false, parametro2 = false;
};

class TMapa {
public:
  struct OpenResult {
    std::unique_ptr<TMapa> doc;   // none when the stage cannot be opened
    stage::UserMessage error;     // what to tell the author then
    std::string notice;           // what to tell the author about a stage that opened, or empty
  };
  // Opens Mapas\<folder>\ of the program folder; `readMapAndEvents` false skips mapa.pmg and
  // eventos.pme (a stage just created). Creates the stage's Enemigos, Graficos, Lasers and
  // Musicas folders when missing and clears each enemy section's Grafico that names no file.
  // The caller completes the document (pictures scanned) and then calls RememberOpened.
  static OpenResult Open(const std::string& programDir, const std::string& folder, bool readMapAndEvents, int today);
  // Creates Mapas\<id>\ (blanks removed from `id`) with its folders and the six files of an
  // empty stage, written in one step. Empty message and `folder` set on success; else the text
  // to show (also for an identifier with characters the files cannot hold).
  static std::string Create(const std::string& programDir, const std::string& id, std::string* folder, int today);

  // The document as it is now is the one opened: files whose contents a save would not change
  // keep their bytes.
  void RememberOpened() { stage::RememberOpenedFiles(&stage_); }

  const stage::EditorStage& Stage() const { return stage_; }
  const std::string& Folder() const { return stage_.where.folder; }
  const stage::StageLocation& Where() const { return stage_.where; }
  const platform::IniFile& SharedEnemies() const { return shared_; }
  // Reads the shared Enemigos\Enemigos.ini again (after the panel wrote a kind's help into it).
  void ReloadSharedEnemies() { shared_ = platform::IniFile(stage_.where.SharedEnemiesIni()); }

  // The enemy kinds of the shared Enemigos.ini, bosses, bases, then normal enemies ("Boss_01").
  const std::vector<std::string>& EnemyKinds() const { return kinds_; }
  KindDefaults Defaults(const std::string& kind, char variant) const;
  // The picture settings of Graficos.ini for a picture of the stage's Graficos\ folder.
  stage::GraphicSettings PictureSettings(const std::string& picture) const;
  // Every *.bmp of Graficos\ that `known` does not name gets its full Graficos.ini section;
  // returns those names.
  std::vector<std::string> ScanGraphics(const std::vector<std::string>& known);

  int LargestId() const;     // of the enemy events
  int LargestGrupo() const;

  // ---- edits ----
  void AddObject(const stage::MapObject& object);
  void MoveObject(size_t index, const stage::MapObject& moved);
  void DeleteObject(size_t index);
  // Adding, moving, deleting or pasting bosses keeps "End of stage" on the last boss in x order
  // only, so a boss added before the last one does not end the stage. The first boss of a kind
  // and variant added gets the laser pauses of the shipped bosses at the stage's level in the
  // stage's Enemigos.ini (those the stage does not set), in the same edit.
  void AddEnemies(const NewEnemies& enemies);
  void MoveEnemy(size_t index, const stage::TEvento& moved);
  // Removes the enemy, the first "Stop scroll until kill enemy Id" event naming it, and with
  // `wholeGroup` every other enemy of its group (and their stops).
  void DeleteEnemy(size_t index, bool wholeGroup);
  void DeleteStageEvent(size_t index);
  void SetInfo(const stage::StageInfo& info, const std::string& name = "stage information");
  void SetConfig(const stage::StageConfig& config, const std::string& name = "stage settings");
  // Gives list elements new values (unchanged ones are left out of the edit).
  void ReplaceObjects(const std::vector<std::pair<size_t, stage::MapObject>>& changed, const std::string& name);
  void ReplaceEnemies(const std::vector<std::pair<size_t, stage::TEvento>>& changed, const std::string& name);
  // ---- several objects and enemies at once (a selection), each one undoable edit ----
  // Moves the objects and enemies by (dx, dy); an enemy's PosInicial and PosFinal follow its X.
  void MoveSeveral(const std::vector<size_t>& objects, const std::vector<size_t>& enemies, double dx, double dy,
                   const std::string& name = "move selection");
  // Removes the objects and enemies (each enemy with its first "Stop scroll until kill enemy Id").
  void DeleteSeveral(const std::vector<size_t>& objects, const std::vector<size_t>& enemies,
                     const std::string& name = "delete selection");
  // Appends copies of objects and enemies moved by (dx, dy): the enemies get new Ids and new
  // groups (copies of one group stay one group), a boss its stop event moved with it.
  void PasteSeveral(const std::vector<stage::MapObject>& objects, const std::vector<stage::TEvento>& enemies,
                    const std::vector<stage::TEvento>& stops, double dx, double dy);

  // Inserts a stage event after those of its position (Orden after every other).
  void AddStageEvent(stage::TEvento event);
  // Changes keys of the stage's Enemigos.ini or Graficos.ini through `edit`; one undoable edit.
  enum class IniId { Enemigos, Graficos };
  void EditIni(IniId which, const std::function<void(platform::IniFile&)>& edit, const std::string& name);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Undoes the last edit (or redoes the last undone one); false when there is none. `name` gets
  // the edit's name.
  bool Undo(std::string* name = nullptr);
  bool Redo(std::string* name = nullptr);
  // True after opening or saving, until an edit; undo and redo bring it back with the state.
  bool Saved() const { return savedMark_ == Mark(); }
  // Changes whenever the lists or the information change (the view redraws from it).
  uint64_t Revision() const { return revision_; }

  // Saves the stage's six files in one step (see stage::SaveEditorStage). The Ids are renumbered
  // in the files; the document keeps its own, so the history stays true.
  bool Save(stage::UserMessage* message, std::string* error = nullptr);
  // Saves the document as a new stage Mapas\<id>\ (the folder's pictures, music and other files
  // copied with it), which it is from then on. Empty on success; else the text to show (the
  // identifier refused as for Create, or the save's error, `error` with its reason).
  std::string SaveAs(const std::string& programDir, const std::string& id, stage::UserMessage* message,
                     std::string* error = nullptr);
  // The stage files that another window or program changed since the opening or the last save.
  std::vector<std::string> ChangedOnDisk() const { return stage::ChangedOnDisk(stage_); }
  // Makes the document the work kept in a recovery file (the six files as a save writes them):
  // one undoable edit, unsaved. False when those files cannot be read.
  bool Recover(const stage::StageFiles& files, int today);

private:
  explicit TMapa(stage::EditorStage stage, platform::IniFile shared);
  // How an edit of enemies keeps "End of stage" on the last boss in x order (the later one in
  // the file on a tie): Keep leaves the flags alone; Follow passes it to the last boss when any
  // boss had it before the edit (a boss moved, deleted or pasted); Give also when none had it (a
  // boss added).
  enum class EndOfStage { Keep, Follow, Give };
  void Do(Command command, EndOfStage end = EndOfStage::Keep);
  DocumentLists Lists();
  uint64_t Mark() const { return undo_.empty() ? 0 : undo_.back().serial; }
  void ClearMissingEnemyPictures();
  EventChange StageEventInsert(const stage::TEvento& event) const;

  struct Entry {
    uint64_t serial;
    Command command;
  };
  stage::EditorStage stage_;
  platform::IniFile shared_;
  std::vector<std::string> kinds_;
  std::vector<Entry> undo_, redo_;
  uint64_t nextSerial_ = 1;
  uint64_t savedMark_ = 0;
  uint64_t revision_ = 1;
};

}  // namespace editor
