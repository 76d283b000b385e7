// Routes over the demo road network: the shortest way by length between the points of the network
// nearest to a start and a destination. Tracks ("piste") are used only when asked for.
#pragma once

#include <vector>

#include "refusals.hpp"
#include "world.hpp"

namespace demo {

struct Route {
  std::vector<LngLat> points;  // from the start exactly to the destination, along the roads
  double metres = 0;           // along the roads, without the way on to the network and off it
};

class RoadRouter {
 public:
  // A start or destination farther than this from every usable road is refused.
  static constexpr double kMaxOffRoadMetres = 30000;

  // The network must outlive the router.
  explicit RoadRouter(const RoadNetwork& network);

  // The route, or why there is none: start or destination too far off the network, or no
  // connection between them.
  Result<Route> route(LngLat from, LngLat to, bool tracks) const;

 private:
  // A position on an edge: on segment `seg` (from punkte[seg] to punkte[seg + 1]), `along` metres
  // from the edge's node a, `off` metres from the position that was looked for.
  struct Snap {
    int edge = -1;
    int seg = 0;
    LngLat at;
    double along = 0;
    double off = 0;
  };
  Snap snap(LngLat p, bool tracks) const;
  double length(int edge) const { return along_[edge].back(); }
  bool usable(int edge, bool tracks) const;

  const RoadNetwork& net_;
  std::vector<std::vector<int>> edges_at_;  // node → edges that end there
  std::vector<std::vector<double>> along_;  // edge → metres from node a to each of its points
};

}  // namespace demo
