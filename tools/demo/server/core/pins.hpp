// The community's places by pin tile: for one tile at one level, the places that lie in it, single
// or gathered into clusters. The answer is {"p": [[id, lat, lng, type, name], ...],
// "b": [[lat, lng, count, {type: count, ...}], ...]}, latitude first.
#pragma once

#include <vector>

#include "tiles.hpp"
#include "world.hpp"

namespace demo {

// From this level on every place comes out single.
inline constexpr int kSingleFromLevel = 14;
// Clusters are formed per cell of a square grid over the tile, this many cells a side.
inline constexpr int kClusterGrid = 8;

// Every place lies in exactly one tile of a level, so no place is sent twice for a level. Within
// the tile, a grid cell with one place gives a single place, a cell with more gives one cluster at
// their mean position whose count is the number of its places.
json pin_tile(const std::vector<Place>& places, TileId tile);

}  // namespace demo
