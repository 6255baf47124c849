/*
 * Runs the stage editor's map view: it opens, creates, saves and closes a stage document, keeps a
 * recovery copy of unsaved work, and shows the document as engine sprites drawn at a zoom. Edits
 * never change sprites directly. Mouse, key and paste handlers call the document, whose revision
 * then differs from builtRevision_, so the next Step rebuilds every sprite from it. A mouse press
 * goes through Mouse, which scrolls, turns the pointer into map coordinates, moves and snaps the
 * cursor sprite, and on release hands the current mode to Release, PlaceObject or PlaceEnemy. The
 * panel shares its state through c_: grid, selected indices, tab and scroll limit. The selection
 * of several is kept as sprite indices that each rebuild prunes.
 */
#include "editor/view/tf_mapa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <unistd.h>

#include "editor/document/recovery.h"
#include "editor/view/pictures.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "stageformat/day_numbers.h"
#include "stageformat/enemy_ini.h"

namespace editor {
namespace {

// Z given to the cursor sprite in OpenStage. It is above the Z that PlaceObject gives objects (1 -
// Plano, from 1 down to -2).
constexpr int kCursorDepth = 100;
// Applies only to objects. ObjectAt and FinishBand skip objects below this depth, while enemies
// have no such limit.
constexpr int kLowestHitDepth = -1000;   // objects deeper than this are never picked
// Alpha out of 255 given to the cursor sprite, so the map under a piece being placed stays partly
// visible.
constexpr int kCursorAlpha = 170;
// Colours are written as 0xRRGGBB and split into channels by SetColour.
constexpr uint32_t kBackground = 0x101830;
constexpr uint32_t kGridColour = 0x26304c;
// Colours of the vertical lines Draw puts at surface columns 639 and 719, the last column of a 640
// and of a 720 pixel wide view.
constexpr uint32_t kEdge640 = 0xFFFF00, kEdge720 = 0xFF0000;
// Only the drawing is skipped. The cursor still snaps by gridX however small it is.
constexpr int kMinGridLines = 6;   // grid lines closer than this many pixels are not drawn
constexpr uint32_t kSelectionColour = 0x40E0FF;
// zoom_ is map pixels per window pixel. PointAt multiplies window coordinates by it, so at 0.5 the
// view shows half as much map at double size.
constexpr double kZoomLeast = 0.3, kZoomMost = 1.6;  // the factor's range (below 1 magnifies)

// Questions and notices handed to dialogs_.Ask or Tell and shown as written.
constexpr const char* kLoseChangesOnLoad =
    "If you load another stage you will lose the changes in the current one.\nDo you want continue?";
constexpr const char* kLoseChangesOnNew =
    "If you create a new stage, changes will be lost in the current stage.\nAre you sure you want to continue ?";
constexpr const char* kExitUnsaved = "Exit without saving the stage ?";
constexpr const char* kPutGraphs = "Put graphs in new folder stage and clic on scan button.";
constexpr const char* kNoEnemyGraph = "This type of enemy does not have a graph assigned.";

// Splits 0xRRGGBB into three channels at full opacity; 0x26304c gives red 0x26, green 0x30 and
// blue 0x4c.
void SetColour(SDL_Renderer* r, uint32_t rgb) { SDL_SetRenderDrawColor(r, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 255); }

// Open rectangle test: a point exactly on an edge is outside. With X 100 and Width 32, x 100 and x
// 132 both miss.
bool Inside(const platform::Sprite& s, double x, double y) {
  return s.X < x && x < s.X + s.Width && s.Y < y && y < s.Y + s.Height;
}

}  // namespace

TF_Mapa::TF_Mapa(platform::Automation& automation, Dialogs& dialogs, ViewControls& controls, std::string programDir)
    : automation_(automation), dialogs_(dialogs), c_(controls), programDir_(std::move(programDir)) {
  // Copies a killed editor's test play left behind (the game's room would list them).
  for (const std::string& copy : RemoveLeftoverTestCopies(programDir_, kTestPlaySuffix))
    automation_.TraceEvent("test_copy_removed", {{"stage", copy}});
}

TF_Mapa::~TF_Mapa() {
  // The game is stopped before the copy it was started on is removed. Errors from the removal are
  // ignored.
  game_.Stop();
  if (!playCopy_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(playCopy_, ignored);
  }
  // CloseStage also deletes the recovery file. A run that ends here therefore leaves no kept work;
  // only one that never reaches this destructor leaves a file for OfferRecovery.
  CloseStage();
  EmptyTemp(platform::ResolvePath(programDir_, "Temp"));
  // The surface goes last, after CloseStage has used surfaceRenderer_ to release the picture
  // textures.
  if (surface_) SDL_DestroyTexture(surface_);
}

// ---- the stage ----

void TF_Mapa::CloseStage() {
  DropRecovery();  // the author closed it: the work was saved or given up
  ClearSelection();
  sharedPictures_.clear();
  clipObjects_.clear();
  clipEnemies_.clear();
  clipStops_.clear();
  engine_.Clear();
  engine_.Dead();
  objects_.clear();
  enemies_.clear();
  // These pointers were all made by engine_.Make. They are emptied together with the engine so
  // that none is left pointing at a removed sprite.
  layers_.fill(nullptr);
  cursor_ = nullptr;
  // Textures are released only once a renderer has been recorded by MakeSurface. The picture lists
  // themselves are emptied either way.
  if (surfaceRenderer_) {
    mapPictures_.ReleaseTextures(surfaceRenderer_);
    enemyPictures_.ReleaseTextures(surfaceRenderer_);
  }
  mapPictures_.Clear();
  enemyPictures_.Clear();
  doc_.reset();
  mode_ = EditMode::Idle;
  moving_ = -1;
  anchor_.reset();
  engine_.WorldX = engine_.WorldY = 0;
  c_.selectedObject = c_.selectedEnemy = c_.selectedEvent = -1;
  // 1 is also the least value Rebuild ever sets for the scroll limit.
  c_.scrollMax = 1;
}

// Returns false and keeps the current stage when the author refuses to lose unsaved changes. Past
// that point the current stage is closed even if the new one then fails to open, so a failure
// leaves nothing open.
bool TF_Mapa::OpenStage(const std::string& folder, bool readMapAndEvents) {
  if (doc_ && !doc_->Saved() && !dialogs_.Ask(kLoseChangesOnLoad)) return false;
  CloseStage();
  TMapa::OpenResult opened = TMapa::Open(programDir_, folder, readMapAndEvents, stage::TodayDayNumber());
  if (!opened.doc) {
    automation_.TraceEvent("stage_open_failed", {{"stage", folder}, {"message", opened.error.text}});
    Tell(opened.error.text);
    return false;
  }
  doc_ = std::move(opened.doc);
  // Map pictures are scanned before enemy pictures are loaded. If the enemy pictures fail, the
  // half-opened stage is closed again rather than shown without them.
  ScanMapPictures(*doc_, mapPictures_);
  if (!LoadEnemyPicturesNow()) {
    automation_.TraceEvent("stage_open_failed", {{"stage", folder}, {"message", "the enemy pictures"}});
    CloseStage();
    Tell(stage::editor_text::kLoadError);
    return false;
  }
  const stage::StageInfo& info = doc_->Stage().info;
  // Grid sizes are clamped to 1..512 and offsets to 0..size before they reach the panel. XGrid 0
  // becomes 1, and XGridDesp 40 with XGrid 32 becomes 32.
  c_.gridX = std::clamp(info.XGrid, 1, 512);
  c_.gridY = std::clamp(info.YGrid, 1, 512);
  c_.gridXDesp = std::clamp(info.XGridDesp, 0, c_.gridX);
  c_.gridYDesp = std::clamp(info.YGridDesp, 0, c_.gridY);
  // Layers come first, then the cursor, then Rebuild. Rebuild remakes the layers and every sprite
  // and records builtRevision_, so Step does not rebuild again. The cursor is made once per stage
  // and survives rebuilds.
  BuildLayers();
  cursor_ = engine_.Make<platform::BackgroundSprite>();
  cursor_->Z = kCursorDepth;
  cursor_->Alpha = kCursorAlpha;
  // The cursor stays hidden, with no picture, until a placing or moving mode starts.
  HideCursor();
  Rebuild();
  UpdateLayers();
  // The first object and the first enemy become selected when there are any, -1 otherwise.
  c_.selectedObject = doc_->Stage().objects.empty() ? -1 : 0;
  c_.selectedEnemy = doc_->Stage().enemyEvents.empty() ? -1 : 0;
  doc_->RememberOpened();
  // A notice from opening is traced and shown only after the stage is fully set up.
  if (!opened.notice.empty()) {
    automation_.TraceEvent("stage_notice", {{"stage", folder}, {"text", opened.notice}});
    Tell(opened.notice);
  }
  automation_.TraceEvent("stage_opened", {{"stage", doc_->Folder()},
                                          {"objects", doc_->Stage().objects.size()},
                                          {"enemies", doc_->Stage().enemyEvents.size()},
                                          {"events", doc_->Stage().stageEvents.size()}});
  return true;
}

bool TF_Mapa::NewStage() {
  if (doc_ && !doc_->Saved() && !dialogs_.Ask(kLoseChangesOnNew)) return false;
  std::string id;
  if (!dialogs_.Input("Name folder of Stage", "ID of Stage:", &id)) return false;
  std::string folder;
  // An empty result means the stage was made, with folder set to its name. Any other text is the
  // reason, which is shown.
  const std::string refusal = TMapa::Create(programDir_, id, &folder, stage::TodayDayNumber());
  if (!refusal.empty()) {
    Tell(refusal);
    return false;
  }
  automation_.TraceEvent("stage_created", {{"stage", folder}});
  // CloseStage empties doc_, so the OpenStage call below does not ask about unsaved changes a
  // second time.
  CloseStage();  // the author already agreed to lose its changes
  if (!OpenStage(folder)) return false;
  // The hint to add pictures is shown only once the new stage is open.
  Tell(kPutGraphs);
  return true;
}

bool TF_Mapa::SaveStage() {
  if (!doc_) {
    Tell(document_text::kNothingOpen);
    return false;
  }
  // Another window or program wrote the files since they were opened or saved here: nothing is
  // overwritten without the author's answer (Enter saves under a new name, Escape cancels).
  if (const std::vector<std::string> changed = doc_->ChangedOnDisk(); !changed.empty()) {
    std::string files;
    // Joins the names with commas: {"a", "b"} gives "a, b".
    for (const std::string& f : changed) files += (files.empty() ? "" : ", ") + f;
    automation_.TraceEvent("changed_on_disk", {{"stage", doc_->Folder()}, {"files", files}});
    // Answers are read as the 1-based number of the button pressed. Any answer but the first
    // three, Cancel included, saves nothing.
    const int answer = dialogs_.Message(
        "The files of stage \"" + doc_->Folder() + "\" were changed on the disk by another window or program since "
        "they were opened or saved here (" + files + ").\n\nSave as: keep both, yours under a new name.\n"
        "Reload: open the stage as it is on the disk (the changes made here are lost).\n"
        "Overwrite: save the changes made here over theirs.",
        {"Save as", "Reload", "Overwrite", "Cancel"});
    if (answer == 1) return SaveStageAs();
    if (answer == 2) {
      // The folder name is taken before CloseStage resets doc_.
      const std::string folder = doc_->Folder();
      CloseStage();
      return OpenStage(folder);
    }
    // Only Overwrite falls through to the save below.
    if (answer != 3) return false;
  }
  stage::UserMessage message;
  std::string error;
  const std::string temp = platform::ResolvePath(programDir_, "Temp");
  // Shared pictures are copied into the stage before its files are written. If the copy fails, &&
  // skips the save and the document stays unsaved.
  const bool ok = CopySharedPictures(*doc_, sharedPictures_, temp, doc_->Where(), &error) && doc_->Save(&message, &error);
  if (!ok) platform::LogWarning("the stage could not be saved: " + error);
  automation_.TraceEvent("stage_saved", {{"stage", doc_->Folder()}, {"ok", ok}, {"digest", doc_->Stage().digest}});
  if (!ok) {
    // The message text is always shown. The error text, when there is one, is added below it.
    Tell(error.empty() ? message.text : message.text + "\n\n" + error + "\nThe stage's files are as they were.");
    return false;
  }
  // After a good save the kept recovery file is deleted, so it is not offered at the next start.
  DropRecovery();
  dialogs_.Status("Stage \"" + doc_->Folder() + "\" saved.");
  return true;
}

bool TF_Mapa::SaveStageAs() {
  if (!doc_) {
    Tell(document_text::kNothingOpen);
    return false;
  }
  std::string id;
  if (!dialogs_.Input("Save stage as", "ID of the new stage:", &id)) return false;
  // The old name is kept for the trace and the status line, because after SaveAs doc_->Folder()
  // names the new stage.
  const std::string from = doc_->Folder();
  stage::UserMessage message;
  std::string error;
  const std::string refusal = doc_->SaveAs(programDir_, id, &message, &error);
  automation_.TraceEvent("stage_saved_as", {{"stage", from}, {"as", doc_->Folder()}, {"ok", refusal.empty()}});
  if (!refusal.empty()) {
    Tell(error.empty() ? refusal : refusal + "\n\n" + error);
    return false;
  }
  DropRecovery();
  dialogs_.Status("Stage \"" + from + "\" saved as \"" + doc_->Folder() + "\".");
  return true;
}

bool TF_Mapa::ConfirmClose() {
  // Returns whether the view may close: with nothing open, with nothing unsaved, or when the
  // answer is Yes (1).
  if (!doc_ || doc_->Saved()) return true;
  const int answer = dialogs_.Message(kExitUnsaved, {"Yes", "Save and exit", "No"});
  // Save and exit (2) closes only after a save that succeeds. doc_ is checked again because
  // SaveStage's Reload choice can close the stage and then fail to open it.
  if (answer == 2) return SaveStage() && doc_ && doc_->Saved();
  return answer == 1;
}

// ---- work kept against a crash ----

void TF_Mapa::DropRecovery() {
  // Deletes the recovery file this editor wrote, if any, and resets the autosave state so the next
  // unsaved change starts a fresh wait.
  if (!recoveryPath_.empty()) std::remove(recoveryPath_.c_str());
  recoveryPath_.clear();
  autosavedRevision_ = 0;
  dirtySince_.reset();
}

void TF_Mapa::Autosave(uint32_t now) {
  // An autosaveMs_ of 0 turns autosaving off.
  if (!doc_ || autosaveMs_ == 0) return;
  if (doc_->Saved()) {
    DropRecovery();
    return;
  }
  // Nothing has changed since the last kept copy, so nothing is written.
  if (doc_->Revision() == autosavedRevision_) return;
  // The wait starts at the first call that sees new unsaved work. With autosaveMs_ 30000 and
  // dirtySince_ 1000, the write happens at the first call where now is at least 31000.
  if (!dirtySince_) dirtySince_ = now;
  if (now - *dirtySince_ < autosaveMs_) return;
  const int pid = static_cast<int>(getpid());
  // The recovery path is made from the stage's location and this process's id.
  const std::string path = RecoveryPath(doc_->Where(), pid);
  const bool ok = WriteRecovery(path, doc_->Folder(), pid, stage::FormatStageFiles(doc_->Stage()),
                                static_cast<long long>(std::time(nullptr)));
  dirtySince_ = now;  // a failed write is tried again a period later
  if (ok) {
    // When the path differs from the one last written, the older file is deleted so this editor
    // keeps a single file.
    if (!recoveryPath_.empty() && recoveryPath_ != path) std::remove(recoveryPath_.c_str());
    recoveryPath_ = path;
    autosavedRevision_ = doc_->Revision();
    dirtySince_.reset();
  } else {
    platform::LogWarning("cannot keep the unsaved work in " + path);
  }
  automation_.TraceEvent("autosaved", {{"stage", doc_->Folder()}, {"ok", ok}, {"path", path},
                                       {"objects", doc_->Stage().objects.size()},
                                       {"enemies", doc_->Stage().enemyEvents.size()}});
}

bool TF_Mapa::OfferRecovery() {
  // Asks about each abandoned recovery file in turn. The first one that is recovered and read ends
  // the loop with true.
  for (RecoveryFile& r : AbandonedRecoveries(programDir_)) {
    char when[32] = "";
    const std::time_t written = static_cast<std::time_t>(r.written);
    // Formats the write time as year-month-day hours:minutes in local time, which fits the 32-byte
    // buffer.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", std::localtime(&written));
    const int answer = dialogs_.Message(
        "Mapwright was closed without saving stage \"" + r.stage + "\". Its unsaved work of " + when +
            " was kept.\n\nRecover: open the stage with that work (then save it).\nDiscard: delete the kept work.\n"
            "Later: ask again at the next start.",
        {"Recover", "Discard", "Later"});
    automation_.TraceEvent("recovery_offered", {{"stage", r.stage}, {"answer", answer}});
    // Discard deletes the file and the loop goes on, because only Recover (1) opens a stage. Later
    // leaves the file for the next start.
    if (answer == 2) std::remove(r.path.c_str());
    // OpenStage may ask about unsaved changes to a stage already open. A refusal or a failed open
    // moves on to the next file and leaves this one in place.
    if (answer != 1 || !OpenStage(r.stage)) continue;
    // The stage is first opened as it is on disk, then the kept files are applied over it. If they
    // cannot be read, the stage stays open as on disk.
    if (!doc_->Recover(r.files, stage::TodayDayNumber())) {
      Tell("The kept work of stage \"" + r.stage + "\" cannot be read; it stays in " + r.path + ".");
      continue;
    }
    // The kept work is this editor's now; it keeps it up to date until it is saved.
    const int pid = static_cast<int>(getpid());
    // The file is moved to this process's recovery path. autosavedRevision_ is set to the current
    // revision, so Autosave writes again only after a further edit.
    recoveryPath_ = RecoveryPath(doc_->Where(), pid);
    std::rename(r.path.c_str(), recoveryPath_.c_str());
    autosavedRevision_ = doc_->Revision();
    automation_.TraceEvent("recovered", {{"stage", r.stage}, {"objects", doc_->Stage().objects.size()},
                                         {"enemies", doc_->Stage().enemyEvents.size()}});
    dialogs_.Status("The unsaved work on stage \"" + r.stage + "\" is back; save it to keep it.");
    return true;
  }
  return false;
}

void TF_Mapa::TestPlay() {
  if (!doc_) {
    Tell(document_text::kNothingOpen);
    return;
  }
  // The copy is a separate stage named with kTestPlaySuffix, the suffix the constructor clears at
  // start.
  const std::string name = doc_->Folder() + kTestPlaySuffix;
  const std::optional<stage::StageLocation> where = stage::LocateStage(programDir_, name);
  // The play starts at the view's left edge. engine_.WorldX is the scroll with its sign flipped,
  // so WorldX -1200 gives --from 1200.
  const int from = static_cast<int>(-engine_.WorldX);
  std::string error;
  bool ok = where.has_value();
  if (ok) {
    // The running game is stopped before its previous copy is deleted.
    game_.Stop();
    std::error_code failed;
    std::filesystem::remove_all(where->dir, failed);
    std::filesystem::copy(doc_->Where().dir, where->dir, std::filesystem::copy_options::recursive, failed);
    // Any error still held in failed after the copy stops the play and is shown with the folder's
    // path.
    if (failed) error = where->dir + ": " + failed.message();
    ok = !failed;
    // playCopy_ is set even when the copy failed, so the destructor still removes whatever was
    // made.
    playCopy_ = where->dir;
  }
  if (ok) {
    // The document's current stage, with its location pointed at the copy, is written there. The
    // game therefore plays the unsaved state, not the files saved on disk.
    stage::EditorStage copy = doc_->Stage();
    copy.where = *where;
    copy.remembered = false;  // every file written anew into the copy
    stage::UserMessage message;
    ok = CopySharedPictures(*doc_, sharedPictures_, platform::ResolvePath(programDir_, "Temp"), *where, &error) &&
         stage::SaveEditorStage(&copy, &message, &error);
  }
  // The game is started only after every earlier step succeeded. It is given the program folder,
  // the copy's name and the start position.
  if (ok)
    ok = game_.Start(platform::ResolvePath(programDir_, "SkarnidOnline"),
                     {"--root", programDir_, "--play-stage", name, "--from", std::to_string(from)}, &error);
  automation_.TraceEvent("test_play", {{"stage", name}, {"from", from}, {"ok", ok}});
  if (!ok) Tell("The stage could not be played.\n\n" + error);
}

void TF_Mapa::ScanGraphics() {
  // Scans only after the author agrees. AddPictures below scans without asking.
  if (doc_ && dialogs_.Ask("Scan for new graphs in folder of stage ? ")) ScanMapPictures(*doc_, mapPictures_);
}

void TF_Mapa::AddPictures() {
  if (doc_) ScanMapPictures(*doc_, mapPictures_);
}

// Adds each non-empty name not yet listed, in first-seen order. SaveStage and TestPlay copy these
// pictures into the stage.
void TF_Mapa::NoteSharedPictures(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!name.empty() && std::find(sharedPictures_.begin(), sharedPictures_.end(), name) == sharedPictures_.end())
      sharedPictures_.push_back(name);
}

