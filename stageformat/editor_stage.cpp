/*
 * Opens a stage folder into an EditorStage, formats it back into six files, and saves them in one
 * step. OpenEditorStage first recovers a cut-short save, then reads Config.ini and Info.ini,
 * checks the format, computes the digest and optionally parses the map and events.
 * RememberOpenedFiles records, in kSavedFiles order, each file's bytes and what a save would
 * produce. FormatFiles uses that record to keep unchanged files byte for byte. SaveEditorStage
 * writes the result and remembers again, and ChangedOnDisk compares the disk with the same record.
 */
#include "stageformat/editor_stage.h"

#include <algorithm>
#include <new>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/atomic_files.h"
#include "stageformat/digest.h"
#include "stageformat/graphics_ini.h"

namespace stage {
namespace {

// The error text and, after a blank line, what the log says refused the stage ("mapa.pmg line
// 5: image "roca.bmp" is not in Graficos\").
EditorOpenResult Fail(UserMessage message, const IssueLog& log) {
  // Only the first refusal is appended; a line of 0 leaves out the " line n" part.
  for (const Issue& issue : log.Items())
    if (issue.outcome == Outcome::StageRefused) {
      message.text += "\n\n" + issue.file + (issue.line > 0 ? " line " + std::to_string(issue.line) : "") + ": " +
                      issue.what;
      break;
    }
  EditorOpenResult r;
  r.error = std::move(message);
  return r;
}

// The files in the order of FormatEditorStage.
constexpr std::string_view kSavedFiles[6] = {kMapFile, kEventsFile, kConfigIni, kEnemigosIni, kGraficosIni, kInfoIni};

MapImages EditorImages(const StageLocation& where, const platform::IniFile& graficos) {
  MapImages images;
  // Every .bmp in the stage's Graficos folder is offered to the map with its frame counts from
  // Graficos.ini; the empty IssueScope keeps problems in these settings from being noted.
  for (const std::string& name : platform::ListFiles(where.File("Graficos"), ".bmp"))
    images.Add(name, ReadGraphicSettings(graficos, name, IssueScope{}).Frames());
  return images;
}

}  // namespace

EditorOpenResult OpenEditorStage(const StageLocation& where, bool readMapAndEvents, int today, IssueLog* log,
                                 const StageFiles* files) {
  IssueLog own;
  IssueLog& issues = log ? *log : own;
  const IssueScope scope{&issues, Rules::Editor, ""};
  auto fail = [&](std::string_view text) { return Fail(EditorMessage(text), issues); };
  // The files come from the folder, or all from `files` (an absent name is a missing file).
  const auto read = [&](std::string_view name, std::string& bytes) {
    if (!files) return platform::ReadFileBytes(where.File(name), bytes);
    const auto it = files->find(std::string(name));
    if (it == files->end()) return false;
    bytes = it->second;
    return true;
  };
  const auto ini = [&](std::string_view name) {
    platform::IniFile file(where.File(name));
    std::string bytes;
    // With `files`, the ini is loaded from the given Windows-1252 bytes converted to UTF-8; an
    // absent name loads as empty text instead of being read from the folder.
    if (files) file.LoadFromString(read(name, bytes) ? platform::ToUtf8(bytes, "CP1252") : std::string());
    return file;
  };
  try {
    std::string notice, why;
    // Recovery works only on the folder, so it is skipped when the files come from `files`. A
    // recovery error in `why` is shown even when nothing needed doing.
    switch (files ? Recovery::Nothing : RecoverInterruptedSave(where.dir, &why)) {
      case Recovery::Finished: notice = "The last save of this stage was cut short; it has been completed."; break;
      case Recovery::RolledBack:
        notice = "The last save of this stage was cut short; the stage is as it was before that save.";
        break;
      case Recovery::Nothing: break;
    }
    if (!why.empty()) notice += "\n" + why;
    auto doc = std::make_unique<EditorStage>();
    doc->where = where;
    doc->fresh = !readMapAndEvents;
    std::string configBytes;
    // Config.ini must be present; the other ini files are read through `ini` without this check.
    if (!read(kConfigIni, configBytes)) {
      scope.For(std::string(kConfigIni)).Note(Outcome::StageRefused, 0, "the file is missing");
      return fail(editor_text::kLoadError);
    }
    doc->config = ReadConfigIni(ini(kConfigIni), scope.For(std::string(kConfigIni)));
    doc->info = ReadInfoIni(ini(kInfoIni), doc->config.VersionEditor, today,
                            scope.For(std::string(kInfoIni)));
    const int version = doc->config.VersionEditor;
    // Only formats 3 to 12 open: format 2 gets the too-old text and format 13 the too-new one.
    if (version < kOldestEditorVersion || version > kEditorVersion) {
      scope.For(std::string(kConfigIni))
          .Note(Outcome::StageRefused, 0,
                "[Configuracion] VersionEditor is " + std::to_string(version) + "; the editor opens " +
                    std::to_string(kOldestEditorVersion) + " to " + std::to_string(kEditorVersion));
      return fail(version < kOldestEditorVersion ? editor_text::kTooOld : editor_text::kTooNew);
    }
    if (files) {
      std::string five[5];
      // An absent name leaves its string empty, so the digest treats it as an empty file, just as
      // StageDigest does for a missing file.
      for (size_t i = 0; i < 5; ++i) read(kSavedFiles[i], five[i]);
      doc->digest = StageDigestOf(five[0], five[1], five[2], five[3], five[4]);
    } else {
      doc->digest = StageDigest(where.dir);
    }
    doc->enemigosIni = ini(kEnemigosIni);
    doc->graficosIni = ini(kGraficosIni);
    if (readMapAndEvents) {
      const IssueScope mapScope = scope.For(std::string(kMapFile));
      std::string bytes;
      if (!read(kMapFile, bytes)) {
        mapScope.Note(Outcome::StageRefused, 0, "the file cannot be opened");
        return fail(editor_text::kLoadError);
      }
      MapImages images = EditorImages(where, doc->graficosIni);
      MapReadResult map = ParseMap(bytes, Rules::Editor, version, &images, mapScope);
      if (!map.ok) return Fail(map.error, issues);
      doc->objects = std::move(map.objects);
      bytes.clear();
      if (read(kEventsFile, bytes)) {
        platform::IniFile shared(where.SharedEnemiesIni());
        EventLists events = ParseEvents(bytes, Rules::Editor, &shared, scope.For(std::string(kEventsFile)));
        doc->enemyEvents = std::move(events.enemyEvents);
        doc->stageEvents = std::move(events.stageEvents);
        doc->keptEventLines = std::move(events.malformed);
      }
      // The kept lines are listed in the notice, at most ten of them: with 13 kept lines, ten are
      // shown and "... and 3 more" follows.
      if (!doc->keptEventLines.empty()) {
        std::string lines;
        constexpr size_t kShown = 10;
        for (size_t i = 0; i < doc->keptEventLines.size() && i < kShown; ++i)
          lines += "\n  line " + std::to_string(doc->keptEventLines[i].line) + ": " + doc->keptEventLines[i].text;
        if (doc->keptEventLines.size() > kShown)
          lines += "\n  ... and " + std::to_string(doc->keptEventLines.size() - kShown) + " more";
        const bool none = doc->enemyEvents.empty() && doc->stageEvents.empty();
        if (!notice.empty()) notice += "\n\n";
        notice += std::string(kEventsFile) + ": " + std::to_string(doc->keptEventLines.size()) +
                  (doc->keptEventLines.size() == 1 ? " line was" : " lines were") +
                  " not understood" + (none ? " (no event could be read)" : "") +
                  ". They are kept as they are and saved again at the end of the file:" + lines;
      }
    }
    EditorOpenResult r;
    r.stage = std::move(doc);
    r.notice = std::move(notice);
    return r;
  } catch (const std::exception& e) {
    // Any std::exception thrown while opening, such as a failed allocation, is logged as a refusal
    // and shown as the general load error.
    scope.Note(Outcome::StageRefused, 0, std::string("the stage could not be opened: ") + e.what());
    return fail(editor_text::kLoadError);
  }
}

namespace {
// The six files; with `wholeWhenOld`, a stage of an older format that changed is written whole.
std::vector<FileContent> FormatFiles(const EditorStage& doc, std::string* digest, bool wholeWhenOld);
}  // namespace

// Clearing `opened` and `remembered` first makes the first FormatFiles produce every file fully
// formatted, so `formatted` holds what the current document formats to.
void RememberOpenedFiles(EditorStage* doc) {
  for (EditorStage::OpenedFile& f : doc->opened) f = {};
  doc->remembered = false;
  std::string digest;
  // wholeWhenOld is false in both passes, so a stage of an older format is never remembered as
  // rewritten whole.
  const std::vector<FileContent> formatted = FormatFiles(*doc, &digest, false);
  for (size_t i = 0; i < formatted.size(); ++i) {
    EditorStage::OpenedFile& f = doc->opened[i];
    f.present = platform::ReadFileBytes(doc->where.File(kSavedFiles[i]), f.bytes);
    f.formatted = formatted[i].bytes;
  }
  doc->remembered = true;
  // Info.ini holds the digest of the other five as they will be written (their own bytes).
  doc->opened[5].formatted = FormatFiles(*doc, &digest, false)[5].bytes;
}

// This is the save path: unlike RememberOpenedFiles, it rewrites a changed older-format stage
// whole.
std::vector<FileContent> FormatEditorStage(const EditorStage& doc, std::string* digest) {
  return FormatFiles(doc, digest, true);
}

namespace {

// The digest that the bytes of an Info.ini hold.
std::string StoredCrc(const std::string& bytes) {
  platform::IniFile info;
  info.LoadFromString(platform::ToUtf8(bytes, "CP1252"));
  return info.ReadString("Configuracion", "CRC", "");
}

std::vector<FileContent> FormatFiles(const EditorStage& doc, std::string* digest, bool wholeWhenOld) {
  const StageLocation& w = doc.where;
  auto bytesOf = [](const platform::IniFile& ini) { return platform::FromUtf8(ini.ToString(), "CP1252"); };
  // The events are renumbered in copies, so formatting leaves `doc` untouched.
  std::vector<TEvento> enemies = doc.enemyEvents, stageEvents = doc.stageEvents;
  RenumberIds(&enemies, &stageEvents);
  platform::IniFile config(w.File(kConfigIni));
  WriteConfigIni(config, doc.config);
  std::vector<FileContent> files = {
      {w.File(kMapFile), FormatMap(doc.config.VersionEditor, doc.objects)},
      {w.File(kEventsFile), FormatEvents(enemies, stageEvents, doc.keptEventLines)},
      {w.File(kConfigIni), bytesOf(config)},
      {w.File(kEnemigosIni), bytesOf(doc.enemigosIni)},
      {w.File(kGraficosIni), bytesOf(doc.graficosIni)},
  };
  // Files whose contents did not change keep their bytes; an old format is written whole once
  // anything changed (its dates and version go together).
  auto unchanged = [&](size_t i, const std::string& bytes) {
    // A file counts as unchanged when the document formats to exactly what it formatted to at
    // opening, even if those bytes differ from the file's own; a reformatting of untouched content
    // is then never written.
    return doc.remembered && doc.opened[i].formatted == bytes;
  };
  auto keepOwnBytes = [&](FileContent& file, size_t i) {
    if (!unchanged(i, file.bytes)) return;
    if (doc.opened[i].present) {
      // The file keeps its bytes from the disk. Indices 3 and 4 in the branch below are
      // Enemigos.ini and Graficos.ini; a just-created stage (`fresh`) still writes them.
      file.bytes = doc.opened[i].bytes;
    } else if (!doc.fresh && (i == 3 || i == 4)) {
      // An optional ini file still absent reads as empty, for the digest too: it stays absent.
      file.path.clear();
      file.bytes.clear();
    }
  };
  // The digest is taken after the first five have kept their own bytes, so it matches what will be
  // on the disk. A skipped file's empty bytes match StageDigest's text for a missing file.
  auto infoFile = [&] {
    *digest = StageDigestOf(files[0].bytes, files[1].bytes, files[2].bytes, files[3].bytes, files[4].bytes);
    StageInfo info = doc.info;
    if (info.Nombre.empty()) info.Nombre = w.folder;
    info.CRC = *digest;
    platform::IniFile infoIni(w.File(kInfoIni));
    WriteInfoIni(infoIni, info, w.folder);
    return FileContent{w.File(kInfoIni), bytesOf(infoIni)};
  };
  // The five fully formatted files, taken before any keep their own bytes, for the whole rewrite
  // below.
  const std::vector<FileContent> fresh = files;
  for (size_t i = 0; i < files.size(); ++i) keepOwnBytes(files[i], i);
  files.push_back(infoFile());
  // Info.ini keeps its bytes only while they hold the digest (a stage just created has none).
  if (!doc.opened[5].present || StoredCrc(doc.opened[5].bytes) == *digest) keepOwnBytes(files[5], 5);
  // Example: a format-11 stage saved with nothing edited keeps all its bytes. Once one event
  // moves, all six files are formatted anew and the digest is taken from them.
  if (wholeWhenOld && doc.config.VersionEditor < kEditorVersion) {
    bool changed = !doc.remembered;
    // A file skipped by its empty path counts as changed only if it existed when opened; without
    // `remembered`, everything counts as changed.
    for (size_t i = 0; i < files.size(); ++i)
      changed = changed || files[i].bytes != doc.opened[i].bytes || files[i].path.empty() != !doc.opened[i].present;
    if (changed) {
      files = fresh;
      files.push_back(infoFile());
    }
  }
  return files;
}

}  // namespace

bool SaveEditorStage(EditorStage* doc, UserMessage* message, std::string* error, const SaveStepHook& onStep) {
  auto done = [&](bool ok) {
    *message = EditorMessage(ok ? editor_text::kSaved : editor_text::kSaveError);
    return ok;
  };
  try {
    std::string digest;
    std::vector<FileContent> files = FormatEditorStage(*doc, &digest);
    files.erase(std::remove_if(files.begin(), files.end(), [](const FileContent& f) { return f.path.empty(); }),
                files.end());
    // On failure `doc` is left as it was, so the save can be retried.
    if (!WriteFilesAtomically(files, error, onStep)) return done(false);
    // After success the document takes the same Ids, name and digest that the written files hold.
    // RememberOpenedFiles then reads the new bytes back, so the next save and ChangedOnDisk
    // compare against them.
    RenumberIds(&doc->enemyEvents, &doc->stageEvents);
    if (doc->info.Nombre.empty()) doc->info.Nombre = doc->where.folder;
    doc->info.CRC = digest;
    doc->digest = digest;
    RememberOpenedFiles(doc);
    return done(true);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return done(false);
  }
}

std::vector<std::string> ChangedOnDisk(const EditorStage& doc) {
  std::vector<std::string> changed;
  if (!doc.remembered) return changed;
  for (size_t i = 0; i < doc.opened.size(); ++i) {
    std::string bytes;
    const bool present = platform::ReadFileBytes(doc.where.File(kSavedFiles[i]), bytes);
    // A file that appeared or vanished also counts, for example an Enemigos.ini created by another
    // program after opening.
    if (present != doc.opened[i].present || (present && bytes != doc.opened[i].bytes))
      changed.emplace_back(kSavedFiles[i]);
  }
  return changed;
}

StageFiles FormatStageFiles(const EditorStage& doc) {
  std::string digest;
  EditorStage whole = doc;
  whole.remembered = false;  // every file as a save writes it anew
  const std::vector<FileContent> files = FormatEditorStage(whole, &digest);
  StageFiles named;
  for (size_t i = 0; i < files.size() && i < 6; ++i) named[std::string(kSavedFiles[i])] = files[i].bytes;
  return named;
}

std::vector<std::string> CharactersOutsideCodePage(std::string_view text) {
  std::vector<std::string> outside;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The sequence length comes from the lead byte; a stray continuation byte is taken alone and
    // checked like any other non-ASCII byte.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string c(text.substr(i, length));
    i += length;
    if (length == 1 && lead < 0x80) continue;
    // A character the code page holds survives conversion to Windows-1252 and back unchanged: "é"
    // and "€" do, "ő" does not.
    const std::string back = platform::ToUtf8(platform::FromUtf8(c, "CP1252"), "CP1252");
    if (back != c && std::find(outside.begin(), outside.end(), c) == outside.end()) outside.push_back(c);
  }
  return outside;
}

}  // namespace stage
