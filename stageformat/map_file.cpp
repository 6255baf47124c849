#include "stageformat/map_file.h"

#include <cmath>
#include <cstdint>

#include "platform/ini.h"
#include "platform/text.h"
#include "stageformat/record_line.h"

namespace stage {
namespace {

// Values the programs keep as 16-bit numbers.
int Narrow16(int value, const char* field, int line, const IssueScope& scope) {
  // The cast keeps the low 16 bits, so 70000 becomes 4464 (70000 - 65536). A note is written only
  // when the value changes.
  int16_t n = static_cast<int16_t>(value);
  if (n != value)
    scope.Note(Outcome::ValueChanged, line,
               std::string(field) + " " + std::to_string(value) + " is kept as the 16-bit value " + std::to_string(n));
  return n;
}

// Fields 1-7 are required; 8-11 are read while text is left. False for a malformed line.
bool ParseObject(const std::string& line, Rules rules, MapObject* o, std::string* why) {
  FieldReader r(line);
  int x, y;
  if (!r.Int(&x) || !r.Int(&y) || !r.Int(&o->Columnas) || !r.Int(&o->Filas) || !r.Int(&o->Z) ||
      !r.Text(&o->Grafico) || !r.Int(&o->Tipo)) {
    *why = "one of the first seven fields is missing or not a number";
    return false;
  }
  o->X = x;
  o->Y = y;
  // The defaults below apply when the optional fields are absent; AnimSpeed defaults to 10 under
  // game rules and 0 under editor rules.
  o->AnimSpeed = rules == Rules::Game ? 10 : 0;
  o->Plano = 0;
  o->Alpha = 255;
  o->TipoDraw = 0;
  int* optional[] = {&o->AnimSpeed, &o->Plano, &o->Alpha, &o->TipoDraw};
  for (int* field : optional) {
    // Optional fields are read only while text remains, so a line that ends right after the
    // seventh comma keeps the defaults. Any text left after a comma must be a full
    // comma-terminated number, or the line is malformed.
    if (r.AtEnd()) break;
    if (!r.Int(field)) {
      *why = "a field after the seventh is empty, not a number or without its comma";
      return false;
    }
  }
  return true;
}

}  // namespace

MapList ListOf(const MapObject& o) {
  if (o.Tipo == 0) return MapList::Collision;
  if (o.Tipo == 2 || o.Tipo == 3) return MapList::Destructible;
  return MapList::Background;
}

const char* MapListName(MapList list) {
  switch (list) {
    case MapList::Collision: return "collision";
    case MapList::Background: return "background";
    case MapList::Destructible: return "destructible";
  }
  return "?";
}

bool IsAnimated(const MapObject& o, long long imageFrames) { return imageFrames > 1 || o.Tipo == 2 || o.Tipo == 3; }

long long SpriteCount(const MapObject& o, long long imageFrames) {
  if (!IsAnimated(o, imageFrames)) return 1;
  // An animated object with no columns or rows adds no sprites. For example, Columnas 4 and Filas
  // 3 give 12 sprites when animated and 1 tiled sprite when not.
  if (o.Columnas <= 0 || o.Filas <= 0) return 0;
  return static_cast<long long>(o.Columnas) * o.Filas;
}

// Adding the same name again, in any case, replaces its frame count.
void MapImages::Add(const std::string& name, long long frames) { frames_[platform::ToLowerUtf8(name)] = frames; }

long long MapImages::FramesOf(std::string_view name) const {
  auto it = frames_.find(platform::ToLowerUtf8(name));
  // ParseMap treats 0 as a missing image, so an image added with 0 frames also counts as missing.
  return it == frames_.end() ? 0 : it->second;
}

MapReadResult ParseMap(std::string_view fileBytes, Rules rules, int versionEditor, const MapImages* images,
                       const IssueScope& scope) {
  const bool game = rules == Rules::Game;
  MapReadResult result;
  auto fail = [&](std::string_view gameKey, std::string_view editorText, int line, std::string what) {
    scope.Note(Outcome::StageRefused, line, std::move(what));
    result.error = game ? GameMessage(gameKey) : EditorMessage(editorText);
    result.objects.clear();
    return result;
  };

  std::vector<std::string> lines = SplitFileLines(fileBytes);
  // An empty file or a first line that is not a number gives NaN, and the map is refused with m22.
  double version = lines.empty() ? std::nan("") : platform::ParseFloatDef(lines[0], std::nan(""));
  if (std::isnan(version))
    return fail("m22", editor_text::kLoadError, 1, "line 1 is not a format version number");
  result.version = version;
  // The comparison is made on the double, so version 12.5 with VersionEditor 12 is refused with
  // m13.
  if (versionEditor < version)
    return fail("m13", editor_text::kVersionMismatch, 1,
                "format version " + platform::FormatFloat(version) + " is newer than the stage's VersionEditor " +
                    std::to_string(versionEditor));

  long long sprites = 0;
  result.objects.reserve(lines.size());
  for (size_t i = 2; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    MapObject o;
    std::string why;
    if (!ParseObject(lines[i], rules, &o, &why)) return fail("m22", editor_text::kLoadError, lineNo, why);
    long long frames = 1;
    if (images) {
      frames = images->FramesOf(o.Grafico);
      if (frames == 0)
        return fail("m22", editor_text::kLoadError, lineNo, "image \"" + o.Grafico + "\" is not in Graficos\\");
    }
    // Narrowing comes after parsing and the image check but before the game checks, so the Tipo
    // check and the sprite count see the 16-bit values.
    o.Columnas = Narrow16(o.Columnas, "Columnas", lineNo, scope);
    o.Filas = Narrow16(o.Filas, "Filas", lineNo, scope);
    o.Tipo = Narrow16(o.Tipo, "Tipo", lineNo, scope);
    o.Plano = Narrow16(o.Plano, "Plano", lineNo, scope);
    o.Alpha = Narrow16(o.Alpha, "Alpha", lineNo, scope);
    o.TipoDraw = Narrow16(o.TipoDraw, "TipoDraw", lineNo, scope);
    if (game) {
      // Under game rules an explicit AnimSpeed of 0 also becomes 10.
      if (o.AnimSpeed == 0) o.AnimSpeed = 10;
      // An out-of-range Tipo is only noted; the object is kept, and ListOf puts it with the
      // background.
      if (o.Tipo < 0 || o.Tipo > 3)
        scope.Note(Outcome::ValueChanged, lineNo,
                   "Tipo " + std::to_string(o.Tipo) + " is no object type; the object is decoration without collision");
      // Sprites are counted only when a catalogue is given. The total runs across objects, and the
      // map is refused at the first object that takes it past the limit.
      if (images) {
        sprites += SpriteCount(o, frames);
        if (sprites > kMaxMapSprites)
          return fail("m22", editor_text::kLoadError, lineNo,
                      "the map needs more than " + std::to_string(kMaxMapSprites) + " sprites");
      }
    } else {
      // Under editor rules AnimSpeed is also narrowed to 16 bits; the game keeps the full int.
      o.AnimSpeed = Narrow16(o.AnimSpeed, "AnimSpeed", lineNo, scope);
    }
    result.objects.push_back(std::move(o));
  }
  result.ok = true;
  return result;
}

std::string FormatMap(int version, const std::vector<MapObject>& objects) {
  std::string text = std::to_string(version) + "\r\n\r\n";
  for (const MapObject& o : objects)
    text += FieldWriter()
                .Int(RoundHalfEven(o.X))
                .Int(RoundHalfEven(o.Y))
                .Int(o.Columnas)
                .Int(o.Filas)
                .Int(o.Z)
                .Text(o.Grafico)
                .Int(o.Tipo)
                .Int(o.AnimSpeed)
                .Int(o.Plano)
                .Int(o.Alpha)
                .Int(o.TipoDraw)
                .Line();
  // The whole text is built as UTF-8 and converted to CP1252 in one step.
  return platform::FromUtf8(text, "CP1252");
}

}  // namespace stage
