/*
 * Implements the background and star/cloud layers as tiled background sprites. StageLayer holds
 * the shared part: the one-cell tiled map, the display settings that decide whether transparency
 * is used, and the release callback run on destruction. TFondo follows the map's scroll at its own
 * factor and draws with its draw type and opacity. TEstrellas drifts left at a rate set by its
 * layer.
 */
#include "game/stage/layers.h"

#include <algorithm>
#include <cmath>

#include "game/shell/settings.h"
#include "game/stage/map_objects.h"
#include "platform/image_list.h"

namespace game {
namespace {

// An AnimSpeed of 4096 in the file becomes 0.5 frames per ms.
constexpr double kLayerAnimationUnit = 8192;      // AnimSpeed in files: 1/8192 frames per ms
constexpr double kStarAnimationSpeed = 1.0 / 64;  // frames per ms

}  // namespace

// ---- StageLayer ----

StageLayer::StageLayer(platform::Picture* picture, const PantallaSettings* pantalla)
    : platform::BackgroundSprite(picture), pantalla_(pantalla) {
  // Without a picture, no map size is set and the layer stays untiled.
  if (picture) {
    SetMapSize(1, 1);
    Tile = true;
  }
}

StageLayer::~StageLayer() {
  // The release callback runs on destruction, so the stage can drop its pointer to the layer.
  if (release_) release_();
}

// Without display settings, transparency counts as on.
bool StageLayer::Transparencias() const { return !pantalla_ || pantalla_->Transparencias; }

// ---- TFondo ----

namespace {

platform::Picture* CutLayerPicture(platform::Picture* picture, const stage::BackgroundConfig& config) {
  if (picture) {
    // Frame counts below 1 count as 1. For example, a 640 px wide picture with FramesH 4 gives 160
    // px frames.
    picture->SetFrameSize(picture->Width() / std::max(1, config.FramesH), picture->Height() / std::max(1, config.FramesV));
    picture->SetTransparent(config.Trasparente);
  }
  return picture;
}

}  // namespace

TFondo::TFondo(int number, const stage::BackgroundConfig& config, platform::Picture* picture,
               const PantallaSettings* pantalla)
    : StageLayer(CutLayerPicture(picture, config), pantalla),
      ScrollFactor(config.Speed / 10.0),
      TipoDraw(static_cast<int16_t>(config.TipoDraw)),
      Alpha(config.Alpha) {
  // Layer 1 sits at depth -20 and layer 4 at -17.
  Z = -21 + number;
  AnimSpeed = config.AnimSpeed / kLayerAnimationUnit;
  Opacity = 0;
  Visible = false;
}

void TFondo::Step(double moveCount) {
  // With Speed 10 the factor is 1 and X stays 0. With Speed 5 and WorldX 200, X is -(0.5)·200 =
  // -100.
  if (const platform::SpriteEngine* engine = Engine()) X = -(1 - ScrollFactor) * engine->WorldX;
  AdvanceFrames(AnimPos, AnimSpeed, AnimCount, moveCount);
}

void TFondo::Render(const platform::DrawContext& context) {
  if (!Transparencias()) {
    DrawMap(context, platform::DrawParams{});
    return;
  }
  // When MapDrawParams returns none for this draw type, nothing is drawn.
  if (const std::optional<platform::DrawParams> params = MapDrawParams(TipoDraw, static_cast<int>(Opacity)))
    DrawMap(context, *params);
}

// ---- TEstrellas ----

TEstrellas::TEstrellas(platform::Picture* picture, int layer, bool clouds, double x, double y,
                       const PantallaSettings* pantalla)
    : StageLayer(picture, pantalla), Drift(1.0 / (16.0 * std::max(1, layer))), Clouds(clouds) {
  X = x;
  Y = y;
  // Star layer 1 sits at depth -10 and layer 3 at -8; the clouds sit at -100. Drift is 1/16 px per
  // ms for layer 1 and 1/48 for layer 3.
  Z = clouds ? -100 : layer - 11;
  AnimSpeed = kStarAnimationSpeed;
  Opacity = 255;
}

void TEstrellas::Step(double moveCount) {
  // For example, a moveCount of 32 ms moves layer 1 left by 2 px.
  X -= moveCount * Drift;
  AdvanceFrames(AnimPos, AnimSpeed, AnimCount, moveCount);
}

void TEstrellas::Render(const platform::DrawContext& context) {
  // The clouds fade with their opacity when transparencies are on; the stars always draw plainly.
  if (Clouds && Transparencias()) {
    DrawMap(context, *MapDrawParams(0, static_cast<int>(Opacity)));
    return;
  }
  DrawMap(context, platform::DrawParams{});
}

}  // namespace game