void TF_Mapa::GridChanged() {
  if (!doc_) return;
  stage::StageInfo info = doc_->Stage().info;
  // The document is changed only when a panel value differs, so an unchanged grid makes no SetInfo
  // call.
  if (info.XGrid == c_.gridX && info.YGrid == c_.gridY && info.XGridDesp == c_.gridXDesp &&
      info.YGridDesp == c_.gridYDesp)
    return;
  info.XGrid = c_.gridX;
  info.YGrid = c_.gridY;
  info.XGridDesp = c_.gridXDesp;
  info.YGridDesp = c_.gridYDesp;
  doc_->SetInfo(info);
}

void TF_Mapa::Undo() {
  std::string name;
  // Traces the edit's name and the document's Saved() answer. Nothing is traced when there was
  // nothing to undo or redo.
  if (doc_ && doc_->Undo(&name)) automation_.TraceEvent("undo", {{"edit", name}, {"saved", doc_->Saved()}});
}

void TF_Mapa::Redo() {
  std::string name;
  if (doc_ && doc_->Redo(&name)) automation_.TraceEvent("redo", {{"edit", name}, {"saved", doc_->Saved()}});
}

// ---- sprites ----

void TF_Mapa::BuildLayers() {
  // Makes one layer per Fondo entry, passing 1 to 4 as TFondo's first argument. An empty Grafico,
  // or one not among the map pictures, gives a layer with no picture.
  for (int k = 0; k < 4; ++k) {
    const stage::BackgroundConfig& config = doc_->Stage().config.Fondo[k];
    platform::Picture* picture = config.Grafico.empty() ? nullptr : mapPictures_.Find(config.Grafico);
    layers_[k] = engine_.Make<game::TFondo>(k + 1, config, picture, nullptr);
  }
}

