/*
 * Checks a stage the way both the game and the editor would read it, and renders stages and
 * refusals as JSON. CheckStage runs LoadStageAt and OpenEditorStage against one IssueLog. When the
 * game loads the stage, it adds event, map, preview and picture checks; header checks run in every
 * case. It then merges identical notes, sorts them by file and line, and FormatCheck turns them
 * into text. The private Json writer places commas with a single first_ flag, so every Open needs
 * its Close and each Key must be followed by exactly one value.
 */
#include "stageformat/stage_report.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/editor_stage.h"
#include "stageformat/messages.h"
#include "stageformat/record_line.h"

namespace stage {
namespace {

// A small JSON writer: objects and arrays with commas placed for the caller.
class Json {
public:
  // Writes a comma first if a sibling came before, then sets first_ so the container's first
  // member gets none.
  Json& Open(char bracket) {
    Comma();
    out_ += bracket;
    first_ = true;
    return *this;
  }
  // Clearing first_ makes the next sibling after this container get a leading comma.
  Json& Close(char bracket) {
    out_ += bracket;
    first_ = false;
    return *this;
  }
  Json& Key(std::string_view key) {
    Comma();
    String(key);
    out_ += ':';
    first_ = true;  // the value follows without a comma
    return *this;
  }
  Json& Str(std::string_view s) {
    Comma();
    String(s);
    return *this;
  }
  Json& Num(long long v) {
    Comma();
    out_ += std::to_string(v);
    return *this;
  }
  Json& Real(double v) {
    Comma();
    out_ += platform::FormatFloat(v);
    return *this;
  }
  Json& Bool(bool v) {
    Comma();
    out_ += v ? "true" : "false";
    return *this;
  }
  template <typename T>
  Json& Field(std::string_view key, const T& value) {
    Key(key);
    if constexpr (std::is_same_v<T, bool>) return Bool(value);
    else if constexpr (std::is_arithmetic_v<T>) return Num(value);
    else return Str(value);
  }
  // Appends a newline to the returned copy; the buffer itself is unchanged.
  std::string Text() const { return out_ + "\n"; }

private:
  void Comma() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  void String(std::string_view s) {
    out_ += '"';
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out_ += buf;
      } else {
        out_ += static_cast<char>(c);
      }
    }
    out_ += '"';
  }
  std::string out_;
  bool first_ = true;
};

void EventJson(Json& j, const TEvento& e) {
  j.Open('{')
      .Field("PosInicial", e.PosInicial)
      .Field("Tipo", e.Tipo)
      .Field("X", e.X)
      .Field("Y", e.Y)
      .Field("Numero", e.Numero)
      .Field("Velocidad", e.Velocidad)
      .Field("ProbDisparo", e.ProbDisparo)
      .Field("Capsula", e.Capsula)
      .Field("FinFase", e.FinFase)
      .Field("Valor", e.Valor)
      .Field("Grupo", e.Grupo)
      .Field("PosFinal", e.PosFinal)
      .Field("Intervalo", e.Intervalo)
      .Field("VarX", e.VarX)
      .Field("VarY", e.VarY)
      .Field("Variante", e.Variante)
      .Field("Clase", e.Clase)
      .Field("Z", e.Z)
      .Field("Orden", e.Orden)
      .Field("Param1", e.Param1)
      .Field("Param2", e.Param2);
  // Besides the raw values, an enemy event gets its picture section name and any other event its
  // readable event name.
  if (e.IsEnemy()) j.Field("picture", VariantSection(e.ClaseLetter(), e.Numero, e.VarianteLetter()));
  else j.Field("name", StageEventName(e.Tipo));
  j.Close('}');
}

