#pragma once
// The layers behind the map: the stage's four background layers (TFondo) and the star and cloud
// layers (TEstrellas). Each is a picture tiled over the whole view whose visibility and opacity
// the stage events change. A layer tells the stage when the engine frees it, so the stage never
// keeps a reference to a freed sprite.
#include <cstdint>
#include <functional>

#include "platform/sprite_engine.h"
#include "stageformat/config_ini.h"

namespace game {

struct PantallaSettings;

// What both kinds of layer share: a 1 x 1 tiled map of a picture (none: an empty layer), an
// animation over the picture's frames and the current opacity.
class StageLayer : public platform::BackgroundSprite {
 public:
  ~StageLayer() override;

  double Opacity = 0;   // current opacity, 0...255

  // `release` runs when the engine frees the layer (the stage drops its reference then); none
  // once the stage lets the layer go.
  void OnFreed(std::function<void()> release) { release_ = std::move(release); }
  // Whether the layer has a picture to show.
  bool Present() const { return GetPicture() != nullptr; }

 protected:
  StageLayer(platform::Picture* picture, const PantallaSettings* pantalla);
  bool Transparencias() const;

 private:
  std::function<void()> release_;
  const PantallaSettings* pantalla_;
};

// Background layer 1...4 of Config.ini [Fondo1]...[Fondo4]: depth -21 + number, scrolling at
// Speed / 10 of the map's speed, invisible and transparent until a stage event shows it.
class TFondo final : public StageLayer {
 public:
  // `picture` is the map image list's picture named by Grafico (none when there is no such
  // picture); it is cut into FramesH x FramesV frames and keyed by Trasparente.
  TFondo(int number, const stage::BackgroundConfig& config, platform::Picture* picture,
         const PantallaSettings* pantalla);

  double ScrollFactor;   // Speed / 10
  int16_t TipoDraw;
  uint16_t Alpha;        // the opacity a show event fades up to

  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

// A star layer (picture "Estrellas", layers 1...3) or the cloud layer ("Nuves") of the main
// image list: drifting left over the scrolling map.
class TEstrellas final : public StageLayer {
 public:
  // Star layer `layer` (1...3), or the cloud layer when `clouds`; `x` and `y` are its start.
  TEstrellas(platform::Picture* picture, int layer, bool clouds, double x, double y, const PantallaSettings* pantalla);

  double Drift;   // pixels per ms, leftwards
  bool Clouds;

  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

}  // namespace game
