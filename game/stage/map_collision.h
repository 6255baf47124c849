#pragma once
// The collision scan every tester of the map uses (the ship, the players' and the enemies'
// shots, the enemies that touch the scenery). The stage keeps its collision list and its
// destructible list sorted by world x; a scan walks each list from its start and stops at the
// first object whose world x is more than 512 pixels beyond the tester's x. An object on a
// parallax plane is never left of its world x while the map scrolls forward, so that stop never
// skips an object within reach. Background objects never collide, dead objects are skipped, and
// a Regenerate tile that is coming back is not solid.
#include <functional>
#include <vector>

#include "platform/sprite_engine.h"

namespace game {

class TMapa;
class TObjetoMapa;

inline constexpr double kScanReach = 512;   // pixels beyond the tester's x

struct MapContact {
  TObjetoMapa* object = nullptr;   // none: nothing was hit
  bool destructible = false;       // found in the destructible list (HitDestructible applies)
  explicit operator bool() const { return object != nullptr; }
};

// Calls `hits` for every solid object of one list within reach of a tester at world x `x`, in
// order; returns the first object `hits` accepts, or none.
TObjetoMapa* ScanList(const std::vector<TObjetoMapa*>& list, double x, const std::function<bool(platform::Sprite&)>& hits);

// Calls `hits` for every solid object within reach of a tester at world x `x`, the collision
// list first, then the destructible list; returns the first object `hits` accepts.
MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits);

}  // namespace game