platform::Picture* TF_Mapa::EnemyPicture(const std::string& name) const {
  // For an eight-character name with no picture, the same name ending in A is tried: "Boss_03C"
  // tries "Boss_03A". A picture with no frames counts as none.
  platform::Picture* p = enemyPictures_.Find(name);
  if (!p && name.size() == 8) p = enemyPictures_.Find(name.substr(0, 7) + "A");
  return p && p->FrameCount() > 0 ? p : nullptr;
}

void TF_Mapa::RecutPictures() {
  const stage::EditorStage& st = doc_->Stage();
  // Frame size is the picture size divided by the frame counts, each at least 1. A 256 x 64
  // picture with 4 across and 1 down gets 64 x 64 frames; SetFrameSize is called only when that
  // differs.
  const auto cut = [](platform::Picture* p, int across, int down) {
    across = std::max(1, across);
    down = std::max(1, down);
    if (p->Width() / across != p->FrameWidth() || p->Height() / down != p->FrameHeight())
      p->SetFrameSize(p->Width() / across, p->Height() / down);
  };
  // Map pictures take their frame counts and transparency from the document's settings for their
  // name.
  for (const auto& p : mapPictures_) {
    const stage::GraphicSettings g = doc_->PictureSettings(p->Name());
    cut(p.get(), g.FramesH, g.FramesV);
    p->SetTransparent(g.Transparent);
  }
  // A laser picture of the stage's own is cut by the Lasers tab's frames (the shipped ones keep
  // theirs), at once when a frames field changes.
  for (size_t i = 0; i < st.config.Laser.size(); ++i)
    if (platform::Picture* p = enemyPictures_.Find("Laser" + std::to_string(i + 1)); p && !st.config.Laser[i].Grafico.empty())
      cut(p, st.config.Laser[i].FramesH, st.config.Laser[i].FramesV);
  // An enemy picture with its own Enemigos.ini section takes FramesH and FramesV from it. A
  // missing key keeps the current count, worked out from the current frame size.
  for (const auto& p : enemyPictures_) {
    const std::string& name = p->Name();
    if (!st.enemigosIni.SectionExists(name)) continue;
    cut(p.get(), st.enemigosIni.ReadInteger(name, "FramesH", p->Width() / std::max(1, p->FrameWidth())),
        st.enemigosIni.ReadInteger(name, "FramesV", p->Height() / std::max(1, p->FrameHeight())));
  }
}

// Joins, one per line, the Grafico of variants A to D of every enemy kind and of every laser.
// Rebuild compares this with the signature of the last load to know when enemy pictures must be
// reloaded.
std::string TF_Mapa::PictureSignature() const {
  std::string signature;
  const stage::EditorStage& st = doc_->Stage();
  for (const std::string& kind : doc_->EnemyKinds())
    for (char v : std::string("ABCD")) signature += st.enemigosIni.ReadString(kind + v, "Grafico", "") + '\n';
  for (const auto& laser : st.config.Laser) signature += laser.Grafico + '\n';
  return signature;
}

