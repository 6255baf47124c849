/*
 * Implements TMapa, the stage document: opening, creating and saving a stage folder, reading enemy
 * kind defaults, and every undoable edit. Each edit method builds a Command of indexed
 * before/after changes from the current state and hands it to Do, which runs it through RunCommand
 * on the pointers from Lists(), may append end-of-stage flag changes, and pushes it with a fresh
 * serial onto the undo stack. Undo and Redo move entries between the two stacks, running a command
 * with false or true. Saved() compares the top undo serial with the one Save recorded. Stage
 * events stay ordered by PosInicial, then Orden, through SortedBefore.
 */
#include "editor/document/stage_document.h"

#include "editor/document/level_defaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/stage_folder.h"

namespace editor {
namespace {

// Subfolders that Open and Create make in every stage folder; a failure to make one is reported as
// a load or save error.
constexpr const char* kStageFolders[] = {"Enemigos", "Graficos", "Lasers", "Musicas"};
// Variant letters appended to a kind to name a stage section: "Boss_01" with 'A' gives [Boss_01A].
constexpr const char* kVariants = "ABCD";
// Used for both XGrid and YGrid of a new stage.
constexpr int kNewStageGrid = 20;

// The order of stage events. Used with upper_bound, it places a new event after every event that
// compares equal. With events (100, Orden 0) and (100, Orden 1), an event (100, Orden 2) goes to
// index 2.
bool SortedBefore(const stage::TEvento& a, const stage::TEvento& b) {
  return a.PosInicial != b.PosInicial ? a.PosInicial < b.PosInicial : a.Orden < b.Orden;
}

// The shared file's kinds of one class, "Boss_01", "Boss_02", ... as long as their sections exist.
void AddKinds(const platform::IniFile& shared, const char* prefix, std::vector<std::string>* kinds) {
  // Numbering stops at the first missing section. With Boss_01, Boss_02 and Boss_04, only the
  // first two are listed. The %02d format caps the count at 99.
  for (int n = 1; n <= 99; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", prefix, n);
    if (!shared.SectionExists(name)) return;
    kinds->push_back(name);
  }
}

}  // namespace

TMapa::TMapa(stage::EditorStage stage, platform::IniFile shared) : stage_(std::move(stage)), shared_(std::move(shared)) {
  // kinds_ is built here once from the shared file: bosses first, then bases, then normal enemies.
  for (const char* prefix : {"Boss_", "Base_", "Enemy"}) AddKinds(shared_, prefix, &kinds_);
}

// Each failure returns an OpenResult with no doc and an error. The stage is opened before its
// subfolders are created, so a stage that cannot be read leaves no new folders behind.
TMapa::OpenResult TMapa::Open(const std::string& programDir, const std::string& folder, bool readMapAndEvents,
                              int today) {
  OpenResult result;
  const std::optional<stage::StageLocation> where = stage::LocateStage(programDir, folder);
  // Neither a location that cannot be resolved nor a folder that does not exist reaches
  // OpenEditorStage.
  if (!where || !platform::DirectoryExists(where->dir)) {
    result.error = stage::EditorMessage(stage::editor_text::kLoadError);
    return result;
  }
  stage::EditorOpenResult opened = stage::OpenEditorStage(*where, readMapAndEvents, today, nullptr);
  if (!opened.stage) {
    result.error = opened.error;
    return result;
  }
  for (const char* sub : kStageFolders)
    if (!platform::CreateDirectories(where->File(sub))) {
      result.error = stage::EditorMessage(stage::editor_text::kLoadError);
      return result;
    }
  // The shared Enemigos.ini is read from the location's SharedEnemiesIni path, which
  // ReloadSharedEnemies reads again later.
  result.doc.reset(new TMapa(std::move(*opened.stage), platform::IniFile(where->SharedEnemiesIni())));
  // The cleared Grafico keys are written straight into stage_, outside the history. Mark() stays
  // 0, so the document still counts as saved.
  result.doc->ClearMissingEnemyPictures();
  result.notice = std::move(opened.notice);
  return result;
}

namespace {

// The folder name of a new stage (blanks removed) and where it goes; the refusal when it cannot
// be: empty, not a plain folder name, characters the files cannot hold, or a stage of that name.
std::string NewStagePlace(const std::string& programDir, const std::string& id, std::string* name,
                          std::optional<stage::StageLocation>* where) {
  // Only spaces and tabs are dropped: "My Stage" becomes "MyStage". Other characters are left for
  // the code-page and location checks.
  name->clear();
  for (char c : id)
    if (c != ' ' && c != '\t') *name += c;
  if (name->empty()) return document_text::kNoIdentifier;
  const std::string refusal = CodePageRefusal(*name);
  if (!refusal.empty()) return refusal;
  *where = stage::LocateStage(programDir, *name);
  if (!*where) return document_text::kBadIdentifier;
  const std::string mapas = platform::ResolvePath(programDir, "Mapas");
  // Names are compared in lower case against every folder of Mapas, so "orbita" is refused when
  // "Orbita" exists, whatever the file system's case rules.
  for (const std::string& existing : platform::ListDirectories(mapas))
    if (platform::ToLowerUtf8(existing) == platform::ToLowerUtf8(*name)) return document_text::kAlreadyExists;
  // A plain file with the stage's name also blocks the new folder.
  if (platform::DirectoryExists((*where)->dir) || platform::FileExists((*where)->dir))
    return document_text::kAlreadyExists;
  return {};
}

// Ini text is held as UTF-8 and converted to CP1252, the form the stage files are written in.
std::string Bytes(const platform::IniFile& ini) { return platform::FromUtf8(ini.ToString(), "CP1252"); }

}  // namespace

// Empty when every character fits. Otherwise kCodePage is followed by the outside characters
// separated by single spaces: two characters X and Y give "...characters: X Y" and then the
// closing line.
std::string CodePageRefusal(const std::string& text) {
  const std::vector<std::string> outside = stage::CharactersOutsideCodePage(text);
  if (outside.empty()) return {};
  std::string list;
  for (const std::string& c : outside) list += (list.empty() ? "" : " ") + c;
  return std::string(document_text::kCodePage) + list + "\nThe text is kept as it was.";
}

std::string TMapa::Create(const std::string& programDir, const std::string& id, std::string* folder, int today) {
  std::string name;
  std::optional<stage::StageLocation> where;
  const std::string refusal = NewStagePlace(programDir, id, &name, &where);
  if (!refusal.empty()) return refusal;
  // The && chain skips the remaining folders once one fails, and a failure here also prevents the
  // save below.
  bool ok = platform::CreateDirectories(where->dir);
  for (const char* sub : kStageFolders) ok = ok && platform::CreateDirectories(where->File(sub));
  // Config.ini and Info.ini made in memory, then all six files written in one step: the folder
  // is a whole stage (listed, opened, checked clean, played) from the start.
  platform::IniFile config, info;
  config.WriteInteger("Configuracion", "VersionEditor", stage::kEditorVersion);
  info.WriteString("Datos", "Nombre", name);
  info.WriteString("Datos", "Mapa", "mapa.pmg");
  // A grid to place on from the start (the view's own default), not every pixel.
  info.WriteInteger("Configuracion", "XGrid", kNewStageGrid);
  info.WriteInteger("Configuracion", "YGrid", kNewStageGrid);
  const stage::StageFiles files = {{std::string(stage::kConfigIni), Bytes(config)},
                                   {std::string(stage::kInfoIni), Bytes(info)}};
  // readMapAndEvents is false, so the map and events start empty. The two in-memory files are
  // passed in, and the save then writes all six.
  stage::EditorOpenResult made = stage::OpenEditorStage(*where, false, today, nullptr, &files);
  stage::UserMessage message;
  ok = ok && made.stage && stage::SaveEditorStage(made.stage.get(), &message);
  if (!ok) return std::string(stage::editor_text::kSaveError);
  *folder = name;
  return {};
}

std::string TMapa::SaveAs(const std::string& programDir, const std::string& id, stage::UserMessage* message,
                          std::string* error) {
  std::string name;
  std::optional<stage::StageLocation> where;
  const std::string refusal = NewStagePlace(programDir, id, &name, &where);
  if (!refusal.empty()) return refusal;
  // The pictures, music and everything else of the folder go with it; the six files are saved.
  std::error_code failed;
  // The error_code overload reports a failed copy in `failed` instead of throwing. The whole old
  // folder is copied recursively into the new one.
  std::filesystem::copy(stage_.where.dir, where->dir, std::filesystem::copy_options::recursive, failed);
  // The old location and remembered flag are kept, so a failed copy or save puts the document back
  // on its old folder. The partial new folder is then deleted with remove_all.
  const stage::StageLocation before = stage_.where;
  const bool wasRemembered = stage_.remembered;
  stage_.where = *where;
  stage_.remembered = false;  // every file written anew
  if (failed || !Save(message, error)) {
    // Only a copy failure writes error here. A failed Save has already filled error itself.
    if (failed && error) *error = where->dir + ": " + failed.message();
    stage_.where = before;
    stage_.remembered = wasRemembered;
    std::filesystem::remove_all(where->dir, failed);
    return std::string(stage::editor_text::kSaveError);
  }
  return {};
}

// Replaces the whole document with the recovered stage in one Command. Every current object and
// event is removed from the last index down, then every recovered one is inserted from index 0 up.
// The info, config and both ini files get before/after pairs. Do uses Keep, so the recovered
// end-of-stage flags stay as they are. The new serial leaves the document unsaved.
bool TMapa::Recover(const stage::StageFiles& files, int today) {
  stage::EditorOpenResult r = stage::OpenEditorStage(stage_.where, true, today, nullptr, &files);
  if (!r.stage) return false;
  const stage::EditorStage& got = *r.stage;
  Command c;
  c.name = "recovered work";
  // `i-- > 0` visits size-1 down to 0 and runs no times on an empty list.
  for (size_t i = stage_.objects.size(); i-- > 0;) c.objects.push_back({i, stage_.objects[i], std::nullopt});
  for (size_t i = 0; i < got.objects.size(); ++i) c.objects.push_back({i, std::nullopt, got.objects[i]});
  const auto replace = [&](EventList list, const std::vector<stage::TEvento>& now,
                           const std::vector<stage::TEvento>& then) {
    for (size_t i = now.size(); i-- > 0;) {
      EventChange e;
      e.list = list;
      e.index = i;
      e.before = now[i];
      c.events.push_back(e);
    }
    for (size_t i = 0; i < then.size(); ++i) {
      EventChange e;
      e.list = list;
      e.index = i;
      e.after = then[i];
      c.events.push_back(e);
    }
  };
  replace(EventList::Enemy, stage_.enemyEvents, got.enemyEvents);
  replace(EventList::Stage, stage_.stageEvents, got.stageEvents);
  c.infoBefore = stage_.info;
  c.infoAfter = got.info;
  // The recovered info takes the current CRC, so the CRC is not part of what this edit changes.
  c.infoAfter->CRC = stage_.info.CRC;
  c.configBefore = stage_.config;
  c.configAfter = got.config;
  c.enemigosBefore = stage_.enemigosIni;
  c.enemigosAfter = got.enemigosIni;
  c.graficosBefore = stage_.graficosIni;
  c.graficosAfter = got.graficosIni;
  Do(std::move(c));
  return true;
}

// Checks every kind with every variant A to D. A Grafico is emptied when ResolveInside gives an
// empty path for it inside Enemigos or when the resolved file does not exist.
void TMapa::ClearMissingEnemyPictures() {
  for (const std::string& kind : kinds_)
    for (const char* v = kVariants; *v; ++v) {
      const std::string section = kind + *v;
      const std::string grafico = stage_.enemigosIni.ReadString(section, "Grafico", "");
      if (grafico.empty()) continue;  // an absent key reads as empty: nothing to write
      const std::string path = stage::ResolveInside(stage_.where.File("Enemigos"), grafico);
      if (path.empty() || !platform::FileExists(path)) stage_.enemigosIni.WriteString(section, "Grafico", "");
    }
}

// Integers come from LookupEnemyInteger over the stage section [kind+variant] and the shared file.
// param1, param2 and the flags come only from the shared section [kind], without a variant.
KindDefaults TMapa::Defaults(const std::string& kind, char variant) const {
  const std::string section = kind + variant;
  auto look = [&](const char* key, int def) {
    return stage::LookupEnemyInteger(stage_.enemigosIni, shared_, section, key, def);
  };
  KindDefaults d;
  d.instancias = look("Instancias", 0);
  d.disparo = look("Disparo", 25);
  d.velocidad = look("Velocidad", 32);
  // A boss the stage has not tuned starts as the shipped bosses of the stage's level.
  if (kind.rfind("Boss_", 0) == 0) {
    const LevelBossDefaults level = BossDefaultsForLevel(stage_.config.Nivel);
    if (!stage_.enemigosIni.ValueExists(section, "Disparo")) d.disparo = level.disparo;
    if (!stage_.enemigosIni.ValueExists(section, "Velocidad")) d.velocidad = level.velocidad;
  }
  d.animSpeed = look("AnimSpeed", 50);
  d.param1 = shared_.ReadInteger(kind, "Parametro1Value", 0);
  d.param2 = shared_.ReadInteger(kind, "Parametro2Value", 0);
  // FramesH and FramesV are kept at 1 or more; a stored 0 or a negative value reads as 1.
  d.framesH = std::max(1, look("FramesH", 1));
  d.framesV = std::max(1, look("FramesV", 1));
  d.nHits = look("NHits", 1);
  d.freeFrames = shared_.ReadBool(kind, "FreeFrames", true);
  d.animado = shared_.ReadBool(kind, "Animado", true);
  d.parametro1 = shared_.ReadBool(kind, "Parametro1", false);
  d.parametro2 = shared_.ReadBool(kind, "Parametro2", false);
  return d;
}

stage::GraphicSettings TMapa::PictureSettings(const std::string& picture) const {
  return stage::ReadGraphicSettings(stage_.graficosIni, picture, stage::IssueScope{});
}

// Names are compared case-insensitively, so "Ship.BMP" in known covers "ship.bmp". The section is
// written straight into graficosIni, outside the history, so it cannot be undone.
std::vector<std::string> TMapa::ScanGraphics(const std::vector<std::string>& known) {
  std::vector<std::string> added;
  for (const std::string& name : platform::ListFiles(stage_.where.File("Graficos"), ".bmp")) {
    const bool have = std::any_of(known.begin(), known.end(), [&](const std::string& k) {
      return platform::ToLowerUtf8(k) == platform::ToLowerUtf8(name);
    });
    if (have) continue;
    stage::WriteGraphicSettings(stage_.graficosIni, name, PictureSettings(name));
    added.push_back(name);
  }
  return added;
}

// 0 when there are no enemies, so the first new Id is 1.
int TMapa::LargestId() const {
  int largest = 0;
  for (const stage::TEvento& e : stage_.enemyEvents) largest = std::max(largest, e.Valor);
  return largest;
}

int TMapa::LargestGrupo() const {
  int largest = 0;
  for (const stage::TEvento& e : stage_.enemyEvents) largest = std::max(largest, e.Grupo);
  return largest;
}

// ---- edits ----

DocumentLists TMapa::Lists() {
  // Pointers into stage_ that RunCommand edits. They stay valid only as long as this TMapa.
  return DocumentLists{&stage_.objects,    &stage_.enemyEvents, &stage_.stageEvents,
                       &stage_.info,       &stage_.config,      &stage_.enemigosIni,
                       &stage_.graficosIni};
}

namespace {

// Whether any boss ends the stage.
bool AnyBossEnds(const std::vector<stage::TEvento>& enemies) {
  // ClaseLetter 'M' is how the code recognises a boss, here and in the other end-of-stage helpers.
  return std::any_of(enemies.begin(), enemies.end(),
                     [](const stage::TEvento& e) { return e.ClaseLetter() == 'M' && e.FinFase; });
}

// The changes that leave "End of stage" on the last boss in x order only.
std::vector<EventChange> EndOfStageChanges(const std::vector<stage::TEvento>& enemies) {
  // The >= comparison lets the later boss in the list win a tie. Bosses at X 3000 with indices 2
  // and 5 give last = 5. With no bosses, last stays -1 and no change is made.
  int last = -1;
  for (size_t i = 0; i < enemies.size(); ++i)
    if (enemies[i].ClaseLetter() == 'M' && (last < 0 || enemies[i].X >= enemies[static_cast<size_t>(last)].X))
      last = static_cast<int>(i);
  std::vector<EventChange> changes;
  for (size_t i = 0; i < enemies.size(); ++i) {
    const bool ends = static_cast<int>(i) == last;
    // A change is made only for a boss whose flag differs from the target, so a list that is
    // already correct yields no changes.
    if (enemies[i].ClaseLetter() != 'M' || enemies[i].FinFase == ends) continue;
    EventChange change;
    change.index = i;
    change.before = enemies[i];
    change.after = enemies[i];
    change.after->FinFase = ends;
    changes.push_back(change);
  }
  return changes;
}

}  // namespace

// An empty command leaves the history and revision alone. `settle` is decided before the edit
// runs, so Follow looks at the flags as they were before it.
void TMapa::Do(Command command, EndOfStage end) {
  if (command.Empty()) return;
  const bool settle = end == EndOfStage::Give || (end == EndOfStage::Follow && AnyBossEnds(stage_.enemyEvents));
  RunCommand(command, true, Lists());
  if (settle) {
    // Made on the state after the edit and run after it, so that undoing runs them first.
    Command flags;
    flags.events = EndOfStageChanges(stage_.enemyEvents);
    RunCommand(flags, true, Lists());
    // The flag changes are added to the same command, so undo and redo treat the edit and its flag
    // fixes as one entry.
    command.events.insert(command.events.end(), flags.events.begin(), flags.events.end());
  }
  // Serials only increase, so a new edit never reuses a saved serial. The redo stack is cleared
  // because its entries were undone from a state that no longer exists.
  undo_.push_back(Entry{nextSerial_++, std::move(command)});
  redo_.clear();
  ++revision_;
}

// After undoing, Mark() is the serial of the new top entry. Example: save at serial 3, undo, and
// Mark() is 2 (unsaved); redo brings 3 back (saved). An edit made after the undo gets serial 4, so
// mark 3 cannot match again.
bool TMapa::Undo(std::string* name) {
  if (undo_.empty()) return false;
  Entry entry = std::move(undo_.back());
  undo_.pop_back();
  RunCommand(entry.command, false, Lists());
  if (name) *name = entry.command.name;
  redo_.push_back(std::move(entry));
  ++revision_;
  return true;
}

bool TMapa::Redo(std::string* name) {
  if (redo_.empty()) return false;
  Entry entry = std::move(redo_.back());
  redo_.pop_back();
  RunCommand(entry.command, true, Lists());
  if (name) *name = entry.command.name;
  undo_.push_back(std::move(entry));
  ++revision_;
  return true;
}

// Only computes the insertion index in the current list; the event is inserted when the command
// runs.
EventChange TMapa::StageEventInsert(const stage::TEvento& event) const {
  const auto& list = stage_.stageEvents;
  EventChange change;
  change.list = EventList::Stage;
  change.index = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), event, SortedBefore) - list.begin());
  change.after = event;
  return change;
}

