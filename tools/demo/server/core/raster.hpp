// Raster tiles of the online map, drawn from the demo world with cairo and Pango: sea, land,
// country borders, roads by class and town names, in the colours of the usual street map.
// 256 × 256 pixel PNG images, Web Mercator, zoom 0 to kRasterMaxZoom.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tiles.hpp"
#include "world.hpp"

namespace demo {

inline constexpr int kTileSize = 256;
inline constexpr int kRasterMaxZoom = 19;

// A town name as placed on the map at one zoom: its box in world pixels (zoom's full width is
// 256 · 2^z), so that every tile it touches draws the same label.
struct PlacedLabel {
  const Town* town = nullptr;
  double x = 0, y = 0;                              // the town, in world pixels
  double left = 0, top = 0, right = 0, bottom = 0;  // the label's box
  double size = 12;                                 // font size in pixels
  bool bold = false;
};

class TileRenderer {
 public:
  // The world must outlive the renderer. Draws only what the world holds (no land: all sea).
  explicit TileRenderer(const World& world);

  // The PNG image of a tile; safe from several threads at once.
  std::string render(TileId tile) const;

  // The town names shown at zoom z, larger towns first; none overlap. Worked out once per zoom.
  const std::vector<PlacedLabel>& labels(int z) const;

 private:
  const World& world_;
  mutable std::mutex labels_mutex_;
  mutable std::array<std::unique_ptr<std::vector<PlacedLabel>>, kRasterMaxZoom + 1> labels_;
  mutable std::vector<std::pair<double, double>> extents_;  // by town: width and height at the measuring size
};

// The last drawn tiles, up to a number of bytes; the least recently used go first.
class TileCache {
 public:
  explicit TileCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  std::shared_ptr<const std::string> find(TileId tile);
  void put(TileId tile, std::shared_ptr<const std::string> png);
  std::size_t bytes() const;
  std::size_t size() const;

 private:
  using Key = unsigned long long;
  static Key key(TileId t) { return (Key(t.z) << 48) | (Key(t.x) << 24) | Key(t.y); }

  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::list<std::pair<Key, std::shared_ptr<const std::string>>> order_;  // most recent first
  std::unordered_map<Key, decltype(order_)::iterator> index_;
  std::size_t bytes_ = 0;
};

}  // namespace demo
