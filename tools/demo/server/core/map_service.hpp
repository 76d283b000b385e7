// What the map endpoints and the raster tiles share: the world, the road router built over it,
// the raster tiles with their cache, and the hazard reports members have sent.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "raster.hpp"
#include "routing.hpp"
#include "world.hpp"

namespace demo {

// A hazard report from a trip.
struct Report {
  int id = 0;
  std::string art;  // "sperrung", "stau", "furt", "sonstiges"
  double lat = 0, lng = 0;
  int konto = 0;     // the account that sent it
  std::string zeit;  // UTC, "2026-12-13T15:04:05Z"
};

// The reports since the last reset, in memory; the oldest go beyond kMax.
class Reports {
 public:
  static constexpr std::size_t kMax = 10000;

  int add(Report r);
  json list() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Report> reports_;
  int next_id_ = 1;
};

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
  Reports& reports() { return reports_; }

  // The PNG image of a tile, from the cache or drawn now; `drawn` tells which.
  std::shared_ptr<const std::string> tile(TileId t, bool& drawn);
  // {"gezeichnet", "aus_cache", "im_cache", "bytes"}: tiles drawn and served from the cache.
  json tile_stats() const;

 private:
  const World world_;
  std::optional<RoadRouter> router_;
  TileRenderer renderer_;
  TileCache cache_{kTileCacheBytes};
  Reports reports_;
  std::atomic<long long> drawn_{0}, cached_{0};
};

}  // namespace demo
