#include "stageformat/editor_stage.h"

#include <new>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/atomic_files.h"
#include "stageformat/digest.h"
#include "stageformat/graphics_ini.h"

namespace stage {
namespace {

EditorOpenResult Fail(std::string_view text) {
  EditorOpenResult r;
  r.error = EditorMessage(text);
  return r;
}

MapImages EditorImages(const StageLocation& where) {
  MapImages images;
  const platform::IniFile graficos(where.File(kGraficosIni));
  for (const std::string& name : platform::ListFiles(where.File("Graficos"), ".bmp"))
    images.Add(name, ReadGraphicSettings(graficos, name, IssueScope{}).Frames());
  return images;
}

}  // namespace

EditorOpenResult OpenEditorStage(const StageLocation& where, bool readMapAndEvents, int today, IssueLog* log) {
  const IssueScope scope{log, Rules::Editor, ""};
  try {
    auto doc = std::make_unique<EditorStage>();
    doc->where = where;
    doc->config = ReadConfigIni(platform::IniFile(where.File(kConfigIni)), scope.For(std::string(kConfigIni)));
    doc->info = ReadInfoIni(platform::IniFile(where.File(kInfoIni)), doc->config.VersionEditor, today,
                            scope.For(std::string(kInfoIni)));
    const int version = doc->config.VersionEditor;
    if (version < kOldestEditorVersion || version > kEditorVersion) {
      scope.For(std::string(kConfigIni))
          .Note(Outcome::StageRefused, 0,
                "[Configuracion] VersionEditor is " + std::to_string(version) + "; the editor opens " +
                    std::to_string(kOldestEditorVersion) + " to " + std::to_string(kEditorVersion));
      return Fail(version < kOldestEditorVersion ? editor_text::kTooOld : editor_text::kTooNew);
    }
    doc->digest = StageDigest(where.dir);
    doc->enemigosIni = platform::IniFile(where.File(kEnemigosIni));
    doc->graficosIni = platform::IniFile(where.File(kGraficosIni));
    if (readMapAndEvents) {
      const IssueScope mapScope = scope.For(std::string(kMapFile));
      std::string bytes;
      if (!platform::ReadFileBytes(where.File(kMapFile), bytes)) {
        mapScope.Note(Outcome::StageRefused, 0, "the file cannot be opened");
        return Fail(editor_text::kLoadError);
      }
      MapImages images = EditorImages(where);
      MapReadResult map = ParseMap(bytes, Rules::Editor, version, &images, mapScope);
      if (!map.ok) {
        EditorOpenResult r;
        r.error = map.error;
        return r;
      }
      doc->objects = std::move(map.objects);
      bytes.clear();
      if (platform::ReadFileBytes(where.File(kEventsFile), bytes)) {
        platform::IniFile shared(where.SharedEnemiesIni());
        EventLists events = ParseEvents(bytes, Rules::Editor, &shared, scope.For(std::string(kEventsFile)));
        doc->enemyEvents = std::move(events.enemyEvents);
        doc->stageEvents = std::move(events.stageEvents);
      }
    }
    EditorOpenResult r;
    r.stage = std::move(doc);
    return r;
  } catch (const std::exception& e) {
    scope.Note(Outcome::StageRefused, 0, std::string("the stage could not be opened: ") + e.what());
    return Fail(editor_text::kLoadError);
  }
}

bool SaveEditorStage(EditorStage* doc, UserMessage* message, std::string* error) {
  auto done = [&](bool ok) {
    *message = EditorMessage(ok ? editor_text::kSaved : editor_text::kSaveError);
    return ok;
  };
  try {
    const StageLocation& w = doc->where;
    auto bytesOf = [](const platform::IniFile& ini) { return platform::FromUtf8(ini.ToString(), "CP1252"); };
    RenumberIds(&doc->enemyEvents, &doc->stageEvents);
    platform::IniFile config(w.File(kConfigIni));
    WriteConfigIni(config, doc->config);
    std::vector<FileContent> files = {
        {w.File(kMapFile), FormatMap(doc->config.VersionEditor, doc->objects)},
        {w.File(kEventsFile), FormatEvents(doc->enemyEvents, doc->stageEvents)},
        {w.File(kConfigIni), bytesOf(config)},
        {w.File(kEnemigosIni), bytesOf(doc->enemigosIni)},
        {w.File(kGraficosIni), bytesOf(doc->graficosIni)},
    };
    const std::string digest =
        StageDigestOf(files[0].bytes, files[1].bytes, files[2].bytes, files[3].bytes, files[4].bytes);
    StageInfo info = doc->info;
    if (info.Nombre.empty()) info.Nombre = w.folder;
    info.CRC = digest;
    platform::IniFile infoIni(w.File(kInfoIni));
    WriteInfoIni(infoIni, info, w.folder);
    files.push_back({w.File(kInfoIni), bytesOf(infoIni)});
    if (!WriteFilesAtomically(files, error)) return done(false);
    doc->info = info;
    doc->digest = digest;
    return done(true);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return done(false);
  }
}

}  // namespace stage