void TMapa::AddObject(const stage::MapObject& object) {
  Command c;
  c.name = "add object";
  // The new object goes at the end of the list.
  c.objects.push_back({stage_.objects.size(), std::nullopt, object});
  Do(std::move(c));
}

void TMapa::MoveObject(size_t index, const stage::MapObject& moved) {
  if (index >= stage_.objects.size()) return;
  Command c;
  c.name = "move object";
  c.objects.push_back({index, stage_.objects[index], moved});
  Do(std::move(c));
}

void TMapa::DeleteObject(size_t index) {
  if (index >= stage_.objects.size()) return;
  Command c;
  c.name = "delete object";
  c.objects.push_back({index, stage_.objects[index], std::nullopt});
  Do(std::move(c));
}

void TMapa::AddEnemies(const NewEnemies& enemies) {
  Command c;
  c.name = "add enemy";
  // New enemies get consecutive indices starting at the current end of the list.
  size_t at = stage_.enemyEvents.size();
  for (const stage::TEvento& e : enemies.enemies) {
    EventChange change;
    change.index = at++;
    change.after = e;
    c.events.push_back(change);
  }
  if (enemies.stop) c.events.push_back(StageEventInsert(*enemies.stop));
  bool boss = false;
  // The laser delays are gathered in a copy. A second boss of the same kind in this batch is not
  // counted as placed, since `placed` looks only at existing enemies, but by then its keys are
  // present in the copy and are not written again.
  platform::IniFile tuned = stage_.enemigosIni;
  for (const stage::TEvento& e : enemies.enemies) {
    if (e.ClaseLetter() != 'M') continue;
    boss = true;
    // The first boss of its kind and variant in the stage, its lasers not set by the stage:
    // they pause as long as the shipped bosses' at the stage's level (the shared kind's 500 ms
    // is far harsher). A kind already placed keeps what it plays with.
    const std::string section = stage::VariantSection('M', e.Numero, e.VarianteLetter());
    const bool placed = std::any_of(stage_.enemyEvents.begin(), stage_.enemyEvents.end(), [&](const stage::TEvento& o) {
      return o.ClaseLetter() == 'M' && o.Numero == e.Numero && o.VarianteLetter() == e.VarianteLetter();
    });
    if (placed) continue;
    for (const char* key : {"Laser1Delay", "Laser2Delay", "Laser3Delay"})
      if (!tuned.ValueExists(section, key))
        tuned.WriteInteger(section, key, BossDefaultsForLevel(stage_.config.Nivel).laserDelay);
  }
  // The ini change is added to the edit only when something was actually written.
  if (tuned.ToString() != stage_.enemigosIni.ToString()) {
    c.enemigosBefore = stage_.enemigosIni;
    c.enemigosAfter = std::move(tuned);
  }
  // Give passes "End of stage" to the last boss even when no boss had it before.
  Do(std::move(c), boss ? EndOfStage::Give : EndOfStage::Keep);
}

