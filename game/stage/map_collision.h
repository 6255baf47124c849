#pragma once
// The collision scan every tester of the map uses (the ship, the players' and the enemies'
// shots, the enemies that touch the scenery). The stage keeps its collision list and its
// destructible list sorted by world x; a scan walks each list from its start and stops at the
// first object whose world x is more than 512 pixels beyond the tester's x. An object on a
// parallax plane is never left of its world x while the map scrolls forward, so that stop never
// skips an object within reach. Background objects never collide, dead objects are skipped, and
// a Regenerate tile that is coming back is not solid.
#include <cmath>
#include <cstdint>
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

// ScanList's answer for a tester that is one point (x, y) and accepts only objects whose
// rectangles hold it (as PointOnSprite does), found in an index of the list instead of a walk
// from its start: many testers a frame (the players' shots) ask the same long lists. The objects
// of plane 0 sit where their world position is (X = WorldX, Y = WorldY) for good; they are put in
// the cells of a grid their rectangles meet, and a point looks only at its cell. Every other
// object (parallax planes move every frame) is walked in list order up to where the scan would
// stop, merged with the cell's in list order, so the first object accepted is the scan's. The
// index is made again when the list changes (its size, its first or its last object); a list out
// of order of world x, or a point that is not finite, is walked as ScanList walks it.
class MapListIndex {
 public:
  template <class Hits>
  TObjetoMapa* First(const MapObjectList& list, double x, double y, Hits&& hits);

 private:
  struct Entry {
    uint32_t index;                   // in the list
    double left, top, right, bottom;  // the sprite's rectangle, right and bottom outside it
  };
  bool Current(const MapObjectList& list) const;
  void Build(const MapObjectList& list);
  // The cell of a point, or none (-1) outside the grid.
  long long CellOf(double x, double y) const;

  const MapObjectList* list_ = nullptr;
  size_t size_ = 0;
  const TObjetoMapa* front_ = nullptr;
  const TObjetoMapa* back_ = nullptr;
  uint64_t frontSequence_ = 0, backSequence_ = 0;
  bool sorted_ = false;
  double left_ = 0, top_ = 0, perCell_ = 1;   // the grid's corner, 1 / its cells' side
  long long across_ = 0, down_ = 0;        // its cells
  std::vector<uint32_t> starts_;   // cell c holds entries_[starts_[c]] ... entries_[starts_[c + 1] - 1]
  std::vector<Entry> entries_;     // by cell, then by index
  std::vector<uint32_t> others_;   // indexes of the objects walked, ascending
};

template <class Hits>
TObjetoMapa* MapListIndex::First(const MapObjectList& list, double x, double y, Hits&& hits) {
  if (!Current(list)) Build(list);
  if (!sorted_ || !std::isfinite(x) || !std::isfinite(y)) return ScanList(list, x, hits);
  // The scan stops at the first object more than kScanReach beyond x; the list is in order.
  size_t stop = 0;
  if (!others_.empty()) {
    const double limit = x + kScanReach;
    size_t low = 0, high = list.size();
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      if (list[mid]->WorldX > limit) high = mid;
      else low = mid + 1;
    }
    stop = low;
  }
  const Entry* entry = nullptr;
  const Entry* entriesEnd = nullptr;
  if (const long long cell = CellOf(x, y); cell >= 0) {
    entry = entries_.data() + starts_[static_cast<size_t>(cell)];
    entriesEnd = entries_.data() + starts_[static_cast<size_t>(cell) + 1];
  }
  auto other = others_.begin();
  for (;;) {
    const bool otherLeft = other != others_.end() && *other < stop;
    if (entry == entriesEnd && !otherLeft) return nullptr;
    size_t index;
    if (entry != entriesEnd && (!otherLeft || entry->index < *other)) {
      const Entry& e = *entry++;
      if (!(e.left <= x && x < e.right && e.top <= y && y < e.bottom)) continue;
      index = e.index;
    } else {
      index = *other++;
    }
    TObjetoMapa* object = list[index];
    platform::Sprite& sprite = object->AsSprite();
    if (sprite.IsDead() || !object->Solid()) continue;
    if (hits(sprite)) return object;
  }
}

}  // namespace game
