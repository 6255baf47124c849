#pragma once
// The collision tests of the game: a point against a sprite's picture (PointHits) and a sprite
// against a ship (CollidesWith). Shots, pick-ups, enemies and the ship's terrain test use them.
#include "platform/sprite_engine.h"

namespace game {

class TJugador;

// Whether (x, y), in world pixels, hits the sprite (never an intangible enemy): inside its rectangle shrunk by the margins
// (X + left <= x < X + Width - right, Y + top <= y < Y + Height - bottom) and, for a picture with a
// transparent colour, on a pixel of the shown frame that is neither that colour nor the colour
// of the picture's pixel (0, frame height - 1). A tiled sprite is tested on the cell under the
// point. Never fails: anything it cannot read is no hit.
bool PointHits(const platform::Sprite& sprite, double x, double y, int left, int bottom, int right, int top);

// PointHits with no margins as a callable (for the map scans), the rectangle tested first.
struct PointOnSprite {
  double x, y;
  bool operator()(const platform::Sprite& sprite) const {
    if (x < sprite.X || y < sprite.Y || x >= sprite.X + sprite.Width || y >= sprite.Y + sprite.Height) return false;
    return PointHits(sprite, x, y, 0, 0, 0, 0);
  }
};

// Whether `sprite` (shrunk by the margins) hits the ship, only while a stage is played (game
// state 6). The hull is tested at four points of the ship's picture. A shield stops an enemy
// shot or an enemy that is not intangible: the front shield where six points down its middle
// touch it, the force field where the hull is touched; the shot dies, an air enemy is hit with
// the shield's strength, and this machine's ship loses that much strength (the shield goes at 0)
// and sends its weapons message. A ground base or boss, and the parts they are built of, pass the
// front shield on to the hull test and are not stopped by the force field. A stopped sprite is no
// collision.
bool CollidesWith(TJugador& player, platform::Sprite& sprite, int top, int left, int bottom, int right);

}  // namespace game