void TMapa::MoveEnemy(size_t index, const stage::TEvento& moved) {
  if (index >= stage_.enemyEvents.size()) return;
  Command c;
  c.name = "move enemy";
  EventChange change;
  change.index = index;
  change.before = stage_.enemyEvents[index];
  change.after = moved;
  c.events.push_back(change);
  Do(std::move(c), EndOfStage::Follow);
}

// A Grupo of 0 means no group, so only the chosen enemy goes. The matching stop events are found
// by DeleteSeveral.
void TMapa::DeleteEnemy(size_t index, bool wholeGroup) {
  const auto& enemies = stage_.enemyEvents;
  if (index >= enemies.size()) return;
  const int grupo = enemies[index].Grupo;
  std::vector<size_t> doomed;
  for (size_t i = 0; i < enemies.size(); ++i)
    if (i == index || (wholeGroup && grupo != 0 && enemies[i].Grupo == grupo)) doomed.push_back(i);
  DeleteSeveral({}, doomed, "delete enemy");
}

namespace {

// An enemy moved to x: created from 800 pixels before it, its repeats kept as long.
stage::TEvento MovedEnemy(stage::TEvento e, int x, int y) {
  // The repeat span keeps its length. If PosInicial goes from 500 to 700, a PosFinal of 900
  // becomes 1100. PosInicial is never below 1, and PosFinal never below PosInicial.
  const int oldInicial = e.PosInicial;
  e.X = x;
  e.Y = y;
  e.PosInicial = std::max(1, e.X - kCreationLead);
  e.PosFinal = std::max(e.PosInicial, e.PosFinal + e.PosInicial - oldInicial);
  return e;
}

// {5, 2, 5, 99} with size 10 gives {2, 5}: sorted, duplicates dropped, out-of-range indices
// dropped.
std::vector<size_t> SortedUnique(std::vector<size_t> v, size_t size) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  v.erase(std::remove_if(v.begin(), v.end(), [&](size_t i) { return i >= size; }), v.end());
  return v;
}

}  // namespace