void SettingsJson(Json& j, const StageConfig& c, const StageInfo& i) {
  j.Key("settings").Open('{');
  j.Field("Version", c.Version).Field("Nivel", c.Nivel).Field("PrecisionDisparo", c.PrecisionDisparo);
  j.Field("VelocidadDisparo", c.VelocidadDisparo).Field("Tiempo", c.Tiempo);
  j.Key("Musica").Open('[');
  for (const std::string& m : c.Musica) j.Str(m);
  j.Close(']');
  j.Field("Estrellas", c.Estrellas).Field("Nuves", c.Nuves);
  j.Key("Laser").Open('[');
  for (const LaserConfig& l : c.Laser)
    j.Open('{')
        .Field("Grafico", l.Grafico)
        .Field("FramesH", l.FramesH)
        .Field("FramesV", l.FramesV)
        .Field("AnimSpeed", l.AnimSpeed)
        .Close('}');
  j.Close(']');
  j.Key("Fondo").Open('[');
  for (const BackgroundConfig& f : c.Fondo)
    j.Open('{')
        .Field("Grafico", f.Grafico)
        .Field("FramesH", f.FramesH)
        .Field("FramesV", f.FramesV)
        .Field("AnimSpeed", f.AnimSpeed)
        .Field("Trasparente", f.Trasparente)
        .Field("Speed", f.Speed)
        .Field("Alpha", f.Alpha)
        .Field("TipoDraw", f.TipoDraw)
        .Close('}');
  j.Close(']');
  j.Field("VersionEditor", c.VersionEditor).Field("MaxAncho", c.MaxAncho).Field("MaxAlto", c.MaxAlto);
  // Info.ini values share the settings object with Config.ini values; Autor and email come from
  // AutorNombre and AutorEmail.
  j.Field("Nombre", i.Nombre).Field("Autor", i.AutorNombre).Field("email", i.AutorEmail);
  j.Field("FechaCreacion", i.FechaCreacion).Field("FechaActualizacion", i.FechaActualizacion);
  j.Field("Preview", i.Preview).Field("URL", i.URL).Field("Observaciones", i.Observaciones);
  j.Close('}');
}

// Problems of the events' meaning in the game: kinds it does not know, stops that name no
// enemy, types it never acts on. Each line is read on its own to keep its line number.
void CheckEventMeaning(const LoadedStage& s, const IssueScope& scope) {
  // Collects the Valor of every enemy event, against which type 9 stop events are checked below.
  std::set<int> ids;
  for (const TEvento& e : s.events.enemyEvents) ids.insert(e.Valor);
  std::string bytes;
  // An unreadable events file yields no meaning checks; the load already noted it.
  if (!platform::ReadFileBytes(s.where.File(kEventsFile), bytes)) return;
  std::vector<std::string> lines = SplitFileLines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    // Each line is parsed alone with a silent scope, so parse notes are not repeated and each
    // finding keeps its own line number.
    EventLists one = ParseEvents(lines[i], Rules::Game, nullptr, IssueScope{});
    for (const TEvento& e : one.enemyEvents) {
      if (!KnownKind(e.ClaseLetter(), e.Numero, e.VarianteLetter())) {
        scope.Note(Outcome::Ignored, lineNo,
                   "class \"" + e.Clase + "\", kind " + std::to_string(e.Numero) + ", variant \"" + e.Variante +
                       "\" is no enemy kind: nothing is created");
        continue;
      }
      const TInfoEnemy* rec = s.enemies->Find(e.ClaseLetter(), e.Numero, e.VarianteLetter());
      if (!rec->Grafico.empty() && ReplacementFile(s.where, "Enemigos", rec->Grafico).empty())
        scope.Note(Outcome::Ignored, lineNo,
                   VariantSection(e.ClaseLetter(), e.Numero, e.VarianteLetter()) + " Grafico=" + rec->Grafico +
                       ": no such file in Enemigos\\; the shipped picture is used");
    }
    for (const TEvento& e : one.stageEvents) {
      // Types outside 1..20 are reported as never acted on. Type 9 must name a Valor some enemy
      // event has; a type 9 with Valor 7 and no enemy with Valor 7 is reported.
      if (e.Tipo < 1 || e.Tipo > 20)
        scope.Note(Outcome::Ignored, lineNo, "event type " + std::to_string(e.Tipo) + " is never acted on");
      else if (e.Tipo == 9 && !ids.count(e.Valor))
        scope.Note(Outcome::Ignored, lineNo, "\"Stop scroll until kill enemy Id\" names Id " + std::to_string(e.Valor) +
                                                 ", which no enemy has: the scroll never stops");
    }
  }
}

void CheckMapMeaning(const LoadedStage& s, const IssueScope& scope) {
  for (size_t i = 0; i < s.objects.size(); ++i) {
    const MapObject& o = s.objects[i];
    if (o.Columnas <= 0 || o.Filas <= 0)
      scope.Note(Outcome::Warning, static_cast<int>(i + 3),
                 "Columnas or Filas is 0 or less: the object shows nothing");
  }
}