bool TF_Mapa::LoadEnemyPicturesNow() {
  std::string error;
  // The signature is taken before loading, so after a failed load Rebuild tries again only when
  // the pictures named change again.
  pictureSignature_ = PictureSignature();
  if (LoadEnemyPictures(*doc_, platform::ResolvePath(programDir_, "Temp"), enemyPictures_, &error)) return true;
  platform::LogWarning(error);
  return false;
}

void TF_Mapa::Rebuild() {
  // A replacement picture chosen ("Update", the Lasers tab) or undone shows at once.
  if (PictureSignature() != pictureSignature_) {
    // EndModes hides the cursor and drops its picture before the enemy pictures are reloaded.
    EndModes();
    LoadEnemyPicturesNow();
  }
  // Every object, enemy and layer sprite is marked dead and swept before new ones are made. The
  // cursor is not, so it survives the rebuild.
  for (ObjetoSprite* s : objects_) s->Dead();
  for (platform::ImageSprite* s : enemies_) s->Dead();
  for (game::TFondo*& layer : layers_)
    if (layer) layer->Dead();
  engine_.Dead();
  objects_.clear();
  enemies_.clear();
  // Pictures are recut before any sprite is made, so every sprite is created with the current
  // frame size.
  RecutPictures();
  BuildLayers();
  const stage::EditorStage& st = doc_->Stage();
  int scrollMax = 1;
  for (const stage::MapObject& o : st.objects) {
    ObjetoSprite* s = engine_.Make<ObjetoSprite>(mapPictures_.Find(o.Grafico), o);
    // Object sprites are placed at the screen X for their plane at the current scroll. The scroll
    // limit grows to the right end of the farthest object, width included.
    s->X = ObjetoSprite::SpriteX(s->WorldX, s->Plano, engine_.WorldX);
    objects_.push_back(s);
    scrollMax = std::max(scrollMax, static_cast<int>(o.X) + s->Width);
  }
  for (const stage::TEvento& e : st.enemyEvents) {
    const std::string name = stage::VariantSection(e.ClaseLetter(), e.Numero, e.VarianteLetter());
    auto* s = engine_.Make<platform::ImageSprite>(EnemyPicture(name));
    s->X = e.X;
    s->Y = e.Y;
    s->Z = e.Z;
    s->AnimLooped = true;
    // Animation speed is the variant's animSpeed from the kind defaults. It is 25 when that is 0
    // or the name is not eight characters, and is then divided by kAnimationUnit.
    const int speed = name.size() == 8 ? doc_->Defaults(name.substr(0, 7), name[7]).animSpeed : 0;
    s->AnimSpeed = (speed != 0 ? speed : 25) / kAnimationUnit;
    enemies_.push_back(s);
    // Enemies extend the scroll limit by their X only, without their width.
    scrollMax = std::max(scrollMax, e.X);
  }
  // Selected indices past the new counts are dropped. A panel index past the end moves to the last
  // item, or to -1 when the list is empty: with 5 objects, selectedObject 7 becomes 4.
  const auto prune = [](std::vector<size_t>& v, size_t size) {
    v.erase(std::remove_if(v.begin(), v.end(), [&](size_t i) { return i >= size; }), v.end());
  };
  prune(selObjects_, objects_.size());
  prune(selEnemies_, enemies_.size());
  const int nObjects = static_cast<int>(objects_.size()), nEnemies = static_cast<int>(enemies_.size());
  if (c_.selectedObject >= nObjects) c_.selectedObject = nObjects - 1;
  if (c_.selectedEnemy >= nEnemies) c_.selectedEnemy = nEnemies - 1;
  if (c_.selectedEvent >= static_cast<int>(st.stageEvents.size())) c_.selectedEvent = -1;
  // The scroll limit never falls below the current scroll position.
  c_.scrollMax = std::max(scrollMax, static_cast<int>(-engine_.WorldX));
  // Records the revision built, which Step compares with the document's.
  builtRevision_ = doc_->Revision();
}

void TF_Mapa::UpdateLayers() {
  // A layer shows when the last layer event reached turns it on. Stage events are read in list
  // order until one starts right of the view's left edge. Tipo k+1 shows layer k (0-based) and
  // Tipo k+5 hides it. Layer 0 with Tipo 1 at 0 and Tipo 5 at 800 shows at scroll 500 and is
  // hidden at 900.
  const double position = -engine_.WorldX;
  for (int k = 0; k < 4; ++k) {
    game::TFondo* layer = layers_[k];
    if (!layer) continue;
    bool shown = false;
    if (c_.showBackground)
      for (const stage::TEvento& e : doc_->Stage().stageEvents) {
        if (e.PosInicial > position) break;
        if (e.Tipo == k + 1) shown = true;
        if (e.Tipo == k + 5) shown = false;
      }
    // A layer also needs Present() to show. Its Opacity is copied from its Alpha on each step.
    layer->Visible = shown && layer->Present();
    layer->Opacity = layer->Alpha;
  }
  // The sprite being moved stays hidden until it is put down.
  for (size_t i = 0; i < objects_.size(); ++i)
    objects_[i]->Visible = c_.showObjects && !(mode_ == EditMode::MoveObject && static_cast<int>(i) == moving_);
  for (size_t i = 0; i < enemies_.size(); ++i)
    enemies_[i]->Visible = c_.showEnemies && !(mode_ == EditMode::MoveEnemy && static_cast<int>(i) == moving_);
}

// With no picture, the cursor's map size goes to 0 by 0 and it is hidden. Otherwise it shows
// columns by rows tiles of the picture.
void TF_Mapa::SetCursor(platform::Picture* picture, int columns, int rows) {
  if (!cursor_) return;
  cursor_->SetPicture(picture);
  cursor_->SetMapSize(picture ? columns : 0, picture ? rows : 0);
  cursor_->Visible = picture != nullptr;
}

void TF_Mapa::HideCursor() { SetCursor(nullptr, 0, 0); }

// Back to Idle: no moving index, no drag anchor and a hidden cursor. A sprite hidden for a move
// shows again at the next UpdateLayers, which hides it only in the moving modes.
void TF_Mapa::EndModes() {
  mode_ = EditMode::Idle;
  moving_ = -1;
  anchor_.reset();
  HideCursor();
}

void TF_Mapa::StartMovingSelected() {
  if (!doc_) return;
  EndModes();
  // The sprites may not follow the document yet (an edit earlier in the same frame).
  if (c_.tab == PanelTab::Objects && c_.selectedObject >= 0 && c_.selectedObject < static_cast<int>(objects_.size()) &&
      c_.selectedObject < static_cast<int>(doc_->Stage().objects.size())) {
    const stage::MapObject& o = doc_->Stage().objects[c_.selectedObject];
    mode_ = EditMode::MoveObject;
    moving_ = c_.selectedObject;
    // The cursor takes the object's picture and tile counts. The object keeps its size unless a
    // drag over several tiles sets a new one in Release.
    SetCursor(objects_[moving_]->GetPicture(), o.Columnas, o.Filas);
  } else if (c_.tab == PanelTab::Enemies && c_.selectedEnemy >= 0 &&
             c_.selectedEnemy < static_cast<int>(enemies_.size())) {
    mode_ = EditMode::MoveEnemy;
    moving_ = c_.selectedEnemy;
    // An enemy moves as a single tile of its picture.
    SetCursor(enemies_[moving_]->GetPicture(), 1, 1);
  }
}

void TF_Mapa::StartAddingObject() {
  if (!doc_) return;
  platform::Picture* picture = mapPictures_.Find(c_.objectPicture);
  // Does nothing when the panel's chosen picture is not among the map pictures or the object count
  // is past kMaxObjects. PlaceObject checks the same limit again.
  if (!picture || doc_->Stage().objects.size() > kMaxObjects) return;
  EndModes();
  mode_ = EditMode::AddObject;
  SetCursor(picture, 1, 1);
}

void TF_Mapa::StartAddingEnemy() {
  if (!doc_) return;
  // The picture is looked up by kind plus variant. Unlike with objects, a missing picture is
  // reported to the author.
  platform::Picture* picture = EnemyPicture(c_.enemyKind + c_.variant);
  if (!picture) {
    Tell(kNoEnemyGraph);
    return;
  }
  EndModes();
  mode_ = EditMode::AddEnemy;
  SetCursor(picture, 1, 1);
}

// ---- zoom and scrolling ----

void TF_Mapa::ZoomIn() {
  // Steps zoom_ down a tenth and rounds to one decimal, so repeated steps do not drift. The 1e-9
  // margin makes the step stop at kZoomLeast despite rounding error.
  if (zoom_ > kZoomLeast + 1e-9) SetZoom(std::round((zoom_ - 0.1) * 10) / 10);
}

void TF_Mapa::ZoomOut() {
  // Steps zoom_ up a tenth, rounded the same way, stopping at kZoomMost.
  if (zoom_ < kZoomMost - 1e-9) SetZoom(std::round((zoom_ + 0.1) * 10) / 10);
}

