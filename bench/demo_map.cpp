// The demo server's map work on the real demo world: loading it, raster tiles drawn cold and
// served from the cache (tiles per second and their ratio), the longest route of the network and
// geocoding.   Usage: build/demo/bench/demo-map [world dir]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "geocode.hpp"
#include "map_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : QV_BENCH_WORLD_DIR;
  auto t = Clock::now();
  std::vector<std::string> problems;
  demo::World world = demo::load_world(dir, problems);
  for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!world.roads || !world.towns || !world.land) return 1;
  std::printf("world loaded: %.2f s (%zu nodes, %zu edges, %zu towns)\n", seconds_since(t), world.roads->knoten.size(),
              world.roads->kanten.size(), world.towns->size());
  demo::MapService map(std::move(world));

  // A block of tiles around Freiburg, Stuttgart and Wien on every zoom from 5 to 14: what a
  // member sees when panning and zooming through the south.
  std::vector<demo::TileId> tiles;
  for (const demo::LngLat centre : {demo::LngLat{7.85, 48.0}, demo::LngLat{9.18, 48.78}, demo::LngLat{16.37, 48.21}})
    for (int z = 5; z <= 14; ++z) {
      const demo::TileId c = demo::tile_of(centre, z);
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const demo::TileId tile{z, c.x + dx, c.y + dy};
          if (demo::valid_tile(tile, demo::kRasterMaxZoom)) tiles.push_back(tile);
        }
    }
  // Town names are placed once per zoom on first use; done first so that it is counted apart.
  t = Clock::now();
  for (int z = 0; z <= demo::kRasterMaxZoom; ++z) {
    bool drawn = false;
    map.tile({z, 0, 0}, drawn);
  }
  std::printf("name placement, all %d zooms (once per run): %.2f s\n", demo::kRasterMaxZoom + 1, seconds_since(t));

  t = Clock::now();
  std::size_t bytes = 0;
  for (const auto& tile : tiles) {
    bool drawn = false;
    bytes += map.tile(tile, drawn)->size();
  }
  const double cold = seconds_since(t);
  constexpr int kRounds = 200;
  t = Clock::now();
  for (int i = 0; i < kRounds; ++i)
    for (const auto& tile : tiles) {
      bool drawn = false;
      map.tile(tile, drawn);
    }
  const double cached = seconds_since(t);
  const double cold_rate = tiles.size() / cold, cached_rate = kRounds * tiles.size() / cached;
  std::printf("raster tiles: %zu tiles, %.1f KiB on average\n", tiles.size(), bytes / 1024.0 / tiles.size());
  std::printf("  drawn cold: %.1f tiles/s (%.1f ms each)\n", cold_rate, 1000 / cold_rate);
  std::printf("  from cache: %.0f tiles/s\n", cached_rate);
  std::printf("  cache/cold: %.0f x\n", cached_rate / cold_rate);

  // The longest route: between the two nodes farthest apart as the crow flies.
  const auto& nodes = map.world().roads->knoten;
  std::size_t west = 0, east = 0, south = 0, north = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].lng < nodes[west].lng) west = i;
    if (nodes[i].lng > nodes[east].lng) east = i;
    if (nodes[i].lat < nodes[south].lat) south = i;
    if (nodes[i].lat > nodes[north].lat) north = i;
  }
  for (const auto& [a, b] : {std::pair{west, east}, std::pair{south, north}, std::pair{north, east}}) {
    t = Clock::now();
    const auto route = map.router()->route(nodes[a], nodes[b], true);
    const double s = seconds_since(t);
    if (route)
      std::printf("route %.4f,%.4f -> %.4f,%.4f: %.0f km, %zu points, %.1f ms\n", nodes[a].lat, nodes[a].lng,
                  nodes[b].lat, nodes[b].lng, route->metres / 1000, route->points.size(), s * 1000);
    else std::printf("route %zu -> %zu: %s (%.1f ms)\n", a, b, std::string(route.refusal().code).c_str(), s * 1000);
  }

  t = Clock::now();
  int found = 0;
  const char* queries[] = {"muenchen", "Freiburg", "Wien", "garmisch", "xyzzy", "zell"};
  for (int i = 0; i < 20; ++i)
    for (const char* q : queries) found += demo::geocode(*map.world().towns, q) != nullptr;
  std::printf("geocoding: %.2f ms per query (%d of %d found)\n", seconds_since(t) * 1000 / (20 * 6), found, 20 * 6);
  return 0;
}