void CheckPreview(const LoadedStage& s, const IssueScope& scope) {
  const std::string& p = s.info.Preview;
  if (platform::Trim(p).empty()) return;
  // Applies the same ResolveInside and existence test the listing uses, so this note matches when
  // the listing falls back to the default picture.
  std::string path = ResolveInside(s.where.dir, p);
  if (path.empty() || !platform::FileExists(path))
    scope.Note(Outcome::Ignored, 0, "[Datos] Preview=" + p + ": no such file in the stage folder; the default preview is shown");
}

// A line that opens a section without closing it ("[Datos") is no header: the section is not
// found, and the keys below it are read as part of the section above.
void CheckSectionHeaders(const StageLocation& where, IssueLog* log) {
  // Only these four ini files are scanned; one that cannot be read is skipped.
  for (std::string_view file : {kConfigIni, kInfoIni, kEnemigosIni, kGraficosIni}) {
    std::string bytes;
    if (!platform::ReadFileBytes(where.File(file), bytes)) continue;
    const std::vector<std::string> lines = platform::Split(bytes, '\n');
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string header = platform::Trim(lines[i]);
      // A candidate starts with '[' and has no ']' anywhere on the line; proper headers and other
      // lines are passed over.
      if (header.empty() || header[0] != '[' || header.find(']') != std::string::npos) continue;
      std::string keys;
      // Collects key names up to the next proper header, skipping blank lines, ';' comments and
      // lines without '='. Example: "[Datos" followed by "Nombre=X" and "Preview=p.bmp" lists
      // "Nombre, Preview".
      for (size_t k = i + 1; k < lines.size(); ++k) {
        const std::string line = platform::Trim(lines[k]);
        if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos) break;
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        keys += (keys.empty() ? "" : ", ") + platform::Trim(std::string_view(line).substr(0, eq));
      }
      // The reported line is 1-based, and the note suggests the header with ']' appended.
      IssueScope{log, Rules::Game, std::string(file)}.Note(
          Outcome::Ignored, static_cast<int>(i + 1),
          "\"" + header + "\" is not a section header (no closing ]); " +
              (keys.empty() ? std::string("the section is not found") : "these keys go unread in it: " + keys) +
              "; write \"" + header + "]\"");
    }
  }
}

// One picture the stage names: read as the game reads it, then its frames looked at. `cannot`
// is what the game does when it cannot decode it; false when it could not.
bool CheckPicture(const PictureReader& read, const std::string& path, const std::string& file, int framesH,
                  int framesV, bool transparent, Outcome cannot, const std::string& consequence, IssueLog* log) {
  const IssueScope scope{log, Rules::Game, file};
  std::string error;
  // On failure the reader returns no picture and puts the reason in error.
  const std::optional<PixelPicture> picture = read(path, &error);
  if (!picture) {
    scope.Note(cannot, 0, "the picture cannot be decoded (" + error + "): " + consequence);
    return false;
  }
  // A decoded picture is checked against its frame grid and transparency; the findings are
  // warnings only.
  for (const std::string& warning : PictureWarnings(*picture, framesH, framesV, transparent))
    scope.Note(Outcome::Warning, 0, warning);
  return true;
}

