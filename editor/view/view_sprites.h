#pragma once
// The sprites of the map view. A map object is drawn as the game draws a fixed map object: its
// picture tiled Columnas x Filas times, animated over the picture's frames, in its draw mode and
// opacity. Its parallax plane is previewed on the horizontal axis only, a quarter of the world
// origin per plane: sprite x = world x - Plano / 4 x origin x.
#include "platform/sprite_engine.h"
#include "stageformat/map_file.h"

namespace editor {

inline constexpr double kAnimationUnit = 8192;   // AnimSpeed in files: 1/8192 frames per ms
inline constexpr long long kMaxTiles = 1000000;  // tiles one object may draw

class ObjetoSprite final : public platform::BackgroundSprite {
public:
  ObjetoSprite(platform::Picture* picture, const stage::MapObject& object);

  double WorldX;
  int Plano, TipoDraw;

  // The sprite x of a world x at the view's origin, and back.
  static double SpriteX(double worldX, int plano, double originX) { return worldX - plano / 4.0 * originX; }
  static double WorldXOf(double spriteX, int plano, double originX) { return spriteX + plano / 4.0 * originX; }

  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

}  // namespace editor
