#pragma once
// The sprites that travel with a ship: its exhaust flame, its two shields and its options
// (entry 0 of TJugador::Options is the ship's own fire point, never shown), each option with its
// laser-origin glow. Each part knows its ship and its ship knows it; whichever of the two is freed
// first unlinks the other, so the sprite engine may free them in any order.
//
// With CanalAlpha on, the flame, the force field and the glow add their light (additive drawing
// at the sprite's alpha); the options and the front shield draw plainly.
#include <deque>
#include <string>
#include <vector>

#include "platform/sprite_engine.h"

namespace game {

class TJugador;
struct ShipContext;
class TDisparo;
class TOption;

class ShipPart : public platform::ImageSprite {
public:
  ShipPart(TJugador* ship, platform::Picture* picture);
  ~ShipPart() override;
  TJugador* Ship() const { return ship_; }
  void Detach() { ship_ = nullptr; }
  ShipContext& Context() const { return context_; }

  bool CanalAlpha() const;   // the display's additive drawing is on

private:
  TJugador* ship_;
  ShipContext& context_;
};

// The exhaust flame: its width is set by the ship every frame (FlameLevel and the tilt).
class TLlama : public ShipPart {
public:
  TLlama(TJugador* ship, platform::Picture* picture);
  void Render(const platform::DrawContext& context) override;   // stretched to Width
};

// Kind 0 is the front shield ("Shield1", 6 frames per strength step), kind 1 the force field
// ("Shield2", 10 frames per step). Created hidden; the ship places and shows them.
class TShield : public ShipPart {
public:
  TShield(TJugador* ship, platform::Picture* picture, int kind);
  void Render(const platform::DrawContext& context) override;
  int Kind;
};

// The glow at the front of a fire source while its laser chain is being laid. Drawn only with
// CanalAlpha 1. The option owns it; whichever of the two goes first unlinks the other.
class TDisparoLaserOrigen : public platform::ImageSprite {
public:
  TDisparoLaserOrigen(TOption* option, platform::Picture* picture);
  ~TDisparoLaserOrigen() override;
  void Render(const platform::DrawContext& context) override;
  void Detach() { option_ = nullptr; }
  // Takes the picture of a laser kind's origin, from its first frame.
  void Show(platform::Picture* picture);

private:
  TOption* option_;
};

// A position text: screen X then screen Y, each in exactly 7 characters ("0000123", or "-000012"
// for a negative value), truncated toward zero.
std::string PositionText(double screenX, double screenY);
// The two numbers of a position text; a number that does not read gives 0.
void ParsePositionText(const std::string& text, double& screenX, double& screenY);

// One option, or the ship's fire point: follows the ship along a trail of position texts and is
// a fire source of the ship's shots.
class TOption : public ShipPart {
public:
  inline static constexpr int kTrailLength = 6;   // samples an option lags behind the one before it
  // At the screen position of `positionText` (the engine's origin taken away), with a trail of six
  // copies of it and a hidden laser-origin glow.
  TOption(TJugador* ship, platform::Picture* picture, const std::string& positionText);
  ~TOption() override;

  std::deque<std::string> Trail;      // oldest first; the fire point keeps one entry
  int16_t MainShots = 0, SideShots = 0, Missiles = 0;   // shots alive from this fire source
  int16_t LaserLength = 0;            // segments of this source's laser chain
  TDisparoLaserOrigen* LaserOrigin = nullptr;

  double CentreX() const { return X + Width / 2.0; }
  double CentreY() const { return Y + Height / 2.0; }
  // Puts the position of a text here (screen minus the engine's origin).
  void MoveTo(const std::string& positionText);
  // The glow's place: its left edge `fromRight` pixels left of this sprite's right edge,
  // centred on this sprite's centre Y.
  void PlaceGlow(int fromRight);
  void HideGlow();

  // Shots register with their source; a source that goes away leaves its shots without one.
  void AddShot(TDisparo* shot) { shots_.push_back(shot); }
  void RemoveShot(TDisparo* shot);
  // The ship is going away: its shots in flight end with it.
  void EndShots();
  void GlowGone() { LaserOrigin = nullptr; }

private:
  std::vector<TDisparo*> shots_;
};

}  // namespace game
