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

// Whether `sprite` (shrunk by the margins) hits the ship, only while a stage is played (game
// state 6). The hull is tested at four points of the ship's picture. The shields' branches (a
// front shield or force field absorbing enemy shots and enemies) join here with the shields.
bool CollidesWith(TJugador& player, const platform::Sprite& sprite, int top, int left, int bottom, int right);

}  // namespace game
