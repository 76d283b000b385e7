// Web Mercator tile arithmetic shared by the pin tiles and the raster tiles: which tile holds a
// position, where a tile lies, and reading tile numbers from request text.
#pragma once

#include <optional>
#include <string_view>

#include "world.hpp"

namespace demo {

struct TileId {
  int z = 0, x = 0, y = 0;
  bool operator==(const TileId&) const = default;
};

// Latitudes beyond this do not exist in Web Mercator; positions are clamped to it.
inline constexpr double kMercatorMaxLat = 85.0511287798066;

// The position in "world units" at zoom z: 0..2^z across the world, x eastward from 180° west,
// y southward from the north edge. A tile is one unit.
double world_x(double lng, int z);
double world_y(double lat, int z);
double lng_of(double world_x, int z);
double lat_of(double world_y, int z);

// The tile of a position at zoom z, clamped to the world's tiles.
TileId tile_of(LngLat p, int z);
// The tile's bounds in degrees.
Box tile_box(TileId t);
// z within 0..max_z, x and y within 0..2^z − 1.
bool valid_tile(TileId t, int max_z);

// A whole decimal number of at most 9 digits, without sign, spaces or anything else.
std::optional<int> parse_tile_number(std::string_view text);

}  // namespace demo
