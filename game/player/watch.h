#pragma once
// Choosing the other player whose game the room shows (the watched player).
#include <vector>

#include "game/shell/player_state.h"

namespace game {

class TJugador;

// From the position of `current` in `players` (the end of the list when it is not there), steps
// forward or backward, wrapping at both ends, to the first ship that is not `local`, is playing
// (PlayState 6) and is not `current`. Gives up after two wraps: then `current` is returned (and
// nullptr for an empty list).
TJugador* FindWatchTarget(const std::vector<PlayerState*>& players, const TJugador* current,
                          const TJugador* local, bool forward);

}  // namespace game
