/*
 * Finds which map object a sprite touches, in the collision list or the destructible list, and
 * builds helpers that narrow the search. ScanMapObjects checks both lists in full. MapPointProbe
 * relies on the lists being sorted by WorldX and uses each list's measured reach to check only a
 * window around an x. MapListIndex buckets objects into a uniform grid in a counting-sort layout
 * and keeps a few identity values to tell whether a list has changed since it was built.
 */
#include "game/stage/map_collision.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/stage/mapa.h"

namespace game {

// The collision list is checked first and the first hit wins; the flag is true only for a
// destructible object.
MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits) {
  if (TObjetoMapa* object = ScanList(mapa.CollisionList, x, hits)) return MapContact{object, false};
  if (TObjetoMapa* object = ScanList(mapa.DestructibleList, x, hits)) return MapContact{object, true};
  return MapContact{};
}

void MapPointProbe::Measure(const TMapa& mapa, double originX, double originY) {
  // For example, an object with WorldX 100, sprite X 90 and Width 50 gives reach 40 and left -10.
  // Both start at 0, so reach is never negative and left never positive.
  auto measure = [](const MapObjectList& list, Reach& r) {
    r.size = list.size();
    r.first = list.empty() ? nullptr : list.front();
    r.last = list.empty() ? nullptr : list.back();
    r.reach = r.left = 0;
    for (TObjetoMapa* object : list) {
      platform::Sprite& s = object->AsSprite();
      r.reach = std::max(r.reach, s.X + s.Width - object->WorldX);
      r.left = std::min(r.left, s.X - object->WorldX);
    }
  };
  measure(mapa.CollisionList, collision_);
  measure(mapa.DestructibleList, destructible_);
  // The origin is only stored: it tells At when to measure again.
  mapa_ = &mapa;
  originX_ = originX;
  originY_ = originY;
}

bool MapListIndex::Current(const MapObjectList& list) const {
  // A cheap staleness test: the same list object, size, end objects and their listed sequence
  // numbers.
  if (list_ != &list || list.size() != size_) return false;
  if (list.empty()) return true;
  return list.front() == front_ && list.back() == back_ && list.front()->ListedSequence() == frontSequence_ &&
         list.back()->ListedSequence() == backSequence_;
}

long long MapListIndex::CellOf(double x, double y) const {
  // Monotonic in x and y: a point inside a rectangle falls in a cell between its corners' cells.
  const double column = (x - left_) * perCell_, row = (y - top_) * perCell_;
  // Points outside the grid, or NaN, give -1.
  if (!(column >= 0 && column < static_cast<double>(across_) && row >= 0 && row < static_cast<double>(down_))) return -1;
  return static_cast<long long>(row) * across_ + static_cast<long long>(column);   // floors, as both are >= 0
}

