#include "game/stage/map_collision.h"

#include "game/stage/mapa.h"

namespace game {

TObjetoMapa* ScanList(const MapObjectList& list, double x, const std::function<bool(platform::Sprite&)>& hits) {
  const double limit = x + kScanReach;
  for (TObjetoMapa* object : list) {
    if (object->WorldX > limit) break;
    platform::Sprite& sprite = object->AsSprite();
    if (sprite.IsDead() || !object->Solid()) continue;
    if (hits(sprite)) return object;
  }
  return nullptr;
}

MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits) {
  if (TObjetoMapa* object = ScanList(mapa.CollisionList, x, hits)) return MapContact{object, false};
  if (TObjetoMapa* object = ScanList(mapa.DestructibleList, x, hits)) return MapContact{object, true};
  return MapContact{};
}

}  // namespace game
