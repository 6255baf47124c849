#pragma once
// TCapsula: the capsule a marked enemy leaves when it is destroyed. It stays with the stage,
// sinks or rises into the playing band (screen Y 25...430) at 0.1 px per ms and is gone once it
// has scrolled two widths off the left edge. The first ship that touches it takes it; for the
// ship of this machine that moves the power-up bar's cursor one slot on (AdvanceBar) and gives
// 200 points (50 to the online total). A remote ship's machine counts its own pick-up.
#include "game/enemies/enemy_context.h"
#include "platform/sprite_engine.h"

namespace game {

inline constexpr int kCapsuleDepth = 13;
inline constexpr double kCapsuleAnimSpeed = 0.006103515625;

class TCapsula : public platform::ImageSprite {
public:
  explicit TCapsula(const EnemyContext& context);
  // A capsule centred on world (centreX, centreY), only while a stage is played (game state 6);
  // none otherwise.
  static TCapsula* Create(const EnemyContext& context, double centreX, double centreY);
  void Step(double moveCount) override;

private:
  const EnemyContext& ctx_;
};

}  // namespace game