void TMapa::MoveSeveral(const std::vector<size_t>& objects, const std::vector<size_t>& enemies, double dx, double dy,
                        const std::string& name) {
  Command c;
  c.name = name;
  for (size_t i : SortedUnique(objects, stage_.objects.size())) {
    stage::MapObject o = stage_.objects[i];
    o.X += dx;
    o.Y += dy;
    c.objects.push_back({i, stage_.objects[i], o});
  }
  for (size_t i : SortedUnique(enemies, stage_.enemyEvents.size())) {
    const stage::TEvento& e = stage_.enemyEvents[i];
    EventChange change;
    change.index = i;
    change.before = e;
    // Objects move by the exact doubles, while enemy coordinates are rounded with lround (half
    // away from zero): X 100 moved by 2.5 becomes 103.
    change.after = MovedEnemy(e, static_cast<int>(std::lround(e.X + dx)), static_cast<int>(std::lround(e.Y + dy)));
    c.events.push_back(change);
  }
  Do(std::move(c), EndOfStage::Follow);
}

void TMapa::DeleteSeveral(const std::vector<size_t>& objects, const std::vector<size_t>& enemies,
                          const std::string& name) {
  Command c;
  c.name = name;
  const std::vector<size_t> doomedObjects = SortedUnique(objects, stage_.objects.size());
  // Objects are removed from the highest index down, so each removal leaves the lower indices
  // still to be removed in place.
  for (auto i = doomedObjects.rbegin(); i != doomedObjects.rend(); ++i)
    c.objects.push_back({*i, stage_.objects[*i], std::nullopt});
  const std::vector<size_t> doomed = SortedUnique(enemies, stage_.enemyEvents.size());
  // `stops` mirrors the stage list as the earlier stop removals leave it, so each stop change's
  // index matches the list at the moment that change runs.
  std::vector<stage::TEvento> stops = stage_.stageEvents;
  for (auto d = doomed.rbegin(); d != doomed.rend(); ++d) {
    const stage::TEvento& enemy = stage_.enemyEvents[*d];
    for (size_t s = 0; s < stops.size(); ++s)
      if (stops[s].Tipo == 9 && stops[s].Valor == enemy.Valor) {
        EventChange stop;
        stop.list = EventList::Stage;
        stop.index = s;
        stop.before = stops[s];
        c.events.push_back(stop);
        stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(s));
        break;
      }
    EventChange change;
    change.index = *d;
    change.before = enemy;
    c.events.push_back(change);
  }
  Do(std::move(c), EndOfStage::Follow);
}

