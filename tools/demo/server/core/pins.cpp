/*
 * Gathers the places of one tile into a JSON answer. Each call scans the whole list and keeps no
 * state, so the cost grows with all places, not only those in the tile.
 */
#include "pins.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace demo {

json pin_tile(const std::vector<Place>& places, TileId tile) {
  struct Cell {
    std::vector<const Place*> places;
  };
  // A grid of 0 means no clustering: from level 14 on, places skip the cells below.
  const int grid = tile.z >= kSingleFromLevel ? 0 : kClusterGrid;
  std::map<int, Cell> cells;  // by cell number; ordered, so the answer does not depend on hashing
  json singles = json::array();
  for (const Place& p : places) {
    if (tile_of({p.lng, p.lat}, tile.z) != tile) continue;
    if (grid == 0) {
      singles.push_back({p.id, p.lat, p.lng, p.typ, p.name});
      continue;
    }
    const auto cell_index = [grid](double w, int first) {
      // w minus first is the position within the tile, 0 to 1. With 8 cells, 0.4 gives cell 3; the
      // clamp keeps a value rounded up to 1.0 in cell 7 instead of 8.
      return std::clamp(static_cast<int>(std::floor((w - first) * grid)), 0, grid - 1);
    };
    const int cx = cell_index(world_x(p.lng, tile.z), tile.x);
    const int cy = cell_index(world_y(p.lat, tile.z), tile.y);
    cells[cy * grid + cx].places.push_back(&p);
  }

  json clusters = json::array();
  for (const auto& [number, cell] : cells) {
    if (cell.places.size() == 1) {
      const Place& p = *cell.places.front();
      singles.push_back({p.id, p.lat, p.lng, p.typ, p.name});
      continue;
    }
    double lat = 0, lng = 0;
    std::map<std::string, int> by_type;
    for (const Place* p : cell.places) {
      lat += p->lat;
      lng += p->lng;
      ++by_type[p->typ.empty() ? "other" : p->typ];
    }
    const double n = static_cast<double>(cell.places.size());
    const auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
    // The count and the per-type counts agree, since a place without a type is counted as "other".
    clusters.push_back({round6(lat / n), round6(lng / n), cell.places.size(), by_type});
  }
  return {{"p", std::move(singles)}, {"b", std::move(clusters)}};
}

}  // namespace demo
