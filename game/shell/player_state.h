#pragma once
// What the shell and its frame loop read of a ship in `Players`. The game's ship (TJugador,
// game/player/jugador.h) is one of these; tests of the loop use it alone.
#include <string>

namespace game {

// PlayState values the loop tests.
inline constexpr int kPlayStateInRoom = 4;
inline constexpr int kPlayStatePlaying = 6;

struct PlayerState {
  std::string Nombre;        // player name, lower case
  double ScrollOffset = 0;   // world distance scrolled since the stage started
  int PlayState = 0;
  bool StageMatch = false;   // has the chosen stage
  int FlameLevel = 6;        // 1..16, sets the scroll speed at factor 1.0
};

}  // namespace game