void TMapa::PasteSeveral(const std::vector<stage::MapObject>& objects, const std::vector<stage::TEvento>& enemies,
                         const std::vector<stage::TEvento>& stops, double dx, double dy) {
  Command c;
  c.name = "paste";
  size_t at = stage_.objects.size();
  for (stage::MapObject o : objects) {
    o.X += dx;
    o.Y += dy;
    c.objects.push_back({at++, std::nullopt, o});
  }
  // New Ids and groups continue after the largest in the stage. With LargestId 40, two pasted
  // enemies get Ids 41 and 42. Copied groups 3, 3, 7 with LargestGrupo 10 become 11, 11, 12.
  int nextId = LargestId() + 1, nextGroup = LargestGrupo() + 1;
  std::map<int, int> groups;  // old group -> new group
  at = stage_.enemyEvents.size();
  // A local copy of the stage events takes each inserted stop, so later insert indices count the
  // earlier ones. The stop changes run after all enemy changes.
  std::vector<stage::TEvento> stageEvents = stage_.stageEvents;
  std::vector<EventChange> stopChanges;
  for (const stage::TEvento& copied : enemies) {
    stage::TEvento e = MovedEnemy(copied, static_cast<int>(std::lround(copied.X + dx)),
                                  static_cast<int>(std::lround(copied.Y + dy)));
    e.Valor = nextId++;
    if (e.Grupo != 0) {
      auto [it, fresh] = groups.emplace(e.Grupo, nextGroup);
      if (fresh) ++nextGroup;
      e.Grupo = it->second;
    }
    EventChange change;
    change.index = at++;
    change.after = e;
    c.events.push_back(change);
    for (const stage::TEvento& stop : stops)
      if (stop.Tipo == 9 && stop.Valor == copied.Valor) {
        stage::TEvento moved = stop;
        moved.Valor = e.Valor;
        // The stop moves as far as the enemy's PosInicial moved. A stop at 600 for an enemy whose
        // PosInicial went from 700 to 1000 lands at 900.
        moved.PosInicial = std::max(1, stop.PosInicial + (e.PosInicial - copied.PosInicial));
        moved.PosFinal = moved.PosInicial;
        EventChange insert;
        insert.list = EventList::Stage;
        insert.index = static_cast<size_t>(
            std::upper_bound(stageEvents.begin(), stageEvents.end(), moved, SortedBefore) - stageEvents.begin());
        insert.after = moved;
        stageEvents.insert(stageEvents.begin() + static_cast<std::ptrdiff_t>(insert.index), moved);
        stopChanges.push_back(insert);
        break;
      }
  }
  c.events.insert(c.events.end(), stopChanges.begin(), stopChanges.end());
  Do(std::move(c), EndOfStage::Follow);
}

