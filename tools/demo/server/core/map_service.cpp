/*
 * Hands out tile images, drawing one when the cache lacks it, and counts both outcomes.
 */
#include "map_service.hpp"

namespace demo {

MapService::MapService(World world) : world_(std::move(world)), renderer_(world_) {
  if (world_.roads) router_.emplace(*world_.roads);
}

std::shared_ptr<const std::string> MapService::tile(TileId t, bool& drawn) {
  if (auto png = cache_.find(t)) {
    ++cached_;
    drawn = false;
    return png;
  }
  auto png = std::make_shared<const std::string>(renderer_.render(t));
  // No lock spans lookup and put: two threads may draw the same tile, and the later put replaces
  // the earlier entry.
  cache_.put(t, png);
  ++drawn_;
  drawn = true;
  return png;
}

json MapService::tile_stats() const {
  return {{"gezeichnet", drawn_.load()},
          {"aus_cache", cached_.load()},
          {"im_cache", cache_.size()},
          {"bytes", cache_.bytes()}};
}

}  // namespace demo
