// The raster tiles of the online map on a port of their own (the tile origin of the demo build):
// GET /{z}/{x}/{y}.png, drawn from the demo world on first request and kept in memory.
// Tiles are not in the request log and no planted rule applies to them.
#pragma once

#include <httplib.h>

#include <thread>

#include "map_service.hpp"

namespace demo {

class TileServer {
 public:
  explicit TileServer(MapService& map);

  ~TileServer() { stop(); }

  // Binds 127.0.0.1:port (0: a free port). Returns the port, or -1 when it cannot be had.
  int bind(int port);
  // Serves on a thread of its own from now on, until stop().
  void start();
  // Safe from any thread, also before start() has got going.
  void stop();

 private:
  MapService& map_;
  httplib::Server http_;
  std::thread thread_;
};

}  // namespace demo