void TMapa::DeleteStageEvent(size_t index) {
  if (index >= stage_.stageEvents.size()) return;
  Command c;
  c.name = "delete event";
  EventChange change;
  change.list = EventList::Stage;
  change.index = index;
  change.before = stage_.stageEvents[index];
  c.events.push_back(change);
  Do(std::move(c));
}

void TMapa::SetInfo(const stage::StageInfo& info, const std::string& name) {
  // Only these fields are compared, so an info that differs only in its CRC makes no edit.
  if (info.Nombre == stage_.info.Nombre && info.FechaCreacion == stage_.info.FechaCreacion &&
      info.FechaActualizacion == stage_.info.FechaActualizacion && info.Preview == stage_.info.Preview &&
      info.AutorNombre == stage_.info.AutorNombre && info.AutorEmail == stage_.info.AutorEmail &&
      info.URL == stage_.info.URL && info.Observaciones == stage_.info.Observaciones &&
      info.XGrid == stage_.info.XGrid && info.YGrid == stage_.info.YGrid &&
      info.XGridDesp == stage_.info.XGridDesp && info.YGridDesp == stage_.info.YGridDesp)
    return;
  Command c;
  c.name = name;
  c.infoBefore = stage_.info;
  c.infoAfter = info;
  Do(std::move(c));
}

