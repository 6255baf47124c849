#pragma once
// mapa.pmg: line 1 the format version, line 2 free text, then one map object per line:
// X, Y, Columnas, Filas, Z, Grafico, Tipo[, AnimSpeed[, Plano[, Alpha[, TipoDraw]]]], each field
// followed by a comma. The game and the editor read it with slightly different rules.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stageformat/issues.h"
#include "stageformat/messages.h"

namespace stage {

struct MapObject {
  double X = 0, Y = 0;  // world position of the top-left corner (the editor moves objects by reals)
  int Columnas = 0, Filas = 0;
  int Z = 0;
  std::string Grafico;  // image name: a file of the stage's Graficos\ folder
  int Tipo = 0;         // 0 Collision, 1 Background, 2 Wall, 3 Regenerate
  int AnimSpeed = 0;    // 1/8192 frames per millisecond
  int Plano = 0;        // parallax plane 0...3
  int Alpha = 255;
  int TipoDraw = 0;     // 0 Draw, 1 AddDraw, 2 SubDraw

  bool operator==(const MapObject&) const = default;
};

// The game's object lists. A Tipo outside 0...3 is kept with the decoration, so that its sprites
// are freed with the others when the map is read again.
enum class MapList { Collision, Background, Destructible };
MapList ListOf(const MapObject& object);
const char* MapListName(MapList list);

// How the game turns an object into sprites: one sprite per tile when the image has more than
// one frame or the object is a Wall or Regenerate, else one tiled sprite.
bool IsAnimated(const MapObject& object, long long imageFrames);
long long SpriteCount(const MapObject& object, long long imageFrames);

// At most this many sprites for all map objects together; a map that needs more is refused.
inline constexpr long long kMaxMapSprites = 1000000;

// The images of the stage's Graficos\ folder with their frame counts (FramesH x FramesV).
class MapImages {
public:
  void Add(const std::string& name, long long frames);
  long long FramesOf(std::string_view name) const;  // 0 when there is no such image

private:
  std::unordered_map<std::string, long long> frames_;  // by lower-case name
};

struct MapReadResult {
  bool ok = false;
  double version = 0;              // line 1
  std::vector<MapObject> objects;  // file order
  UserMessage error;               // game: m13 (version) or m22; editor: its own texts
};

// Reads the file's bytes. `versionEditor` is the stage's Config.ini format; `images`, when given,
// is the stage's image catalogue (objects naming other images make the read fail, and the game's
// sprite limit is checked).
MapReadResult ParseMap(std::string_view fileBytes, Rules rules, int versionEditor, const MapImages* images,
                       const IssueScope& scope);

// The file the editor writes: `version` on line 1, an empty line 2, then every object with its
// position rounded (halves to even).
std::string FormatMap(int version, const std::vector<MapObject>& objects);

}  // namespace stage
