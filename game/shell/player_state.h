#pragma once
// What the shell and its frame loop read of a ship in `Players`. The player subsystem's ship
// carries these fields; the shell's own local player is one of these until that ship exists.
#include <string>

namespace game {

// PlayState values the loop tests.
inline constexpr int kPlayStateInRoom = 4;
inline constexpr int kPlayStatePlaying = 6;

struct PlayerState {
  std::string Name;
  double ScrollOffset = 0;   // world distance scrolled since the stage started
  int PlayState = 0;
  bool StageMatch = false;   // has the chosen stage
  int FlameLevel = 6;        // 1..16, sets the scroll speed at factor 1.0
};

}  // namespace game
