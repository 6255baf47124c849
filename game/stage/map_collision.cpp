#include "game/stage/map_collision.h"

#include "game/stage/mapa.h"

namespace game {

MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits) {
  const double limit = x + kScanReach;
  for (const MapObjectList* list : {&mapa.CollisionList, &mapa.DestructibleList}) {
    for (TObjetoMapa* object : *list) {
      if (object->WorldX > limit) break;
      platform::Sprite& sprite = object->AsSprite();
      if (sprite.IsDead() || !object->Solid()) continue;
      if (hits(sprite)) return MapContact{object, list == &mapa.DestructibleList};
    }
  }
  return MapContact{};
}

}  // namespace game
