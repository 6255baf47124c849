#include "game/stage/map_collision.h"

#include <algorithm>
#include <utility>

#include "game/stage/mapa.h"

namespace game {

MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits) {
  if (TObjetoMapa* object = ScanList(mapa.CollisionList, x, hits)) return MapContact{object, false};
  if (TObjetoMapa* object = ScanList(mapa.DestructibleList, x, hits)) return MapContact{object, true};
  return MapContact{};
}

void MapPointProbe::Measure(const TMapa& mapa, double originX, double originY) {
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
  mapa_ = &mapa;
  originX_ = originX;
  originY_ = originY;
}

MapContact MapPointProbe::At(const TMapa& mapa, double originX, double originY, double x,
                             const std::function<bool(platform::Sprite&)>& hits) {
  auto same = [](const MapObjectList& list, const Reach& r) {
    return list.size() == r.size && (list.empty() || (list.front() == r.first && list.back() == r.last));
  };
  if (mapa_ != &mapa || originX != originX_ || originY != originY_ || !same(mapa.CollisionList, collision_) ||
      !same(mapa.DestructibleList, destructible_))
    Measure(mapa, originX, originY);
  for (const auto& [list, reach] : {std::pair{&mapa.CollisionList, &collision_}, std::pair{&mapa.DestructibleList, &destructible_}}) {
    // Sorted by WorldX: from the first object that can reach x to the last that can start at x.
    auto from = std::lower_bound(list->begin(), list->end(), x - reach->reach,
                                 [](const TObjetoMapa* o, double v) { return o->WorldX < v; });
    for (auto it = from; it != list->end() && (*it)->WorldX <= x - reach->left; ++it) {
      platform::Sprite& sprite = (*it)->AsSprite();
      if (sprite.IsDead() || !(*it)->Solid()) continue;
      if (hits(sprite)) return MapContact{*it, list == &mapa.DestructibleList};
    }
  }
  return MapContact{};
}

}  // namespace game
