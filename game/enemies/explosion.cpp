/*
 * Makes the one-shot explosions and sparks from a table of six kinds. The constructor reads the
 * kind's picture, speed, alpha and sound, and plays the sound under a per-sound throttle clock.
 * Create then centres the finished sprite on a point. Step ends the sprite once its animation
 * reaches the last frame or wraps round.
 */
#include "game/enemies/explosion.h"

#include <cmath>

#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "platform/image_list.h"

namespace game {
namespace {

struct ExplosionKind {
  const char* picture;
  const char* sound;    // none for the spark
  int throttle;         // SoundThrottle clock, -1 = always plays
  // Milliseconds that must have passed on the throttle clock before the sound plays again; unused
  // when throttle is -1.
  int gapMs;
  double animSpeed;
  int alpha;
};

// Rows are indexed by kind, so their order must match kSparkKind (row 5) and the header's table.
constexpr ExplosionKind kKinds[kExplosionKinds] = {
    {"ExplosionMuerte", "Muerte", -1, 0, 0.01220703125, 255},
    {"Explosion1", "Explosion1", 1, 200, 0.01220703125, 255},
    {"Explosion2", "Explosion2", 2, 200, 0.01220703125, 255},
    {"Explosion3", "Explosion3", 3, 200, 0.0078125, 255},
    {"Explosion4", "Explosion4", 4, 400, 0.0078125, 255},
    {"ChoqueDisparo", nullptr, -1, 0, 0.03125, 100},
};

}  // namespace

TExplosion::TExplosion(const EnemyContext& context, int kind) : Kind(kind) {
  const PantallaSettings* pantalla = context.config ? &context.config->Pantalla : nullptr;
  const bool canalAlpha = pantalla && pantalla->CanalAlpha == 1;
  const bool sparksShown = canalAlpha && pantalla->Transparencias;
  // A bad kind is rejected before kKinds is indexed. Such a sprite, like a spark that is not
  // shown, is dead from the start.
  if (kind < 0 || kind >= kExplosionKinds || (kind == kSparkKind && !sparksShown)) {
    Visible = false;
    Dead();
    return;
  }
  const ExplosionKind& k = kKinds[kind];
  SetPicture(context.images ? context.images->Find(k.picture) : nullptr);
  AnimLooped = true;
  AnimSpeed = k.animSpeed;
  Alpha = k.alpha;
  // The spark sits at depth 0, every other kind at kExplosionDepth.
  Z = kind == kSparkKind ? 0 : kExplosionDepth;
  DrawnWithEffects = true;
  // With the alpha channel on, additive light at the explosion's alpha; else a plain draw.
  Mode = canalAlpha ? platform::DrawMode::Additive : platform::DrawMode::Normal;
  if (k.sound) {
    if (k.throttle < 0) {
      context.PlaySound(k.sound);
    } else if (context.frame) {
      int& clock = context.frame->SoundThrottle[k.throttle];
      // Strictly greater: with gapMs 200 the sound plays only once the clock passes 200. Resetting
      // it to 0 starts the next gap.
      if (clock > k.gapMs) {
        clock = 0;
        context.PlaySound(k.sound);
      }
    }
  }
}

TExplosion* TExplosion::Create(const EnemyContext& context, int kind, double centreX, double centreY) {
  TExplosion* explosion = context.engine->Make<TExplosion>(context, kind);
  // Width and Height come from the picture set in the constructor, so centring must follow
  // construction. For example, a 64x64 picture centred on (100, 50) goes to (68, 18).
  explosion->X = centreX - explosion->Width / 2.0;
  explosion->Y = centreY - explosion->Height / 2.0;
  return explosion;
}

void TExplosion::Step(double moveCount) {
  if (IsDead()) return;
  const double pos = std::round(AnimPos);
  // The rounded position reaching AnimCount, or the position falling below the previous one (the
  // loop wrapped to frame 0), ends the explosion after one run.
  if (pos >= AnimCount || AnimPos < PreviousPos) {
    Dead();
    return;
  }
  PreviousPos = AnimPos;
  Animate(moveCount);
}

}  // namespace game
