#include "editor/view/view_sprites.h"

#include "game/stage/map_objects.h"
#include "platform/image_list.h"

#include <algorithm>

namespace editor {

ObjetoSprite::ObjetoSprite(platform::Picture* picture, const stage::MapObject& object)
    : platform::BackgroundSprite(picture), WorldX(object.X), Plano(object.Plano), TipoDraw(object.TipoDraw) {
  const int columns = std::max(0, object.Columnas), rows = std::max(0, object.Filas);
  if (static_cast<long long>(columns) * rows <= kMaxTiles) {
    SetMapSize(columns, rows);
  } else if (picture) {
    // Too many tiles to keep a map of: the object keeps its size (it can be picked and moved)
    // but is not drawn.
    Width = columns * picture->FrameWidth();
    Height = rows * picture->FrameHeight();
  }
  Y = object.Y;
  Z = object.Z;
  Alpha = object.Alpha;
  AnimSpeed = object.AnimSpeed / kAnimationUnit;
  AnimCount = picture ? picture->FrameCount() : 0;
  AnimLooped = true;
}

void ObjetoSprite::Step(double moveCount) {
  if (const platform::SpriteEngine* engine = Engine()) X = SpriteX(WorldX, Plano, engine->WorldX);
  game::AdvanceFrames(AnimPos, AnimSpeed, AnimCount, moveCount);
}

void ObjetoSprite::Render(const platform::DrawContext& context) {
  if (const auto params = game::MapDrawParams(TipoDraw, Alpha)) DrawMap(context, *params);
}

}  // namespace editor
