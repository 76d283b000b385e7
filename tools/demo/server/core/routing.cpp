/*
 * Finds the shortest way by length between two positions on a road network. The constructor
 * prepares, for each node, the edges that meet there and, for each edge, the running length at its
 * points. route() moves both positions onto their nearest usable edges with snap(), runs
 * Dijkstra's algorithm from the two ends of the start edge, and then joins the points of the edges
 * used into one line. After construction nothing is modified, so searches share no changing state.
 */
#include "routing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace demo {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMetresPerDegree = 111195.0;

// Appends, leaving out a point equal to the last one.
void push(std::vector<LngLat>& out, LngLat p) {
  if (out.empty() || !(out.back() == p)) out.push_back(p);
}

}  // namespace

// A loop edge, whose two ends are the same node, is listed there once. Each running length starts
// with 0, so length() can read the last entry even for an edge with fewer than two points.
RoadRouter::RoadRouter(const RoadNetwork& network) : net_(network), edges_at_(network.knoten.size()) {
  along_.reserve(net_.kanten.size());
  for (std::size_t e = 0; e < net_.kanten.size(); ++e) {
    const Road& r = net_.kanten[e];
    edges_at_[r.a].push_back(static_cast<int>(e));
    if (r.b != r.a) edges_at_[r.b].push_back(static_cast<int>(e));
    std::vector<double> along{0};
    for (std::size_t i = 1; i < r.punkte.size(); ++i)
      along.push_back(along.back() + distance_m(r.punkte[i - 1], r.punkte[i]));
    along_.push_back(std::move(along));
  }
}

bool RoadRouter::usable(int edge, bool tracks) const {
  return tracks || net_.kanten[edge].klasse != RoadClass::piste;
}

RoadRouter::Snap RoadRouter::snap(LngLat p, bool tracks) const {
  // Plane metres around p: close enough to find the nearest segment, measured exactly after.
  const double kx = kMetresPerDegree * std::cos(p.lat * 3.14159265358979323846 / 180.0), ky = kMetresPerDegree;
  Snap best;
  double best_plane = kInf;
  for (std::size_t e = 0; e < net_.kanten.size(); ++e) {
    if (!usable(static_cast<int>(e), tracks)) continue;
    const Road& r = net_.kanten[e];
    // Distance from p to the edge's bounding box, 0 inside it. No segment can be nearer than its
    // box, so an edge whose box is already too far is skipped whole.
    const double bx = std::max({0.0, r.box.west - p.lng, p.lng - r.box.east}) * kx;
    const double by = std::max({0.0, r.box.south - p.lat, p.lat - r.box.north}) * ky;
    if (std::hypot(bx, by) > best_plane) continue;
    for (std::size_t i = 0; i + 1 < r.punkte.size(); ++i) {
      const LngLat a = r.punkte[i], b = r.punkte[i + 1];
      const double ax = (a.lng - p.lng) * kx, ay = (a.lat - p.lat) * ky;
      const double dx = (b.lng - a.lng) * kx, dy = (b.lat - a.lat) * ky;
      const double len2 = dx * dx + dy * dy;
      // Share of the segment at which p's foot falls, held to the segment's ends. With a at (-30,
      // 40) from p and a direction of (60, 0), t = 1800 / 3600 = 0.5 and d = 40. A segment of no
      // length counts as its first point.
      const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
      const double d = std::hypot(ax + t * dx, ay + t * dy);
      if (d >= best_plane) continue;
      best_plane = d;
      best.edge = static_cast<int>(e);
      best.seg = static_cast<int>(i);
      // At the ends the stored point is taken unchanged, so that push() recognises it as equal and
      // drops the duplicate.
      best.at = t <= 0 ? a : t >= 1 ? b : LngLat{a.lng + t * (b.lng - a.lng), a.lat + t * (b.lat - a.lat)};
    }
  }
  if (best.edge >= 0) {
    const Road& r = net_.kanten[best.edge];
    best.along = along_[best.edge][best.seg] + distance_m(r.punkte[best.seg], best.at);
    best.off = distance_m(p, best.at);
  }
  return best;
}

