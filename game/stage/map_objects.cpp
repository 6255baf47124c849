/*
 * Runs each map object frame by frame. Step first places the sprite from its world position and
 * parallax plane, and marks it dead once it is far left of the view. It then advances the
 * animation, and a Regenerate tile also counts down its absence. Render turns the object's draw
 * mode and opacity into draw parameters through MapDrawParams and skips the object for an unknown
 * mode. Enlist puts an object in a stage list, and its destructor takes it out again unless Detach
 * cleared the list first.
 */
#include "game/stage/map_objects.h"

#include <algorithm>
#include <cmath>

#include "game/shell/settings.h"
#include "platform/image_list.h"

namespace game {
namespace {

constexpr double kRemovalMargin = 1000;   // pixels left of the view, beyond the object's width

}  // namespace

std::optional<platform::DrawParams> MapDrawParams(int tipoDraw, int alpha) {
  platform::DrawParams params;
  // The opacity is clamped first, so the Normal-or-Alpha choice and the drawn alpha both stay
  // within 0...255; alpha 300 becomes 255 and draws in Normal mode.
  params.alpha = std::clamp(alpha, 0, 255);
  switch (tipoDraw) {
    case 0:
      params.mode = params.alpha == 255 ? platform::DrawMode::Normal : platform::DrawMode::Alpha;
      return params;
    case 1:
      params.mode = platform::DrawMode::Additive;
      return params;
    case 2:
      params.mode = platform::DrawMode::Subtractive;
      return params;
    default:
      return std::nullopt;
  }
}

void AdvanceFrames(double& position, double speed, int frames, double moveCount) {
  // With one frame or none there is nothing to advance, and this also keeps fmod from working with
  // zero frames.
  if (frames <= 1) return;
  position += moveCount * speed;
  // A position that is not finite (from an infinite or NaN speed) restarts at frame 0 rather than
  // spoiling every later step.
  if (!std::isfinite(position)) position = 0;
  // Wraps both ways: with 4 frames, 5.5 becomes 1.5, and -0.5 stays -0.5 after fmod and then
  // becomes 3.5.
  if (position >= frames || position < 0) {
    position = std::fmod(position, static_cast<double>(frames));
    if (position < 0) position += frames;
  }
}

// ---- TObjetoMapa ----

TObjetoMapa::~TObjetoMapa() {
  // A Detached object skips this because its list may already be gone; otherwise the list loses
  // every pointer to this object before it is freed.
  if (list_) std::erase(*list_, this);
}

void TObjetoMapa::Enlist(MapObjectList* list) {
  list_ = list;
  listedSequence_ = AsSprite().Sequence();
  if (list_) list_->push_back(this);
}

void TObjetoMapa::FollowPlane(double originX, double originY) {
  platform::Sprite& sprite = AsSprite();
  // Plane 0 stays at its world position, and each higher plane shifts by another eighth of the
  // origin; plane 2 with origin x 800 draws at world x - 200.
  sprite.X = WorldX - Plano * originX / 8;
  sprite.Y = WorldY - Plano * originY / 8;
}

void TObjetoMapa::FollowAndRemove() {
  platform::Sprite& sprite = AsSprite();
  const platform::SpriteEngine* engine = sprite.Engine();
  // Without an engine there is no origin, so the sprite is neither moved nor removed.
  if (!engine) return;
  FollowPlane(engine->WorldX, engine->WorldY);
  // A 64-pixel-wide sprite is marked dead once the origin plus its sprite x falls below -1064.
  if (engine->WorldX + sprite.X < -sprite.Width - kRemovalMargin) sprite.Dead();
}

// ---- TObjetoMapaFijo ----

TObjetoMapaFijo::TObjetoMapaFijo(platform::Picture* picture, int16_t columnas, int16_t filas)
    : platform::BackgroundSprite(picture), Columnas(columnas), Filas(filas),
      Frames(picture ? picture->FrameCount() : 0) {
  SetMapSize(columnas, filas);
}

void TObjetoMapaFijo::Step(double moveCount) {
  FollowAndRemove();
  // Frames is 0 without a picture, so AnimPos is left as it is.
  AdvanceFrames(AnimPos, AnimSpeed, Frames, moveCount);
}

void TObjetoMapaFijo::Render(const platform::DrawContext& context) {
  // An unknown TipoDraw gives no parameters, and nothing is drawn.
  if (const std::optional<platform::DrawParams> params = MapDrawParams(TipoDraw, Alpha)) DrawMap(context, *params);
}

// ---- TObjetoMapaAnimado ----

TObjetoMapaAnimado::TObjetoMapaAnimado(platform::Picture* picture, std::string grafico,
                                       const PantallaSettings* pantalla)
    : platform::ImageSprite(picture), Grafico(std::move(grafico)), pantalla_(pantalla) {}

void TObjetoMapaAnimado::Step(double moveCount) {
  FollowAndRemove();
  Animate(moveCount);
  if (Tipo == kTipoRegenerate) Regenerate(moveCount);
}

void TObjetoMapaAnimado::Regenerate(double moveCount) {
  // A tile that was not hit, or is fully back, is set fully opaque and visible on every step.
  if (Countdown <= 0) {
    Alpha = 255;
    Visible = true;
    return;
  }
  // The elapsed time is rounded to whole ms and the countdown stops at 0, so Solid() turns true
  // exactly when it reaches 0.
  Countdown = std::max(0, Countdown - static_cast<int>(std::lround(moveCount)));
  if (!pantalla_ || pantalla_->Transparencias) {
    // Absent until the last 1024 ms, then fading in.
    Visible = true;
    // Alpha stays 0 until the countdown drops below 1024, then is 255 - Countdown/4: 800 ms left
    // gives 55, 1023 gives 0 and 0 gives 255.
    Alpha = 255 - (Countdown < kFadeInMs ? Countdown / 4 : 255);
  } else {
    // Without transparencies the tile pops back at once when the countdown ends.
    Visible = Countdown == 0;
  }
}

void TObjetoMapaAnimado::Render(const platform::DrawContext& context) {
  platform::Picture* picture = GetPicture();
  if (!picture) return;
  if (const std::optional<platform::DrawParams> params = MapDrawParams(TipoDraw, Alpha))
    platform::DrawPicture(context.renderer, *picture, CurrentFrame(), ScreenRect(context), *params);
}

}  // namespace game
