/*
 * Loads one stage for the game into a LoadedStage, or returns a refusal that carries a message
 * key. LoadStage validates the identifier and hands off to LoadStageAt. LoadStageAt checks the
 * required files, reads Config.ini and Info.ini, and checks the editor version and the digest. It
 * then fills enemies, music, images, lasers, map and events in that order, noting each problem in
 * the IssueLog. ReadStageMap and ReadStageEvents can also be called on their own to read those
 * files again.
 */
#include "stageformat/stage_load.h"

#include <new>

#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/digest.h"

namespace stage {
namespace {

// Builds a Refused result that holds only a message: stage stays null and warnings stay empty.
StageLoadResult Refuse(std::string_view key) {
  StageLoadResult r;
  r.status = LoadStatus::Refused;
  r.error = GameMessage(key);
  return r;
}

// Reads an ini file of the stage; false when it exists but cannot be read.
bool ReadIni(const std::string& path, platform::IniFile* ini) {
  *ini = platform::IniFile(path);
  // A missing file counts as success and leaves the IniFile unloaded, so every read returns its
  // default. Only a present file that fails to load returns false.
  return !platform::FileExists(path) || ini->Load();
}

// Must run before the map is parsed: mapImages is what FindLasersAndLayers and ParseMap check
// picture names and frame counts against.
void ListImages(LoadedStage* s, const IssueScope& scope) {
  std::string dir = s->where.File("Graficos");
  const platform::IniFile graficos(s->where.File(kGraficosIni));
  IssueScope gscope = scope.For(std::string(kGraficosIni));
  for (const std::string& name : platform::ListFiles(dir, ".bmp")) {
    StageImage img{name, dir + "/" + name, ReadGraphicSettings(graficos, name, gscope)};
    s->mapImages.Add(name, img.settings.Frames());
    s->images.push_back(std::move(img));
  }
}

void ListMusic(LoadedStage* s, const IssueScope& scope) {
  // Five slots. The config index is 0-based and the slot and sound name are 1-based, so index 2
  // becomes slot 3, "Mapa3". A missing file leaves a gap rather than shifting later slots.
  for (int i = 0; i < 5; ++i) {
    const std::string name = platform::Trim(s->config.Musica[i]);
    if (name.empty()) continue;
    std::string path = ReplacementFile(s->where, "Musicas", name);
    if (path.empty()) {
      scope.Note(Outcome::Ignored, 0,
                 "[Datos] Musica" + std::to_string(i + 1) + "=" + name + ": no such file in Musicas\\; not registered");
      continue;
    }
    s->music.push_back(StageMusic{i + 1, "Mapa" + std::to_string(i + 1), path});
  }
}

void FindLasersAndLayers(LoadedStage* s, const IssueScope& scope) {
  // A laser with no Grafico, or one whose file is missing, keeps an empty entry.
  for (int i = 0; i < 3; ++i) {
    const std::string& g = s->config.Laser[i].Grafico;
    if (g.empty()) continue;
    s->laserFiles[i] = ReplacementFile(s->where, "Lasers", g);
    if (s->laserFiles[i].empty())
      scope.Note(Outcome::Ignored, 0,
                 "[Laser" + std::to_string(i + 1) + "] Grafico=" + g + ": no such file in Lasers\\; the shipped laser is used");
  }
  for (int i = 0; i < 4; ++i) {
    const std::string& g = s->config.Fondo[i].Grafico;
    // A FramesOf result of 0 means Graficos has no picture of that name.
    if (!g.empty() && s->mapImages.FramesOf(g) == 0)
      scope.Note(Outcome::Ignored, 0,
                 "[Fondo" + std::to_string(i + 1) + "] Grafico=" + g + ": no such image in Graficos\\; the layer stays empty");
  }
}

}  // namespace

std::string ReplacementFile(const StageLocation& where, std::string_view subfolder, std::string_view name) {
  if (platform::Trim(name).empty()) return {};
  std::string path = ResolveInside(where.File(subfolder), name);
  return !path.empty() && platform::FileExists(path) ? path : std::string();
}

StageLoadResult LoadStage(const std::string& programDir, std::string_view folder, int today, IssueLog* log) {
  std::optional<StageLocation> where = LocateStage(programDir, folder);
  if (!where) {
    // An invalid identifier returns the default result (NotPresent, no message) after logging it
    // under the given name.
    IssueScope{log, Rules::Game, std::string(folder)}.Note(Outcome::StageRefused, 0, "not a stage identifier");
    return StageLoadResult{};
  }
  return LoadStageAt(*where, today, log);
}

StageLoadResult LoadStageAt(const StageLocation& where, int today, IssueLog* log) {
  // The empty file name marks notes about the folder as a whole.
  const IssueScope folderScope{log, Rules::Game, ""};
  if (!PresentForGame(where)) {
    std::string missing;
    // Names each missing required file, joined with commas, e.g. "mapa.pmg, eventos.pme missing".
    for (std::string_view file : {kInfoIni, kMapFile, kEventsFile})
      if (!platform::FileExists(where.File(file))) missing += (missing.empty() ? "" : ", ") + std::string(file);
    folderScope.Note(Outcome::StageRefused, 0, missing + " missing: the stage is not listed");
    return StageLoadResult{};
  }
  try {
    // Built on the heap and moved into the result only on success, so no refusal path below
    // returns a stage.
    auto s = std::make_unique<LoadedStage>();
    s->where = where;
    StageLoadResult result;

    // Settings, version, digest: any failure here is m16.
    const IssueScope configScope = folderScope.For(std::string(kConfigIni));
    const IssueScope infoScope = folderScope.For(std::string(kInfoIni));
    platform::IniFile config, info;
    // Both files are read before any setting is used. A missing one only warns; an unreadable one
    // refuses with m16 at once.
    for (std::string_view file : {kConfigIni, kInfoIni}) {
      const IssueScope scope = folderScope.For(std::string(file));
      if (!platform::FileExists(where.File(file))) scope.Note(Outcome::Warning, 0, "the file is missing: every setting takes its default");
      if (ReadIni(where.File(file), file == kConfigIni ? &config : &info)) continue;
      scope.Note(Outcome::StageRefused, 0, "the file cannot be read");
      return Refuse("m16");
    }
    s->config = ReadConfigIni(config, configScope);
    // ReadInfoIni takes the editor version from Config.ini, so Config.ini has to be read first.
    s->info = ReadInfoIni(info, s->config.VersionEditor, today, infoScope);
    // Only an exact version match loads. An older stage refuses with m13 and carries Info.ini's
    // URL; a newer one refuses with m14 and no address.
    if (s->config.VersionEditor != kEditorVersion) {
      bool older = s->config.VersionEditor < kEditorVersion;
      configScope.Note(Outcome::StageRefused, 0,
                       "[Configuracion] VersionEditor is " + std::to_string(s->config.VersionEditor) + "; the game reads " +
                           std::to_string(kEditorVersion) + " only");
      StageLoadResult refused = Refuse(older ? "m13" : "m14");
      if (older) refused.downloadUrl = s->info.URL;
      return refused;
    }
    s->digest = StageDigest(where.dir);
    // A mismatch only adds the m15 warning; loading goes on, and the warning is kept even if the
    // map refuses the stage later.
    if (s->digest != s->info.CRC) {
      infoScope.Note(Outcome::Warning, 0, "[Configuracion] CRC does not match the stage digest " + s->digest +
                                              ": the game warns that the stage was tampered with; when the "
                                              "changes are yours, run: skarnid-stage fix-crc " + where.dir);
      result.warnings.push_back(GameMessage("m15"));
    }

    platform::IniFile stageEnemies(where.File(kEnemigosIni));
    platform::IniFile sharedEnemies(where.SharedEnemiesIni());
    s->enemies = ReadEnemyTables(stageEnemies, sharedEnemies, folderScope.For(std::string(kEnemigosIni)),
                                 folderScope.For("Enemigos\\Enemigos.ini (shared)"));
    ListMusic(s.get(), configScope);
    ListImages(s.get(), folderScope);
    FindLasersAndLayers(s.get(), configScope);

    MapReadResult map = ReadStageMap(*s, log);
    if (!map.ok) {
      StageLoadResult refused;
      refused.status = LoadStatus::Refused;
      refused.error = map.error;
      refused.warnings = std::move(result.warnings);   // the tampering warning comes first
      if (map.error.key == "m13") refused.downloadUrl = s->info.URL;
      return refused;
    }
    s->mapVersion = map.version;
    s->objects = std::move(map.objects);

    EventsReadResult events = ReadStageEvents(where, log);
    s->events = std::move(events.lists);
    s->eventsError = events.error;

    result.status = LoadStatus::Loaded;
    result.stage = std::move(s);
    return result;
  } catch (const std::exception& e) {
    folderScope.Note(Outcome::StageRefused, 0, std::string("the stage could not be loaded: ") + e.what());
    return Refuse("m16");
  }
}

MapReadResult ReadStageMap(const LoadedStage& s, IssueLog* log) {
  const IssueScope scope{log, Rules::Game, std::string(kMapFile)};
  std::string bytes;
  if (!platform::ReadFileBytes(s.where.File(kMapFile), bytes)) {
    scope.Note(Outcome::StageRefused, 0, "the file cannot be opened");
    MapReadResult r;
    r.error = GameMessage("m21");
    return r;
  }
  // Passes the images listed at load, so a reread checks the map against the same pictures.
  return ParseMap(bytes, Rules::Game, s.config.VersionEditor, &s.mapImages, scope);
}

EventsReadResult ReadStageEvents(const StageLocation& where, IssueLog* log) {
  const IssueScope scope{log, Rules::Game, std::string(kEventsFile)};
  EventsReadResult r;
  std::string bytes;
  if (!platform::ReadFileBytes(where.File(kEventsFile), bytes)) {
    scope.Note(Outcome::Warning, 0, "the file cannot be read: the stage plays without events");
    r.error = GameMessage("m10");
    return r;
  }
  r.lists = ParseEvents(bytes, Rules::Game, nullptr, scope);
  return r;
}

}  // namespace stage