// Every picture the stage names: its map pictures (one the game cannot decode refuses the stage),
// the enemy, part and core replacements, the lasers and the preview (one that cannot be decoded
// is not used). False when the game refuses the stage for a picture.
bool CheckPictures(const LoadedStage& s, const PictureReader& read, IssueLog* log) {
  bool all = true;
  // Each map picture is checked even after one fails, so all failures are reported, and all stays
  // false once any fails.
  for (const StageImage& image : s.images)
    all &= CheckPicture(read, image.path, "Graficos\\" + image.name, image.settings.FramesH, image.settings.FramesV,
                        image.settings.Transparent, Outcome::StageRefused, "the game refuses the stage", log);
  // seen holds resolved paths, so a replacement shared by several enemies, parts or cores is
  // checked only once.
  std::set<std::string> seen;
  const auto replacement = [&](const std::string& file, int framesH, int framesV) {
    const std::string path = ReplacementFile(s.where, "Enemigos", file);
    // A blank, escaping or missing name gives an empty path and is skipped.
    if (path.empty() || !seen.insert(path).second) return;
    // Replacements are always checked as transparent. A failure only notes that the shipped
    // picture is used and never makes CheckPictures return false.
    CheckPicture(read, path, "Enemigos\\" + file, framesH, framesV, true, Outcome::Ignored,
                 "the shipped picture is used", log);
  };
  const auto parts = [&](const auto& list) {
    for (const TInfoPart& part : list)
      if (part.Enabled) replacement(part.Gfx, part.FramesH, part.FramesV);
  };
  // Tables are walked by kind, then by entry. Bases also contribute their enabled parts, and
  // bosses contribute their enabled parts and cores.
  for (const auto& kind : s.enemies->Normal)
    for (const TInfoEnemy& e : kind) replacement(e.Grafico, e.FramesH, e.FramesV);
  for (const auto& kind : s.enemies->Bases)
    for (const TInfoBase& b : kind) {
      replacement(b.Grafico, b.FramesH, b.FramesV);
      parts(b.Parts);
    }
  for (const auto& kind : s.enemies->Bosses)
    for (const TInfoBoss& b : kind) {
      replacement(b.Grafico, b.FramesH, b.FramesV);
      parts(b.Parts);
      for (const TInfoCore& core : b.Cores)
        if (core.Enabled) replacement(core.Gfx, core.FramesH, core.FramesV);
    }
  // Only lasers whose files were found at load are checked.
  for (size_t i = 0; i < s.laserFiles.size(); ++i)
    if (!s.laserFiles[i].empty())
      CheckPicture(read, s.laserFiles[i], "Lasers\\" + s.config.Laser[i].Grafico, s.config.Laser[i].FramesH,
                   s.config.Laser[i].FramesV, true, Outcome::Ignored, "the shipped laser is used", log);
  const std::string preview = platform::Trim(s.info.Preview).empty() ? "" : ResolveInside(s.where.dir, s.info.Preview);
  if (!preview.empty() && platform::FileExists(preview)) {
    std::string error;
    // A preview that fails to decode only gets a note; a decoded preview is not checked for frame
    // warnings.
    if (!read(preview, &error))
      IssueScope{log, Rules::Game, std::string(kInfoIni)}.Note(
          Outcome::Ignored, 0, "[Datos] Preview=" + s.info.Preview + " cannot be decoded (" + error +
                                   "): the default preview is shown");
  }
  return all;
}

// Example: key "m19" with empty text gives "refuses the stage with m19".
std::string Verdict(const UserMessage& m) {
  std::string v = "refuses the stage";
  if (!m.key.empty()) v += " with " + m.key;
  if (!m.text.empty()) v += " (\"" + m.text + "\")";
  return v;
}

}  // namespace

StageCheck CheckStage(const StageLocation& where, int today, const PictureReader& read) {
  IssueLog log;
  StageCheck check;
  StageLoadResult game = LoadStageAt(where, today, &log);
  // Any status other than Loaded, NotPresent included, counts as a game refusal.
  check.gameRefuses = game.status != LoadStatus::Loaded;
  // Runs before the outcome is examined, so broken headers are reported even when the game refuses
  // the stage or does not list it.
  CheckSectionHeaders(where, &log);
  if (game.status == LoadStatus::Loaded) {
    check.gameVerdict = "loads the stage";
    const LoadedStage& s = *game.stage;
    CheckEventMeaning(s, IssueScope{&log, Rules::Game, std::string(kEventsFile)});
    CheckMapMeaning(s, IssueScope{&log, Rules::Game, std::string(kMapFile)});
    CheckPreview(s, IssueScope{&log, Rules::Game, std::string(kInfoIni)});
    // Picture checks run only when a reader is given. A map picture that cannot be decoded turns
    // the verdict into a refusal with m19.
    if (read && !CheckPictures(s, read, &log)) {
      check.gameRefuses = true;
      check.gameVerdict = Verdict(GameMessage("m19"));
    }
  } else if (game.status == LoadStatus::NotPresent) {
    check.gameVerdict = "does not list the stage";
  } else {
    check.gameVerdict = Verdict(game.error);
  }

  // The editor check does not depend on the game's outcome; a stage lacking Info.ini or mapa.pmg
  // is not opened at all.
  if (!PresentForEditor(where)) {
    check.editorRefuses = true;
    check.editorVerdict = "does not list the stage (Info.ini or mapa.pmg is missing)";
  } else {
    // Editor notes go into the same log, which lets the merge below find notes both readers made.
    EditorOpenResult editor = OpenEditorStage(where, true, today, &log);
    check.editorRefuses = !editor.stage;
    check.editorVerdict = editor.stage ? "opens the stage" : Verdict(editor.error);
  }

  // Merge notes that both readers made about the same thing, and repeated notes.
  for (const Issue& i : log.Items()) {
    auto same = std::find_if(check.entries.begin(), check.entries.end(), [&](const CheckEntry& e) {
      const Issue& o = e.issue;
      return o.file == i.file && o.line == i.line && o.what == i.what && o.outcome == i.outcome;
    });
    if (same == check.entries.end()) check.entries.push_back(CheckEntry{i, false});
    else if (same->issue.rules != i.rules) same->byBoth = true;
  }
  // The stable sort keeps log order among notes on the same line, and folder-wide notes, whose
  // file name is empty, sort first.
  std::stable_sort(check.entries.begin(), check.entries.end(), [](const CheckEntry& a, const CheckEntry& b) {
    return a.issue.file != b.issue.file ? a.issue.file < b.issue.file : a.issue.line < b.issue.line;
  });
  return check;
}

