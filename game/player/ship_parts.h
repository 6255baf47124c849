#pragma once
// The sprites that travel with a ship: its exhaust flame, its two shields and its options
// (entry 0 of TJugador::Options is the ship's own fire point, never shown). Each part knows its
// ship and its ship knows it; whichever of the two is freed first unlinks the other, so the
// sprite engine may free them in any order.
#include <deque>

#include "platform/sprite_engine.h"

namespace game {

class TJugador;

class ShipPart : public platform::ImageSprite {
public:
  ShipPart(TJugador* ship, platform::Picture* picture) : ImageSprite(picture), ship_(ship) {}
  ~ShipPart() override;
  TJugador* Ship() const { return ship_; }
  void Detach() { ship_ = nullptr; }

private:
  TJugador* ship_;
};

// The exhaust flame: its width is set by the ship every frame (FlameLevel and the tilt).
class TLlama : public ShipPart {
public:
  using ShipPart::ShipPart;
  void Render(const platform::DrawContext& context) override;   // stretched to Width
};

// Kind 0 is the front shield ("Shield1"), kind 1 the force field ("Shield2").
class TShield : public ShipPart {
public:
  TShield(TJugador* ship, platform::Picture* picture, int kind) : ShipPart(ship, picture), Kind(kind) {}
  int Kind;
};

// One option (or the fire point): follows the ship along a trail of past positions.
struct TrailPoint {
  double x = 0, y = 0;
};
class TOption : public ShipPart {
public:
  TOption(TJugador* ship, platform::Picture* picture, double x, double y);
  std::deque<TrailPoint> Trail;       // newest first; the fire point keeps one entry
  bool LaserGlowShown = false;        // the laser-origin glow
  int MissileShots = 0, MainShots = 0, SideShots = 0;   // shots alive from this fire source
};

}  // namespace game