Result<Route> RoadRouter::route(LngLat from, LngLat to, bool tracks) const {
  const Snap s = snap(from, tracks), t = snap(to, tracks);
  if (s.edge < 0 || s.off > kMaxOffRoadMetres) return refusal::route_start_off_road;
  if (t.edge < 0 || t.off > kMaxOffRoadMetres) return refusal::route_goal_off_road;
  const Road& se = net_.kanten[s.edge];
  const Road& te = net_.kanten[t.edge];

  // Dijkstra from the start's position on its edge, through both ends of that edge.
  const std::size_t n = net_.knoten.size();
  std::vector<double> dist(n, kInf);
  std::vector<int> via(n, -1);        // the edge by which a node was reached; -1 for the two first
  std::vector<char> first_from_a(n);  // for the first nodes: reached along the start edge towards a
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  const auto seed = [&](int node, double d, bool towards_a) {
    // If both ends are one node, the shorter of the two directions stays.
    if (d >= dist[node]) return;
    dist[node] = d;
    first_from_a[node] = towards_a;
    queue.push({d, node});
  };
  seed(se.a, s.along, true);
  seed(se.b, length(s.edge) - s.along, false);

  // The best way found so far: directly along a shared edge, or through one end of the last edge.
  double best = kInf;
  int best_end = -1;  // node through which the destination's edge is entered; -1: the direct way
  // Only a first bound: a way round may beat it. On a 1000 m edge whose ends are joined by a 50 m
  // road, positions at 100 and 900 are 800 m apart directly but 100 + 50 + 100 = 250 m through the
  // ends.
  if (s.edge == t.edge) best = std::abs(s.along - t.along);
  while (!queue.empty()) {
    const auto [d, u] = queue.top();
    queue.pop();
    // A node is queued again whenever a shorter way to it turns up; its older, longer entries are
    // passed over here.
    if (d > dist[u]) continue;
    // Nodes leave the queue in order of distance, so none still waiting can improve on best.
    if (d >= best) break;
    for (const auto& [end, rest] : {std::pair{te.a, t.along}, std::pair{te.b, length(t.edge) - t.along}}) {
      if (u == end && d + rest < best) {
        best = d + rest;
        best_end = u;
      }
    }
    for (const int e : edges_at_[u]) {
      if (!usable(e, tracks)) continue;
      const Road& r = net_.kanten[e];
      const int v = r.a == u ? r.b : r.a;
      const double nd = d + length(e);
      if (nd < dist[v]) {
        // This may also replace a start value; the node then has a via edge and no longer counts
        // as a first node when the way is traced back.
        dist[v] = nd;
        via[v] = e;
        queue.push({nd, v});
      }
    }
  }
  if (best == kInf) return refusal::route_none;

  Route route{{}, best};
  push(route.points, from);
  push(route.points, s.at);
  // From segment 2 to 5 this adds points 3, 4, 5, and from 5 to 2 points 5, 4, 3; within one
  // segment it adds none.
  if (best_end < 0) {
    // Along the one edge both lie on.
    if (s.along <= t.along)
      for (int i = s.seg + 1; i <= t.seg; ++i) push(route.points, se.punkte[i]);
    else
      for (int i = s.seg; i > t.seg; --i) push(route.points, se.punkte[i]);
  } else {
    // The edges from the first node to best_end, found backwards.
    std::vector<int> path;
    int node = best_end;
    for (; via[node] >= 0;
         node = net_.kanten[via[node]].a == node ? net_.kanten[via[node]].b : net_.kanten[via[node]].a)
      path.push_back(via[node]);
    if (first_from_a[node])
      for (int i = s.seg; i >= 0; --i) push(route.points, se.punkte[i]);
    else
      for (std::size_t i = s.seg + 1; i < se.punkte.size(); ++i) push(route.points, se.punkte[i]);
    // node now is the first node of the way and moves along with each edge, which tells in which
    // direction that edge's points are to be read. The point shared by two edges is dropped by
    // push().
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      const Road& r = net_.kanten[*it];
      const bool forward = r.a == node;
      if (forward)
        for (const LngLat& p : r.punkte) push(route.points, p);
      else
        for (auto q = r.punkte.rbegin(); q != r.punkte.rend(); ++q) push(route.points, *q);
      node = forward ? r.b : r.a;
    }
    if (best_end == te.a)
      for (int i = 0; i <= t.seg; ++i) push(route.points, te.punkte[i]);
    else
      for (int i = static_cast<int>(te.punkte.size()) - 1; i > t.seg; --i) push(route.points, te.punkte[i]);
  }
  push(route.points, t.at);
  push(route.points, to);
  return route;
}

}  // namespace demo
