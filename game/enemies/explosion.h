#pragma once
// TExplosion: the one-shot animation of every explosion and spark of the game. It stays with the
// stage (it does not follow the scroll) and ends after one run of its picture.
//
//   Kind  Picture            Sound                        AnimSpeed (frames/ms)  Alpha
//   0     "ExplosionMuerte"  "Muerte", always             0.01220703125          255
//   1     "Explosion1"       "Explosion1", 200 ms apart   0.01220703125          255
//   2     "Explosion2"       "Explosion2", 200 ms apart   0.01220703125          255
//   3     "Explosion3"       "Explosion3", 200 ms apart   0.0078125              255
//   4     "Explosion4"       "Explosion4", 400 ms apart   0.0078125              255
//   5     "ChoqueDisparo"    none (spark)                 0.03125                100, depth 0
//
// The gaps are measured by the frame loop's SoundThrottle clocks 1...4 (one per sound). A kind
// below 0 or above 5, and a spark unless CanalAlpha and Transparencias are both on, shows
// nothing: the sprite is marked dead at once.
#include "game/enemies/enemy_context.h"
#include "platform/sprite_engine.h"

namespace game {

inline constexpr int kExplosionKinds = 6;
inline constexpr int kSparkKind = 5;
inline constexpr int kExplosionDepth = 14;

class TExplosion : public platform::ImageSprite {
public:
  TExplosion(const EnemyContext& context, int kind);
  // Makes an explosion of `kind` in the engine, centred on world (centreX, centreY).
  static TExplosion* Create(const EnemyContext& context, int kind, double centreX, double centreY);

  bool DrawnWithEffects = false;
  double PreviousPos = -1;     // animation position of the previous step
  int Kind;

  void Step(double moveCount) override;
};

}  // namespace game