void TF_Mapa::Wheel(int x, int y, int steps) {
  // Each wheel step changes the zoom by a tenth, with positive steps magnifying: 1.0 with 3 steps
  // becomes 0.7, clamped to the range. SetZoom keeps the point under the pointer in place, and
  // PointAt then refreshes the coordinates.
  const double zoom = std::clamp(std::round((zoom_ - 0.1 * steps) * 10) / 10, kZoomLeast, kZoomMost);
  if (std::abs(zoom - zoom_) <= 1e-9) return;
  SetZoom(zoom, x, y);
  PointAt(x, y);
}

void TF_Mapa::PointAt(int x, int y) {
  // Window to map is the window pixel times the zoom, minus the origin. At zoom 0.5 with WorldX
  // -300, window x 100 is map x 350.
  c_.mapX = static_cast<int>(std::lround(x * zoom_) - engine_.WorldX);
  c_.mapY = static_cast<int>(std::lround(y * zoom_) - engine_.WorldY);
  // The cursor follows the pointer only when no drag anchor or selecting band is under way.
  if (!cursor_ || anchor_ || band_) return;
  cursor_->X = SnapToGrid(c_.mapX, c_.gridX, c_.gridXDesp);
  cursor_->Y = SnapToGrid(c_.mapY, c_.gridY, c_.gridYDesp);
}

void TF_Mapa::SetViewSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == viewW_ && height == viewH_) return;
  // At the zoom the author chose, a view of any size shows what the first 720 x 480 view showed,
  // magnified as far as both fit: a whole game screen, and the map's whole height when the
  // window is taller than it is wide for that.
  const auto fit = [](int w, int h) {
    return std::max(static_cast<double>(kMapHeight) / h, static_cast<double>(kViewWidth) / w);
  };
  // fit is the larger of map height over view height and kViewWidth over view width. The zoom
  // scales by the new fit over the old, so doubling both sides halves the zoom and magnifies.
  const double zoom = std::clamp(zoom_ * fit(width, height) / fit(viewW_, viewH_), kZoomLeast, kZoomMost);
  viewW_ = width;
  viewH_ = height;
  zoom_ = zoom;
  ClampOrigin();
  automation_.TraceEvent("view_size", {{"width", viewW_}, {"height", viewH_}, {"tenths", std::lround(zoom_ * 10)}});
}

void TF_Mapa::SetZoom(double zoom, int x, int y) {
  if (surfaceRenderer_ && !MakeSurface(surfaceRenderer_, zoom)) {
    Tell("Your graphical card does not admit this zoom.");
    return;
  }
  // Keeps the map point under window point (x, y) fixed. At zoom 1 with WorldX -100, x 200 is map
  // 300; at zoom 0.5 WorldX becomes 100 - 300 = -200. If the renderer refuses the new surface, the
  // zoom is left unchanged.
  const double mapX = x * zoom_ - engine_.WorldX, mapY = y * zoom_ - engine_.WorldY;
  zoom_ = zoom;
  engine_.WorldX = std::round(x * zoom_ - mapX);
  engine_.WorldY = std::round(y * zoom_ - mapY);
  ClampOrigin();
  automation_.TraceEvent("zoom", {{"tenths", std::lround(zoom_ * 10)}, {"origin_x", engine_.WorldX},
                                 {"origin_y", engine_.WorldY}});
}

void TF_Mapa::ClampOrigin() {
  const double w = viewW_ * zoom_, h = viewH_ * zoom_;
  // The origin is at most 0 and at least the visible width minus kMaxMapWidth (height minus
  // kMapHeight), so the view stays on the map. When the view is bigger than the map, the origin is
  // 0.
  engine_.WorldX = std::clamp(engine_.WorldX, std::min(0.0, w - kMaxMapWidth), 0.0);
  engine_.WorldY = std::clamp(engine_.WorldY, std::min(0.0, h - kMapHeight), 0.0);
  c_.scrollMax = std::max(c_.scrollMax, static_cast<int>(-engine_.WorldX));
}

void TF_Mapa::PanBy(int dx, int dy) {
  // dx and dy are window pixels, scaled by the zoom into map pixels. Positive values raise the
  // origin, showing map further left or up.
  engine_.WorldX += std::round(dx * zoom_);
  engine_.WorldY += std::round(dy * zoom_);
  ClampOrigin();
  automation_.TraceEvent("view", {{"origin_x", engine_.WorldX}, {"origin_y", engine_.WorldY}});
}

int TF_Mapa::StageLength() const {
  // Returns at least kViewWidth. Object ends use their world X and enemy ends their sprite X, each
  // plus its width.
  int length = kViewWidth;
  for (const ObjetoSprite* s : objects_) length = std::max(length, static_cast<int>(s->WorldX + s->Width));
  for (const platform::ImageSprite* s : enemies_) length = std::max(length, static_cast<int>(s->X + s->Width));
  return length;
}

// Objects come first, then enemies. Each gets its map rectangle, an enemy flag and whether it is
// in the selection of several.
std::vector<TF_Mapa::MapBox> TF_Mapa::Boxes() const {
  std::vector<MapBox> boxes;
  boxes.reserve(objects_.size() + enemies_.size());
  auto selected = [](const std::vector<size_t>& in, size_t i) { return std::find(in.begin(), in.end(), i) != in.end(); };
  for (size_t i = 0; i < objects_.size(); ++i) {
    const ObjetoSprite& o = *objects_[i];
    boxes.push_back({static_cast<float>(o.WorldX), static_cast<float>(o.Y), static_cast<float>(o.Width),
                     static_cast<float>(o.Height), false, selected(selObjects_, i)});
  }
  for (size_t i = 0; i < enemies_.size(); ++i) {
    const platform::ImageSprite& e = *enemies_[i];
    boxes.push_back({static_cast<float>(e.X), static_cast<float>(e.Y), static_cast<float>(e.Width),
                     static_cast<float>(e.Height), true, selected(selEnemies_, i)});
  }
  return boxes;
}

std::optional<TF_Mapa::Moving> TF_Mapa::MovingNow() const {
  // Returns nothing unless a move is under way.
  if (!cursor_ || moving_ < 0 || (mode_ != EditMode::MoveObject && mode_ != EditMode::MoveEnemy)) return std::nullopt;
  const bool enemy = mode_ == EditMode::MoveEnemy;
  double x = cursor_->X;
  // An object's x is turned back from the cursor's screen X into world X for its plane. Enemies
  // use the cursor X as it is.
  if (!enemy && moving_ < static_cast<int>(doc_->Stage().objects.size()))
    x = ObjetoSprite::WorldXOf(cursor_->X, doc_->Stage().objects[moving_].Plano, engine_.WorldX);
  return Moving{moving_, enemy, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(cursor_->Y)),
                cursor_->MapColumns(), cursor_->MapRows()};
}

// ---- the selection of several ----

void TF_Mapa::ClearSelection() {
  selObjects_.clear();
  selEnemies_.clear();
  // Clearing the selection also cancels a selecting band.
  band_.reset();
}

void TF_Mapa::Targets(std::vector<size_t>* objects, std::vector<size_t>* enemies) const {
  *objects = selObjects_;
  *enemies = selEnemies_;
  // The selection of several is used when it holds anything. Otherwise it is the single item
  // selected on the tab shown.
  if (!objects->empty() || !enemies->empty()) return;
  if (c_.tab == PanelTab::Objects && c_.selectedObject >= 0) objects->push_back(static_cast<size_t>(c_.selectedObject));
  if (c_.tab == PanelTab::Enemies && c_.selectedEnemy >= 0) enemies->push_back(static_cast<size_t>(c_.selectedEnemy));
}

void TF_Mapa::Copy() {
  if (!doc_) return;
  std::vector<size_t> objects, enemies;
  Targets(&objects, &enemies);
  // The clipboard is replaced only when there is something to copy.
  if (objects.empty() && enemies.empty()) return;
  const stage::EditorStage& st = doc_->Stage();
  clipObjects_.clear();
  clipEnemies_.clear();
  clipStops_.clear();
  for (size_t i : objects)
    if (i < st.objects.size()) clipObjects_.push_back(st.objects[i]);
  for (size_t i : enemies)
    if (i < st.enemyEvents.size()) clipEnemies_.push_back(st.enemyEvents[i]);
  // Stage events of Tipo 9 whose Valor matches a copied enemy's Valor are copied too, and
  // PasteSeveral gets them together with those enemies.
  for (const stage::TEvento& stop : st.stageEvents)
    if (stop.Tipo == 9 && std::any_of(clipEnemies_.begin(), clipEnemies_.end(),
                                      [&](const stage::TEvento& e) { return e.Valor == stop.Valor; }))
      clipStops_.push_back(stop);
  automation_.TraceEvent("copied", {{"objects", clipObjects_.size()}, {"enemies", clipEnemies_.size()}});
}

