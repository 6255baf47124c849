#include "game/stage/map_collision.h"

#include "game/stage/mapa.h"

namespace game {

MapContact ScanMapObjects(const TMapa& mapa, double x, const std::function<bool(platform::Sprite&)>& hits) {
  if (TObjetoMapa* object = ScanList(mapa.CollisionList, x, hits)) return MapContact{object, false};
  if (TObjetoMapa* object = ScanList(mapa.DestructibleList, x, hits)) return MapContact{object, true};
  return MapContact{};
}

}  // namespace game
