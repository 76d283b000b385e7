/*
 * Answers tile requests by turning three path segments into tile numbers, checking them against
 * the zoom limit and handing them to the map service, which reports whether the tile was drawn or
 * came from its cache. Handlers are tried in the order they were registered, so the tile pattern
 * must stand before the catch-all. bind() has to come before start(), which returns once the
 * server thread is accepting.
 */
#include "tile_server.hpp"

#include "http.hpp"

#include <chrono>

namespace demo {

TileServer::TileServer(MapService& map) : map_(map) {
  http_.Get(R"(/([^/]*)/([^/]*)/([^/]*)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
    const auto z = parse_tile_number(req.matches[1].str()), x = parse_tile_number(req.matches[2].str()),
               y = parse_tile_number(req.matches[3].str());
    if (!z || !x || !y || !valid_tile({*z, *x, *y}, kRasterMaxZoom)) {
      send(res, refused(refusal::tile_unknown));
    } else if (!map_.world().land) {
      send(res, refused(refusal::world_missing));
    } else {
      bool drawn = false;
      const auto png = map_.tile({*z, *x, *y}, drawn);
      res.set_content(png->data(), png->size(), "image/png");
      res.set_header("Cache-Control", "public, max-age=3600");
      res.set_header("X-Kachel", drawn ? "gezeichnet" : "cache");
    }
    add_cors(req, res);
  });
  http_.Options(".*", [](const httplib::Request& req, httplib::Response& res) { answer_preflight(req, res); });
  // Everything else, any method: not a tile.
  const auto unknown = [](const httplib::Request& req, httplib::Response& res) {
    send(res, refused(refusal::tile_unknown));
    add_cors(req, res);
  };
  http_.Get(".*", unknown);
  http_.Post(".*", unknown);
  http_.Put(".*", unknown);
  http_.Patch(".*", unknown);
  http_.Delete(".*", unknown);
  http_.set_payload_max_length(1 << 16);
  use_error_shape(http_);
}

int TileServer::bind(int port) {
  return bind_loopback(http_, port);
}

void TileServer::start() {
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  // Until it accepts: a stop() before that would be missed and leave the thread serving.
  while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TileServer::stop() {
  http_.stop();
  // A thread cannot join itself, so a stop() called from the server's own thread skips the join. A
  // call after the join finds nothing joinable.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace demo
