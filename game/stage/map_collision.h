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

#include "game/stage/map_objects.h"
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
template <class Hits>
TObjetoMapa* ScanList(const std::vector<TObjetoMapa*>& list, double x, Hits&& hits);

// Calls `hits` for every solid object within reach of a tester at world x `x`, the collision
// list first, then the destructible list; returns the first object `hits` accepts.
MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits);

template <class Hits>
TObjetoMapa* ScanList(const std::vector<TObjetoMapa*>& list, double x, Hits&& hits) {
  const double limit = x + kScanReach;
  for (TObjetoMapa* object : list) {
    if (object->WorldX > limit) break;
    platform::Sprite& sprite = object->AsSprite();
    if (sprite.IsDead() || !object->Solid()) continue;
    if (hits(sprite)) return object;
  }
  return nullptr;
}

// The same scan for a tester that is one point, for the many small testers of a frame (shots):
// an object can hold world x only when its WorldX lies within x - reach ... x, where the reach
// is how far right of its WorldX any object of the list ends now (width and parallax). The
// probe keeps the two reaches and measures them again when the lists or the world origin
// change; it returns the same object ScanMapObjects would (tested in map_collision_test).
class MapPointProbe {
 public:
  MapContact At(const TMapa& mapa, double originX, double originY, double x,
                const std::function<bool(platform::Sprite&)>& hits);

 private:
  struct Reach {
    const TObjetoMapa* first = nullptr;
    const TObjetoMapa* last = nullptr;
    size_t size = 0;
    double reach = 0;   // largest X + Width - WorldX
    double left = 0;    // smallest X - WorldX (0 unless the origin lies right of 0)
  };
  void Measure(const TMapa& mapa, double originX, double originY);
  const TMapa* mapa_ = nullptr;
  double originX_ = 0, originY_ = 0;
  Reach collision_, destructible_;
};

}  // namespace game
