/*
 * Converts between degrees and Web Mercator world units, and from there to tile indices and tile
 * bounds. The forward and inverse formulas are a pair: tile_of floors what world_x and world_y
 * give, and tile_box runs lng_of and lat_of on a tile's edges, so a change to one formula needs
 * its inverse changed too.
 */
#include "tiles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demo {

double world_x(double lng, int z) {
  return (lng + 180.0) / 360.0 * std::ldexp(1.0, z);
}

double world_y(double lat, int z) {
  const double phi = std::clamp(lat, -kMercatorMaxLat, kMercatorMaxLat) * std::numbers::pi / 180.0;
  return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * std::ldexp(1.0, z);
}

double lng_of(double wx, int z) {
  return wx / std::ldexp(1.0, z) * 360.0 - 180.0;
}

double lat_of(double wy, int z) {
  const double n = std::numbers::pi * (1.0 - 2.0 * wy / std::ldexp(1.0, z));
  return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

TileId tile_of(LngLat p, int z) {
  // Longitude 180 at zoom 1 gives world x 2.0, one past the last index 1; the clamp puts it in
  // tile 1.
  const int last = (1 << z) - 1;
  const auto index = [last](double w) { return std::clamp(static_cast<int>(std::floor(w)), 0, last); };
  return {z, index(world_x(p.lng, z)), index(world_y(p.lat, z))};
}

Box tile_box(TileId t) {
  return {lng_of(t.x, t.z), lat_of(t.y + 1, t.z), lng_of(t.x + 1, t.z), lat_of(t.y, t.z)};
}

bool valid_tile(TileId t, int max_z) {
  if (t.z < 0 || t.z > max_z || t.z > 30) return false;
  const long long n = 1LL << t.z;
  return t.x >= 0 && t.y >= 0 && t.x < n && t.y < n;
}

// Nine digits reach at most 999999999, which fits an int, so the loop needs no overflow check.
std::optional<int> parse_tile_number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace demo