void TF_Mapa::Cut() {
  if (!doc_) return;
  std::vector<size_t> objects, enemies;
  // Targets are read before Copy and ClearSelection, since the selection they may come from is
  // emptied. The deletion is one edit named "cut".
  Targets(&objects, &enemies);
  if (objects.empty() && enemies.empty()) return;
  Copy();
  EndModes();
  ClearSelection();
  doc_->DeleteSeveral(objects, enemies, "cut");
}

void TF_Mapa::Paste() {
  if (!doc_ || (clipObjects_.empty() && clipEnemies_.empty())) return;
  // The copies' top left corner goes to the grid point under the pointer.
  double left = 1e18, top = 1e18;
  for (const stage::MapObject& o : clipObjects_) {
    left = std::min(left, o.X);
    top = std::min(top, o.Y);
  }
  for (const stage::TEvento& e : clipEnemies_) {
    left = std::min(left, static_cast<double>(e.X));
    top = std::min(top, static_cast<double>(e.Y));
  }
  // Offset example: copies with their top left at (200, 64) and the pointer snapped to (480, 96)
  // give dx 280 and dy 32.
  const double dx = SnapToGrid(c_.mapX, c_.gridX, c_.gridXDesp) - left;
  const double dy = SnapToGrid(c_.mapY, c_.gridY, c_.gridYDesp) - top;
  // New items are appended after the counts taken here, so the indices from these counts up become
  // the new selection of several.
  const size_t objectsBefore = doc_->Stage().objects.size(), enemiesBefore = doc_->Stage().enemyEvents.size();
  EndModes();
  doc_->PasteSeveral(clipObjects_, clipEnemies_, clipStops_, dx, dy);
  ClearSelection();
  for (size_t i = objectsBefore; i < doc_->Stage().objects.size(); ++i) selObjects_.push_back(i);
  for (size_t i = enemiesBefore; i < doc_->Stage().enemyEvents.size(); ++i) selEnemies_.push_back(i);
  automation_.TraceEvent("pasted", {{"objects", selObjects_.size()}, {"enemies", selEnemies_.size()}, {"dx", dx},
                                    {"dy", dy}});
}

bool TF_Mapa::MakeSurface(SDL_Renderer* renderer, double zoom) {
  // The surface is the visible map area at this zoom: a 720 x 480 view at zoom 0.5 gives a 360 x
  // 240 texture, later stretched over the area. It is remade only when the renderer or the size
  // changes, and the old one stays if making a new one fails.
  const int w = static_cast<int>(std::lround(viewW_ * zoom));
  const int h = static_cast<int>(std::lround(viewH_ * zoom));
  if (surface_ && surfaceRenderer_ == renderer && surfaceW_ == w && surfaceH_ == h) return true;
  SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!made) {
    platform::LogWarning(std::string("cannot make the map view's surface: ") + SDL_GetError());
    return false;
  }
  if (surface_) SDL_DestroyTexture(surface_);
  surface_ = made;
  surfaceRenderer_ = renderer;
  surfaceW_ = w;
  surfaceH_ = h;
  return true;
}

void TF_Mapa::ScrollTo(int position) {
  // The position counts rightward from the start: 1000 gives WorldX -1000, limited by the map
  // width minus the visible width.
  engine_.WorldX = -std::clamp(position, 0, static_cast<int>(std::lround(kMaxMapWidth - viewW_ * zoom_)));
  automation_.TraceEvent("view", {{"origin_x", engine_.WorldX}, {"origin_y", engine_.WorldY}});
}

// ---- mouse ----

void TF_Mapa::Mouse(int x, int y, bool left, bool right, bool ctrl) {
  // Size of the visible map area in map pixels, which bounds edge scrolling.
  const int surfaceW = static_cast<int>(std::lround(viewW_ * zoom_));
  const int surfaceH = static_cast<int>(std::lround(viewH_ * zoom_));
  // 1. Edge scrolling.
  if (c_.scrollWithMouse) {
    engine_.WorldX = EdgeScroll(engine_.WorldX, x, viewW_, c_.scrollBand, c_.scrollSpeed, surfaceW - kMaxMapWidth);
    engine_.WorldY =
        EdgeScroll(engine_.WorldY, y, viewH_, c_.scrollBand, c_.scrollSpeed, std::min(0, surfaceH - kMapHeight));
    c_.scrollMax = std::max(c_.scrollMax, static_cast<int>(-engine_.WorldX));
  }
  // 2. The map coordinates.
  const int mapX = static_cast<int>(std::lround(x * zoom_) - engine_.WorldX);
  const int mapY = static_cast<int>(std::lround(y * zoom_) - engine_.WorldY);
  c_.mapX = mapX;
  c_.mapY = mapY;
  // Without a stage or a cursor, only the coordinates are kept.
  if (!doc_ || !cursor_) return;
  // 4. The right button leaves every mode.
  if (right) EndModes();
  // 5. The cursor sprite: whole tiles of a drag (held, or being released: the anchor is only set
  // while the button is held), else at the pointer.
  const bool objectMode = mode_ == EditMode::AddObject || mode_ == EditMode::MoveObject;
  platform::Picture* picture = cursor_->GetPicture();
  if (objectMode && anchor_ && !ctrl && picture) {
    // The tiles from the anchor to the corner a click at the pointer would give (on the grid),
    // so that a click without a drag places one tile.
    const int cornerX = SnapToGrid(mapX, c_.gridX, c_.gridXDesp);
    const int cornerY = SnapToGrid(mapY, c_.gridY, c_.gridYDesp);
    // DragSpan works on each axis from the anchor to the snapped corner, with the picture's frame
    // size as the tile size.
    const Span across = DragSpan(anchor_->x, cornerX, picture->FrameWidth());
    const Span down = DragSpan(anchor_->y, cornerY, picture->FrameHeight());
    cursor_->SetMapSize(across.count, down.count);
    cursor_->X = across.start;
    cursor_->Y = down.start;
  } else {
    // The picture's top-left corner under the pointer (then on the grid): it is placed where it
    // is shown, and a click picks what is under the pointer.
    cursor_->X = mapX;
    cursor_->Y = mapY;
  }
  // A selecting drag: the rectangle follows the pointer; the release selects.
  if (band_) {
    bandEnd_ = SDL_Point{mapX, mapY};
    if (!left) FinishBand();
    return;
  }
  // 6. The left button held.
  if (left) {
    // On the first call of a press the anchor is not yet set, because it is set below after the
    // snap.
    const bool pressed = !anchor_;  // the first move of this press
    const bool selecting = mode_ == EditMode::Idle && !ctrl &&
                           (c_.tab == PanelTab::Objects || c_.tab == PanelTab::Enemies);
    // From an empty place, or from anywhere with Shift held (a backdrop may cover the view).
    const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    // A band starts only on the first move of a press, in Idle mode without Ctrl, on the Objects
    // or Enemies tab. Shift must be held, or nothing of that tab's kind may lie under the cursor
    // point.
    if (pressed && selecting &&
        (shift ||
         (c_.tab == PanelTab::Objects ? ObjectAt(cursor_->X, cursor_->Y) : EnemyAt(cursor_->X, cursor_->Y)) < 0)) {
      band_ = bandEnd_ = SDL_Point{mapX, mapY};
      return;
    }
    if (c_.tab == PanelTab::Objects && !objectMode) {
      const int hit = ObjectAt(cursor_->X, cursor_->Y);
      if (hit >= 0) {
        if (hit != c_.selectedObject) automation_.TraceEvent("selected", {{"what", "object"}, {"index", hit}});
        c_.selectedObject = hit;
        // Ctrl moves the object at once. The sprite hides, the cursor takes its picture at the
        // sprite's X, and the pointer jumps across to the sprite's left edge on screen.
        if (ctrl) {
          ObjetoSprite* s = objects_[hit];
          mode_ = EditMode::MoveObject;
          moving_ = hit;
          s->Visible = false;
          SetCursor(s->GetPicture(), 1, 1);
          cursor_->X = s->X;
          SDL_WarpMouseInWindow(nullptr, static_cast<int>(std::lround((s->X + engine_.WorldX) / zoom_)), y);
          return;
        }
      }
    } else if (c_.tab == PanelTab::Enemies && mode_ != EditMode::AddEnemy && mode_ != EditMode::MoveEnemy) {
      const int hit = EnemyAt(cursor_->X, cursor_->Y);
      if (hit >= 0) {
        if (hit != c_.selectedEnemy) automation_.TraceEvent("selected", {{"what", "enemy"}, {"index", hit}});
        c_.selectedEnemy = hit;
        // Ctrl moves the enemy at once in the same way, with the pointer moved to the sprite's
        // top-left corner on both axes.
        if (ctrl) {
          platform::ImageSprite* s = enemies_[hit];
          mode_ = EditMode::MoveEnemy;
          moving_ = hit;
          s->Visible = false;
          SetCursor(s->GetPicture(), 1, 1);
          cursor_->X = s->X;
          cursor_->Y = s->Y;
          SDL_WarpMouseInWindow(nullptr, static_cast<int>(std::lround((s->X + engine_.WorldX) / zoom_)),
                                static_cast<int>(std::lround((s->Y + engine_.WorldY) / zoom_)));
          return;
        }
      }
    }
  }
  // 6, 7. Snap to the grid.
  cursor_->X = SnapToGrid(cursor_->X, c_.gridX, c_.gridXDesp);
  cursor_->Y = SnapToGrid(cursor_->Y, c_.gridY, c_.gridYDesp);
  // The anchor is set on the first held call without Ctrl, at the snapped cursor point. Its later
  // release runs Release once.
  if (left && !anchor_ && !ctrl)
    anchor_ = SDL_Point{static_cast<int>(cursor_->X), static_cast<int>(cursor_->Y)};
  // 8. A release ends the drag.
  if (!left && anchor_) {
    // The anchor is cleared before Release, so the cursor goes back to following the pointer.
    anchor_.reset();
    Release();
  }
}