std::string FormatCheck(const StageCheck& c) {
  std::ostringstream out;
  for (const CheckEntry& e : c.entries) {
    const Issue& i = e.issue;
    out << (i.file.empty() ? std::string("(folder)") : i.file);
    if (i.line > 0) out << ':' << i.line;
    out << ": " << (e.byBoth ? "game+editor" : RulesText(i.rules)) << ": " << i.what << " -> " << OutcomeText(i.outcome)
        << '\n';
  }
  out << c.entries.size() << " problem(s). game: " << c.gameVerdict << ". editor: " << c.editorVerdict << ".\n";
  return out.str();
}

std::string StageJson(const LoadedStage& s) {
  Json j;
  j.Open('{');
  j.Field("folder", s.where.folder).Field("digest", s.digest).Field("CRC", s.info.CRC);
  // True only when the digest computed from the folder equals the CRC stored in Info.ini.
  j.Field("digestMatches", s.digest == s.info.CRC);
  SettingsJson(j, s.config, s.info);
  j.Key("map").Open('{').Key("version").Real(s.mapVersion);
  j.Key("objects").Open('[');
  for (const MapObject& o : s.objects) {
    // Feeds the derived animated and sprites fields; FramesOf gives 0 when Graficos has no such
    // picture.
    long long frames = s.mapImages.FramesOf(o.Grafico);
    j.Open('{')
        .Field("X", static_cast<long long>(o.X))
        .Field("Y", static_cast<long long>(o.Y))
        .Field("Columnas", o.Columnas)
        .Field("Filas", o.Filas)
        .Field("Z", o.Z)
        .Field("Grafico", o.Grafico)
        .Field("Tipo", o.Tipo)
        .Field("AnimSpeed", o.AnimSpeed)
        .Field("Plano", o.Plano)
        .Field("Alpha", o.Alpha)
        .Field("TipoDraw", o.TipoDraw)
        .Field("list", std::string(MapListName(ListOf(o))))
        .Field("animated", IsAnimated(o, frames))
        .Field("sprites", SpriteCount(o, frames))
        .Close('}');
  }
  // Closes the objects array and then the map object it sits in.
  j.Close(']').Close('}');
  j.Key("enemyEvents").Open('[');
  for (const TEvento& e : s.events.enemyEvents) EventJson(j, e);
  j.Close(']');
  j.Key("stageEvents").Open('[');
  for (const TEvento& e : s.events.stageEvents) EventJson(j, e);
  j.Close(']');
  j.Field("stageLength", s.events.stageLength);
  j.Close('}');
  return j.Text();
}

std::string RefusalJson(const StageLoadResult& r) {
  Json j;
  j.Open('{').Key("refused").Open('{');
  // NotPresent comes with no message, so a reason is added; key and text are written in every
  // case.
  if (r.status == LoadStatus::NotPresent) j.Field("reason", std::string("the stage is not present"));
  j.Field("key", r.error.key).Field("text", r.error.text);
  // LoadStageAt sets the address only with m13, from the version check or from the map reader.
  if (!r.downloadUrl.empty()) j.Field("downloadUrl", r.downloadUrl);
  j.Close('}').Close('}');
  return j.Text();
}

}  // namespace stage
