#pragma once
// The flashes that confirm a power-up taken from the bar: TCogerArma over the ship (its creation
// plays "CogerArma" and puts the bar cursor back to 0) and, for a speed step, TCogerSpeed behind
// it. Each plays its animation once while following its ship, then ends.
#include "platform/sprite_engine.h"

namespace game {

struct ShipContext;
class TJugador;

class TCogerFlash : public platform::ImageSprite {
public:
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
  double PreviousPos = -1;
  TJugador* Ship;

protected:
  TCogerFlash(TJugador& ship, const char* picture, double animSpeed, int alpha);
  virtual void Place(const TJugador& ship) = 0;

private:
  ShipContext& context_;
};

class TCogerArma : public TCogerFlash {
public:
  explicit TCogerArma(TJugador& ship);

protected:
  void Place(const TJugador& ship) override;   // centred on the ship
};

class TCogerSpeed : public TCogerFlash {
public:
  explicit TCogerSpeed(TJugador& ship);

protected:
  void Place(const TJugador& ship) override;   // its right edge at the ship's X, centred vertically
};

}  // namespace game