void TF_Mapa::FinishBand() {
  const int x0 = std::min(band_->x, bandEnd_.x), x1 = std::max(band_->x, bandEnd_.x);
  const int y0 = std::min(band_->y, bandEnd_.y), y1 = std::max(band_->y, bandEnd_.y);
  ClearSelection();
  // The band's rectangle is made from its two corners, whichever way it was dragged.
  if (x1 - x0 < 3 && y1 - y0 < 3) return;  // a click on an empty place: nothing selected
  // Sprites that touch the band count, not only those inside it, and hidden ones never do. Objects
  // deeper than kLowestHitDepth are skipped, as in ObjectAt.
  const auto touches = [&](const platform::Sprite& s) {
    return s.Visible && s.X < x1 && x0 < s.X + s.Width && s.Y < y1 && y0 < s.Y + s.Height;
  };
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->Z >= kLowestHitDepth && touches(*objects_[i])) selObjects_.push_back(i);
  for (size_t i = 0; i < enemies_.size(); ++i)
    if (touches(*enemies_[i])) selEnemies_.push_back(i);
  // The first item selected of each kind also becomes the panel's single selection.
  if (!selObjects_.empty()) c_.selectedObject = static_cast<int>(selObjects_.front());
  if (!selEnemies_.empty()) c_.selectedEnemy = static_cast<int>(selEnemies_.front());
  automation_.TraceEvent("selection", {{"objects", selObjects_.size()}, {"enemies", selEnemies_.size()},
                                       {"x0", x0}, {"y0", y0}, {"x1", x1}, {"y1", y1}});
}

int TF_Mapa::ObjectAt(double x, double y) const {
  // Among objects that contain the point, the highest Z wins. For equal Z the later one in the
  // list wins, because >= replaces the earlier.
  int best = -1;
  for (int i = 0; i < static_cast<int>(objects_.size()); ++i) {
    const ObjetoSprite& s = *objects_[i];
    if (s.Z < kLowestHitDepth || !Inside(s, x, y)) continue;
    if (best < 0 || s.Z >= objects_[best]->Z) best = i;
  }
  return best;
}

int TF_Mapa::EnemyAt(double x, double y) const {
  // Returns the first enemy in list order that contains the point; Z is not compared.
  for (int i = 0; i < static_cast<int>(enemies_.size()); ++i)
    if (Inside(*enemies_[i], x, y)) return i;
  return -1;
}

void TF_Mapa::Release() {
  switch (mode_) {
    case EditMode::AddObject: PlaceObject(); break;
    case EditMode::AddEnemy: PlaceEnemy(); break;
    case EditMode::MoveObject: {
      if (moving_ < 0 || moving_ >= static_cast<int>(doc_->Stage().objects.size())) break;
      stage::MapObject o = doc_->Stage().objects[moving_];
      // The cursor's screen X is turned back into world X for the object's plane.
      o.X = ObjetoSprite::WorldXOf(cursor_->X, o.Plano, engine_.WorldX);
      o.Y = cursor_->Y;
      // A click keeps the object's size; a drag over several tiles gives it the drag's.
      if (cursor_->MapColumns() > 1 || cursor_->MapRows() > 1) {
        o.Columnas = cursor_->MapColumns();
        o.Filas = cursor_->MapRows();
      }
      // The index is kept because EndModes resets moving_. Modes end before the document edit,
      // whose new revision makes Step rebuild the sprites.
      const int index = moving_;
      EndModes();
      doc_->MoveObject(index, o);
      automation_.TraceEvent("moved", {{"what", "object"}, {"index", index}, {"x", o.X}, {"y", o.Y},
                                       {"columns", o.Columnas}, {"rows", o.Filas}});
      break;
    }
    case EditMode::MoveEnemy: {
      if (moving_ < 0 || moving_ >= static_cast<int>(doc_->Stage().enemyEvents.size())) break;
      stage::TEvento e = doc_->Stage().enemyEvents[moving_];
      const int oldInicial = e.PosInicial;
      e.X = static_cast<int>(std::lround(cursor_->X));
      e.Y = static_cast<int>(std::lround(cursor_->Y));
      // The start follows the new X, kCreationLead before it and at least 1. The end keeps its
      // distance from the start: PosInicial 500 and PosFinal 900 with a new PosInicial of 1200
      // give PosFinal 1600.
      e.PosInicial = std::max(1, e.X - kCreationLead);
      e.PosFinal = std::max(1, e.PosFinal + e.PosInicial - oldInicial);
      const int index = moving_;
      EndModes();
      doc_->MoveEnemy(index, e);
      automation_.TraceEvent("moved", {{"what", "enemy"}, {"index", index}, {"x", e.X}, {"y", e.Y}});
      break;
    }
    case EditMode::Idle: break;
  }
}

void TF_Mapa::PlaceObject() {
  platform::Picture* picture = cursor_->GetPicture();
  if (!picture || doc_->Stage().objects.size() > kMaxObjects) return;
  stage::MapObject o;
  // The plane is clamped to 0..3, and Z is 1 minus the plane: plane 0 gets Z 1 and plane 3 gets Z
  // -2.
  o.Plano = std::clamp(c_.plano, 0, 3);
  o.X = ObjetoSprite::WorldXOf(cursor_->X, o.Plano, engine_.WorldX);
  o.Y = cursor_->Y;
  // The drag's tile counts become the new object's size.
  o.Columnas = cursor_->MapColumns();
  o.Filas = cursor_->MapRows();
  o.Z = 1 - o.Plano;
  o.Grafico = picture->Name();
  o.Tipo = c_.defaultTipo;
  o.AnimSpeed = c_.defaultAnimSpeed;
  o.Alpha = 255;
  o.TipoDraw = 0;
  doc_->AddObject(o);
  // The new object is the last one and becomes selected.
  c_.selectedObject = static_cast<int>(doc_->Stage().objects.size()) - 1;
  automation_.TraceEvent("object_added", {{"index", c_.selectedObject}, {"picture", o.Grafico}, {"x", o.X},
                                          {"y", o.Y}, {"columns", o.Columnas}, {"rows", o.Filas}});
  // AddObject mode stays on, and the cursor goes back to one tile for the next piece.
  SetCursor(picture, 1, 1);
}

void TF_Mapa::PlaceEnemy() {
  platform::Picture* picture = cursor_->GetPicture();
  if (!picture) return;
  const std::string name = c_.enemyKind + c_.variant;
  // Builds a placement from the cursor, the panel's speed, fire and instance count, and the kind's
  // default params.
  const KindDefaults defaults = doc_->Defaults(c_.enemyKind, c_.variant);
  EnemyPlacement p;
  p.picture = name;
  p.x = static_cast<int>(std::lround(cursor_->X));
  p.y = static_cast<int>(std::lround(cursor_->Y));
  p.frameWidth = picture->FrameWidth();
  p.velocidad = c_.velocidad;
  p.disparo = c_.disparo;
  p.instances = c_.instances;
  p.param1 = defaults.param1;
  p.param2 = defaults.param2;
  // New events are numbered after the document's largest id and group. An empty result adds
  // nothing.
  const NewEnemies added = MakeEnemyEvents(p, doc_->LargestId(), doc_->LargestGrupo());
  if (added.enemies.empty()) return;
  doc_->AddEnemies(added);
  // The last enemy event after adding is selected.
  c_.selectedEnemy = static_cast<int>(doc_->Stage().enemyEvents.size()) - 1;
  automation_.TraceEvent("enemy_added", {{"picture", name}, {"id", added.enemies.front().Valor}, {"x", p.x},
                                         {"y", p.y}, {"count", added.enemies.size()}, {"stop", added.stop.has_value()}});
}