void TMapa::SetConfig(const stage::StageConfig& config, const std::string& name) {
  if (config == stage_.config) return;
  Command c;
  c.name = name;
  c.configBefore = stage_.config;
  c.configAfter = config;
  Do(std::move(c));
}

void TMapa::ReplaceObjects(const std::vector<std::pair<size_t, stage::MapObject>>& changed, const std::string& name) {
  Command c;
  c.name = name;
  // Out-of-range and unchanged entries are skipped. If none remain, the empty command makes no
  // history entry.
  for (const auto& [index, object] : changed)
    if (index < stage_.objects.size() && !(stage_.objects[index] == object))
      c.objects.push_back({index, stage_.objects[index], object});
  Do(std::move(c));
}

void TMapa::ReplaceEnemies(const std::vector<std::pair<size_t, stage::TEvento>>& changed, const std::string& name) {
  Command c;
  c.name = name;
  for (const auto& [index, enemy] : changed) {
    if (index >= stage_.enemyEvents.size() || stage_.enemyEvents[index] == enemy) continue;
    EventChange change;
    change.index = index;
    change.before = stage_.enemyEvents[index];
    change.after = enemy;
    c.events.push_back(change);
  }
  // A boss moved by its X field passes "End of stage" on like one moved on the map.
  const bool bossMoved = std::any_of(c.events.begin(), c.events.end(), [](const EventChange& e) {
    return e.after->ClaseLetter() == 'M' && e.after->X != e.before->X;
  });
  Do(std::move(c), bossMoved ? EndOfStage::Follow : EndOfStage::Keep);
}