void MapListIndex::Build(const MapObjectList& list) {
  constexpr double kCellPx = 64;
  constexpr double kMostCells = 1 << 18;
  constexpr long long kMostCellsAnObjectMeets = 256;
  list_ = &list;
  size_ = list.size();
  front_ = list.empty() ? nullptr : list.front();
  back_ = list.empty() ? nullptr : list.back();
  frontSequence_ = list.empty() ? 0 : list.front()->ListedSequence();
  backSequence_ = list.empty() ? 0 : list.back()->ListedSequence();
  entries_.clear();
  starts_.clear();
  others_.clear();
  across_ = down_ = 0;
  // The index is used only for lists sorted by finite WorldX. Otherwise it stays empty, and its
  // cleared state marks it unusable.
  sorted_ = list.size() < UINT32_MAX;
  for (size_t i = 0; i < list.size() && sorted_; ++i)
    sorted_ = std::isfinite(list[i]->WorldX) && (i == 0 || list[i - 1]->WorldX <= list[i]->WorldX);
  if (!sorted_) return;

  // Plane 0 objects where their world position is, with a finite rectangle, go in the grid.
  auto fixedBox = [](TObjetoMapa& object, Entry& e) {
    const platform::Sprite& s = object.AsSprite();
    e = Entry{0, s.X, s.Y, s.X + s.Width, s.Y + s.Height};
    // Only plane 0 objects drawn exactly at their world position, with a positive finite size, go
    // in the grid.
    return object.Plano == 0 && s.X == object.WorldX && s.Y == object.WorldY && s.Width > 0 && s.Height > 0 &&
           std::isfinite(e.left) && std::isfinite(e.right) && std::isfinite(e.top) && std::isfinite(e.bottom);
  };
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  Entry e{};
  for (TObjetoMapa* object : list)
    if (fixedBox(*object, e)) {
      left = std::min(left, e.left), right = std::max(right, e.right);
      top = std::min(top, e.top), bottom = std::max(bottom, e.bottom);
    }
  // When no object qualifies, the bounds stay infinite, across_ and down_ stay 0, and every object
  // goes to others_.
  if (std::isfinite(right - left) && std::isfinite(bottom - top)) {   // else every object is walked
    left_ = left, top_ = top, perCell_ = 1 / kCellPx;
    while ((std::floor((right - left) * perCell_) + 1) * (std::floor((bottom - top) * perCell_) + 1) > kMostCells) perCell_ /= 2;
    across_ = static_cast<long long>((right - left) * perCell_) + 1;
    down_ = static_cast<long long>((bottom - top) * perCell_) + 1;
  }
  // The cells of a rectangle's top-left and bottom-right corners (its right and bottom edges
  // themselves, which no point inside reaches, may add a row or a column); whether it goes in.
  auto corners = [&](const Entry& en, long long& first, long long& last) {
    first = CellOf(en.left, en.top);
    last = CellOf(en.right, en.bottom);
    // An object spanning more than 256 cells, or with a corner outside the grid, goes to others_.
    return first >= 0 && last >= 0 &&
           (last % across_ - first % across_ + 1) * (last / across_ - first / across_ + 1) <= kMostCellsAnObjectMeets;
  };
  auto forCells = [&](long long first, long long last, auto&& f) {
    for (long long row = first / across_; row <= last / across_; ++row)
      for (long long column = first % across_; column <= last % across_; ++column) f(static_cast<size_t>(row * across_ + column));
  };
  // Counts are shifted by one slot, so their running sums give each cell's start offset in
  // entries_.
  std::vector<uint32_t> counts(static_cast<size_t>(across_ * down_) + 1, 0);
  for (uint32_t i = 0; i < list.size(); ++i) {
    long long first = 0, last = 0;
    if (fixedBox(*list[i], e) && corners(e, first, last)) forCells(first, last, [&](size_t c) { ++counts[c + 1]; });
    else others_.push_back(i);
  }
  for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
  // starts_ is copied before the fill loop advances counts.
  starts_ = counts;
  entries_.resize(counts.back());
  for (uint32_t i = 0; i < list.size(); ++i) {
    long long first = 0, last = 0;
    if (!fixedBox(*list[i], e) || !corners(e, first, last)) continue;
    e.index = i;
    // Each object is written once per covered cell at that cell's next free slot, in list order.
    forCells(first, last, [&](size_t c) { entries_[counts[c]++] = e; });
  }
}

MapContact MapPointProbe::At(const TMapa& mapa, double originX, double originY, double x,
                             const std::function<bool(platform::Sprite&)>& hits) {
  auto same = [](const MapObjectList& list, const Reach& r) {
    return list.size() == r.size && (list.empty() || (list.front() == r.first && list.back() == r.last));
  };
  // The lists are measured again when the map, the origin, or either list's size or end objects
  // change.
  if (mapa_ != &mapa || originX != originX_ || originY != originY_ || !same(mapa.CollisionList, collision_) ||
      !same(mapa.DestructibleList, destructible_))
    Measure(mapa, originX, originY);
  for (const auto& [list, reach] : {std::pair{&mapa.CollisionList, &collision_}, std::pair{&mapa.DestructibleList, &destructible_}}) {
    // Sorted by WorldX: from the first object that can reach x to the last that can start at x.
    auto from = std::lower_bound(list->begin(), list->end(), x - reach->reach,
                                 [](const TObjetoMapa* o, double v) { return o->WorldX < v; });
    for (auto it = from; it != list->end() && (*it)->WorldX <= x - reach->left; ++it) {
      platform::Sprite& sprite = (*it)->AsSprite();
      // Dead or non-solid objects are skipped without calling `hits`.
      if (sprite.IsDead() || !(*it)->Solid()) continue;
      if (hits(sprite)) return MapContact{*it, list == &mapa.DestructibleList};
    }
  }
  return MapContact{};
}

}  // namespace game
