#pragma once
// Things a ship picks up in flight. A pick-up stays with the stage (it does not follow the
// scroll), sinks into or rises back to the playing band (screen Y 25..430) at 0.1 px per ms and
// is gone once it has scrolled two widths off the left of the screen. The first ship of Players
// that touches it takes it.
//
// TOptionSuelto is the option a destroyed ship leaves behind: a ship alive or protected that
// touches it removes it, and this machine's ship gains an option (up to MaxOptionsTotal).
// The capsule (TCapsula, capsula.h; enemies drop it) advances the bar through TakeCapsule
// (power_bar.h).
#include "platform/sprite_engine.h"

namespace game {

struct ShipContext;
class TJugador;

inline constexpr double kPickupDrift = 0.1;   // px per ms back into the playing band
inline constexpr int kPlayBandTop = 25, kPlayBandBottom = 430;

// The drift and removal every pick-up shares; true while the pick-up stays.
bool PickupDrifts(platform::Sprite& pickup, const platform::SpriteEngine& engine, double moveCount);

// Marks the players' shots, the loose options and the bar's flashes dead (a stage starts or is
// unloaded).
void ClearPlayerSprites(platform::SpriteEngine& engine);

class TOptionSuelto : public platform::ImageSprite {
public:
  // Leaves a loose option at the world position, only while a stage is played (game state 6);
  // none otherwise.
  static TOptionSuelto* Leave(ShipContext& context, double x, double y);
  explicit TOptionSuelto(ShipContext& context);
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;

private:
  ShipContext& context_;
};

}  // namespace game
