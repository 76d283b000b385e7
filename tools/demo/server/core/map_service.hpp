// What the map endpoints and the raster tiles share: the world, the road router built over it,
// and the raster tiles with their cache.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "raster.hpp"
#include "routing.hpp"
#include "world.hpp"

namespace demo {

class MapService {
 public:
  // Memory kept for drawn tiles.
  static constexpr std::size_t kTileCacheBytes = 64u << 20;

  explicit MapService(World world);
  MapService(const MapService&) = delete;
  MapService& operator=(const MapService&) = delete;

  const World& world() const { return world_; }
  // Routes; none without a road network.
  const RoadRouter* router() const { return router_ ? &*router_ : nullptr; }

  // The PNG image of a tile, from the cache or drawn now; `drawn` tells which.
  std::shared_ptr<const std::string> tile(TileId t, bool& drawn);
  // {"gezeichnet", "aus_cache", "im_cache", "bytes"}: tiles drawn and served from the cache.
  json tile_stats() const;

 private:
  const World world_;
  std::optional<RoadRouter> router_;
  TileRenderer renderer_;
  TileCache cache_{kTileCacheBytes};
  std::atomic<long long> drawn_{0}, cached_{0};
};

}  // namespace demo