// ---- keys ----

void TF_Mapa::KeyDown(SDL_Keycode key, bool ctrl, bool shift) {
  // Ctrl+Shift+S is tested first so it is not taken for Ctrl+S. Saving and F5 run even with no
  // stage open, and then report that nothing is open.
  if (ctrl && shift && key == SDLK_s) SaveStageAs();
  else if (ctrl && key == SDLK_s) SaveStage();  // refused with a message when no stage is open
  if (key == SDLK_F5) TestPlay();
  if (!doc_) return;
  const bool several = !selObjects_.empty() || !selEnemies_.empty();
  const double page = viewW_ * zoom_;
  // across and down are -1, 0 or 1 from the arrow keys: Right gives across 1 and Up gives down -1.
  const int across = (key == SDLK_RIGHT) - (key == SDLK_LEFT), down = (key == SDLK_DOWN) - (key == SDLK_UP);
  if (ctrl && key == SDLK_z) Undo();
  else if (ctrl && key == SDLK_y) Redo();
  else if (ctrl && key == SDLK_c) Copy();
  else if (ctrl && key == SDLK_x) Cut();
  else if (ctrl && key == SDLK_v) Paste();
  else if (key == SDLK_ESCAPE) {
    EndModes();
    ClearSelection();
  } else if ((across != 0 || down != 0) && several) {
    // With a selection of several, the arrows move it by one map pixel, or by one grid step with
    // Shift, as a single edit named "nudge".
    doc_->MoveSeveral(selObjects_, selEnemies_, across * (shift ? c_.gridX : 1), down * (shift ? c_.gridY : 1),
                      "nudge");
  } else if (across != 0 || down != 0) {
    // Otherwise the arrows scroll by 4 times scrollSpeed map pixels, or by a whole visible width
    // with Shift. PanBy takes window pixels, hence the division by the zoom; the minus sign makes
    // Right show map further right.
    const double step = shift ? page : 4.0 * c_.scrollSpeed;
    PanBy(static_cast<int>(-across * step / zoom_), static_cast<int>(-down * step / zoom_));
  } else if (key == SDLK_PAGEDOWN || key == SDLK_PAGEUP) {
    // The page keys scroll by the view's width in window pixels, which PanBy scales by the zoom.
    PanBy(key == SDLK_PAGEDOWN ? -viewW_ : viewW_, 0);
  } else if (key == SDLK_HOME || key == SDLK_END) {
    // Home goes to the start. End puts the stage's right end at the view's right edge, then
    // PanBy(0, 0) clamps and traces the origin.
    engine_.WorldX = key == SDLK_HOME ? 0 : std::round(page - StageLength());
    PanBy(0, 0);
  } else if (key == SDLK_DELETE && several) {
    EndModes();
    // Delete with a selection of several removes all of it as one edit and empties the selection.
    doc_->DeleteSeveral(selObjects_, selEnemies_);
    ClearSelection();
  } else if (key == SDLK_DELETE) {
    EndModes();
    // Otherwise Delete removes the single item selected on the tab shown.
    switch (c_.tab) {
      case PanelTab::Objects:
        if (c_.selectedObject >= 0) doc_->DeleteObject(static_cast<size_t>(c_.selectedObject));
        break;
      case PanelTab::Enemies:
        if (c_.selectedEnemy >= 0) doc_->DeleteEnemy(static_cast<size_t>(c_.selectedEnemy), false);
        break;
      case PanelTab::Events:
        if (c_.selectedEvent >= 0) doc_->DeleteStageEvent(static_cast<size_t>(c_.selectedEvent));
        break;
      default:
        break;
    }
  }
}

// ---- timer and drawing ----

void TF_Mapa::Step(double ms) {
  // Rebuilds only when the document changed since the last build. It then refreshes visibility,
  // moves the engine by ms and sweeps dead sprites.
  if (!doc_) return;
  if (doc_->Revision() != builtRevision_) Rebuild();
  UpdateLayers();
  engine_.Move(ms);
  engine_.Dead();
}

void TF_Mapa::Draw(SDL_Renderer* renderer, const SDL_Rect& area) {
  const int w = static_cast<int>(std::lround(viewW_ * zoom_));
  const int h = static_cast<int>(std::lround(viewH_ * zoom_));
  // Without a surface (the renderer refused it) the view is drawn unzoomed straight into the area.
  MakeSurface(renderer, zoom_);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  // Drawing goes to the surface only when it exists at the current size and can be made the render
  // target. Otherwise it goes into the area through a viewport.
  const bool onSurface = surface_ && surfaceW_ == w && surfaceH_ == h && SDL_SetRenderTarget(renderer, surface_) == 0;
  if (!onSurface) SDL_RenderSetViewport(renderer, &area);
  SetColour(renderer, kBackground);
  SDL_RenderClear(renderer);
  // The grid of the placing tools, following the scroll.
  SetColour(renderer, kGridColour);
  // The first line is where the grid meets the left edge: (WorldX + offset) mod grid, made
  // non-negative. WorldX -100, offset 0 and grid 32 give fmod -4, plus 32 = 28, so lines fall at
  // 28, 60 and on.
  if (c_.gridX >= kMinGridLines)
    for (int x = static_cast<int>(std::fmod(engine_.WorldX + c_.gridXDesp, c_.gridX) + c_.gridX) % c_.gridX; x < w; x += c_.gridX)
      SDL_RenderDrawLine(renderer, x, 0, x, h - 1);
  if (c_.gridY >= kMinGridLines)
    for (int y = static_cast<int>(std::fmod(engine_.WorldY + c_.gridYDesp, c_.gridY) + c_.gridY) % c_.gridY; y < h; y += c_.gridY)
      SDL_RenderDrawLine(renderer, 0, y, w - 1, y);
  // Sprites are drawn only while a stage is open; the grid and the edge lines are drawn either
  // way.
  if (doc_) engine_.Draw(renderer);
  // The selection of several, and the rectangle being drawn.
  const auto outline = [&](double x, double y, double bw, double bh) {
    // Map coordinates are shifted by the origin into surface pixels.
    const SDL_Rect r{static_cast<int>(std::lround(x + engine_.WorldX)), static_cast<int>(std::lround(y + engine_.WorldY)),
                     static_cast<int>(std::lround(bw)), static_cast<int>(std::lround(bh))};
    SDL_RenderDrawRect(renderer, &r);
  };
  SetColour(renderer, kSelectionColour);
  // The one selected on the tab shown (by a click or the list), as the selection of several.
  const auto one = [](int index, size_t count, const std::vector<size_t>& several) {
    // Picks the tab's single selection only when it is not already in the selection of several, so
    // it is outlined once.
    return index >= 0 && static_cast<size_t>(index) < count &&
           std::find(several.begin(), several.end(), static_cast<size_t>(index)) == several.end();
  };
  if (c_.tab == PanelTab::Objects && one(c_.selectedObject, objects_.size(), selObjects_)) {
    const ObjetoSprite& o = *objects_[static_cast<size_t>(c_.selectedObject)];
    outline(o.X, o.Y, o.Width, o.Height);
  }
  if (c_.tab == PanelTab::Enemies && one(c_.selectedEnemy, enemies_.size(), selEnemies_)) {
    const platform::ImageSprite& e = *enemies_[static_cast<size_t>(c_.selectedEnemy)];
    outline(e.X, e.Y, e.Width, e.Height);
  }
  for (size_t i : selObjects_)
    if (i < objects_.size()) outline(objects_[i]->X, objects_[i]->Y, objects_[i]->Width, objects_[i]->Height);
  for (size_t i : selEnemies_)
    if (i < enemies_.size()) outline(enemies_[i]->X, enemies_[i]->Y, enemies_[i]->Width, enemies_[i]->Height);
  if (band_) {
    SetColour(renderer, 0xFFFFFF);
    outline(std::min(band_->x, bandEnd_.x), std::min(band_->y, bandEnd_.y), std::abs(bandEnd_.x - band_->x),
            std::abs(bandEnd_.y - band_->y));
  }
  // The edge lines stay at fixed surface columns and do not scroll.
  SetColour(renderer, kEdge640);
  SDL_RenderDrawLine(renderer, 639, 0, 639, kMapHeight);
  SetColour(renderer, kEdge720);
  SDL_RenderDrawLine(renderer, 719, 0, 719, kMapHeight);
  if (onSurface) {
    // The previous render target is restored first, then the surface is stretched over the area,
    // which undoes the zoom.
    SDL_SetRenderTarget(renderer, previous);
    SDL_RenderCopy(renderer, surface_, nullptr, &area);
  } else {
    SDL_RenderSetViewport(renderer, nullptr);
  }
}

}  // namespace editor