void TMapa::AddStageEvent(stage::TEvento event) {
  int orden = 0;
  // Orden is one more than the largest Orden among the stage events, or 0 when there are none.
  // SortedBefore then puts the event after every event at the same PosInicial.
  for (const stage::TEvento& e : stage_.stageEvents) orden = std::max(orden, e.Orden + 1);
  event.Orden = orden;
  Command c;
  c.name = "add event";
  c.events.push_back(StageEventInsert(event));
  Do(std::move(c));
}

void TMapa::EditIni(IniId which, const std::function<void(platform::IniFile&)>& edit, const std::string& name) {
  // `edit` works on a copy. Comparing the text of the two files decides whether anything changed;
  // if not, no history entry is made.
  const platform::IniFile& now = which == IniId::Enemigos ? stage_.enemigosIni : stage_.graficosIni;
  platform::IniFile after = now;
  edit(after);
  if (after.ToString() == now.ToString()) return;
  Command c;
  c.name = name;
  (which == IniId::Enemigos ? c.enemigosBefore : c.graficosBefore) = now;
  (which == IniId::Enemigos ? c.enemigosAfter : c.graficosAfter) = std::move(after);
  Do(std::move(c));
}

bool TMapa::Save(stage::UserMessage* message, std::string* error) {
  // The save runs on a copy, so the Ids it renumbers in the files do not reach the document. Only
  // the digest, the CRC and the opened state are copied back.
  stage::EditorStage copy = stage_;
  if (!stage::SaveEditorStage(&copy, message, error)) return false;
  stage_.digest = copy.digest;
  stage_.info.CRC = copy.info.CRC;
  stage_.opened = copy.opened;
  // The serial at the top of the undo stack becomes the saved mark (0 when the stack is empty).
  savedMark_ = Mark();
  return true;
}

}  // namespace editor
