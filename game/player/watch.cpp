/*
 * Walks round the player list from the current watched player to the next playing ship that is
 * neither the local one nor the current one.
 */
#include "game/player/watch.h"

#include <algorithm>

#include "game/player/jugador.h"

namespace game {

TJugador* FindWatchTarget(const std::vector<PlayerState*>& players, const TJugador* current,
                          const TJugador* local, bool forward) {
  if (players.empty()) return nullptr;
  const int n = static_cast<int>(players.size());
  auto found = std::find(players.begin(), players.end(), static_cast<const PlayerState*>(current));
  // When current is missing, i = n makes a forward walk start at index 0 and a backward walk at n
  // - 1. The two-wrap limit lets every ship be checked before giving up.
  int i = found == players.end() ? n : static_cast<int>(found - players.begin());
  int wraps = 0;
  while (wraps < 2) {
    i += forward ? 1 : -1;
    if (i >= n) {
      i = 0;
      ++wraps;
    } else if (i < 0) {
      i = n - 1;
      ++wraps;
    }
    TJugador* candidate = Ship(players[i]);
    if (candidate != local && candidate != current && candidate->PlayState == kPlayStatePlaying) return candidate;
  }
  return const_cast<TJugador*>(current);
}

}  // namespace game
