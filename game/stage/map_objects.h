#pragma once
// The map objects of a running stage, made from the lines of mapa.pmg: scenery, walls and
// parallax decoration. A fixed object (TObjetoMapaFijo) is one tiled sprite that repeats a
// one-frame picture Columnas x Filas times; an animated object (TObjetoMapaAnimado) is one tile
// of an object whose picture has several frames or that weapons can break (Wall, Regenerate),
// so that each tile is hit, animated and removed on its own. Both keep their world position
// and follow the world origin by their parallax plane: sprite x = world x - Plano x origin x / 8.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/sprite_engine.h"

namespace game {

struct PantallaSettings;

// Object types (`Tipo`).
inline constexpr int kTipoCollision = 0, kTipoBackground = 1, kTipoWall = 2, kTipoRegenerate = 3;
inline constexpr int kRegenerationMs = 4000;   // a Regenerate tile's absence after a hit
inline constexpr int kFadeInMs = 1024;         // ... of which the last part fades it in

// How a map object or a layer with draw mode `tipoDraw` and opacity `alpha` is drawn: mode 0
// normally at 255 and with the opacity below it, 1 additive, 2 subtractive (both with the
// opacity); any other mode draws nothing.
std::optional<platform::DrawParams> MapDrawParams(int tipoDraw, int alpha);

// Advances an animation position by `moveCount` ms at `speed` frames per ms, wrapped into
// [0, frames); a picture of one frame does not animate.
void AdvanceFrames(double& position, double speed, int frames, double moveCount);

class TObjetoMapa;
using MapObjectList = std::vector<TObjetoMapa*>;   // references; the sprites are the engine's

// What the shots see of the running stage's map: its destructible objects and its solid ones,
// each list in order of world x, and the hit of a destructible object (whether it counts).
class MapTargets {
 public:
  virtual const MapObjectList& Destructibles() const = 0;
  virtual const MapObjectList& Solids() const = 0;
  virtual bool HitDestructible(TObjetoMapa& object) = 0;

 protected:
  ~MapTargets() = default;
};

// What every map object has, whichever sprite draws it.
class TObjetoMapa {
 public:
  TObjetoMapa(const TObjetoMapa&) = delete;
  TObjetoMapa& operator=(const TObjetoMapa&) = delete;

  double WorldX = 0, WorldY = 0;   // top-left corner in the map
  int16_t Plano = 0;               // parallax plane 0...3
  int16_t Tipo = kTipoCollision;
  int16_t TipoDraw = 0;

  virtual platform::Sprite& AsSprite() = 0;
  // Whether testers collide with it now: a Regenerate tile that is coming back does not.
  virtual bool Solid() const { return true; }
  // Sprite position from the world position and the world origin.
  void FollowPlane(double originX, double originY);

  // Puts the object at the end of the stage's list of its type; it leaves that list when the
  // engine frees it.
  void Enlist(MapObjectList* list);
  void Detach() { list_ = nullptr; }   // the list is going away first
  const MapObjectList* List() const { return list_; }
  // The sprite's creation number when it was listed: tells it from a later object that took its
  // memory (an index of the list asks, without a virtual call).
  uint64_t ListedSequence() const { return listedSequence_; }

 protected:
  TObjetoMapa() = default;
  virtual ~TObjetoMapa();
  // The Step every map object shares: follow the plane, then mark the sprite dead once its left
  // edge on screen is more than its width + 1000 pixels left of the view.
  void FollowAndRemove();

 private:
  MapObjectList* list_ = nullptr;
  uint64_t listedSequence_ = 0;
};

// Static scenery: one sprite tiling a picture Columnas x Filas times from the world position.
class TObjetoMapaFijo final : public platform::BackgroundSprite, public TObjetoMapa {
 public:
  TObjetoMapaFijo(platform::Picture* picture, int16_t columnas, int16_t filas);

  int16_t Columnas, Filas;
  int Frames;   // frames of the picture; the game makes fixed objects only of one-frame pictures

  platform::Sprite& AsSprite() override { return *this; }
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

// One tile of an animated or destructible object.
class TObjetoMapaAnimado final : public platform::ImageSprite, public TObjetoMapa {
 public:
  // `pantalla` (may be none: transparencies on) decides how a Regenerate tile comes back.
  TObjetoMapaAnimado(platform::Picture* picture, std::string grafico, const PantallaSettings* pantalla);

  std::string Grafico;   // the picture's name in the map image list
  int Countdown = 0;     // ms until a hit Regenerate tile is back

  platform::Sprite& AsSprite() override { return *this; }
  bool Solid() const override { return Tipo != kTipoRegenerate || Countdown < 1; }
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;

 private:
  void Regenerate(double moveCount);
  const PantallaSettings* pantalla_;
};

}  // namespace game
