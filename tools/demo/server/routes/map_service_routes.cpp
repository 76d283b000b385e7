// The map service's routes: GET pois/kacheln (qvp-poi/v1), POST geocode, route-calculate and meldung
// (tarnholm-community/v1); and for tests GET /__control/meldungen and /__control/kacheln.
#include <cmath>
#include <cstdlib>

#include "geocode.hpp"
#include "input.hpp"
#include "map_service.hpp"
#include "pins.hpp"
#include "routes.hpp"

namespace demo {

namespace {

// The pin tiles go as deep as the app asks: map zoom − 2, at most 18.
constexpr int kPinMaxLevel = 18;
// Counted with characters(), not in bytes, and inclusive: 200 characters pass, 201 are refused.
// The text of refusal::query_long repeats the number, so the two change together.
constexpr std::size_t kQueryMaxCharacters = 200;
// Inclusive as well: route_reply accepts lists of 2 to 50 points.
constexpr std::size_t kRouteMaxPoints = 50;

// A number sent as a JSON number or as text holding one; nothing for anything else.
std::optional<double> number(const json& v) {
  double d = 0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const std::string s = v.get<std::string>();
    char* end = nullptr;
    // Without the empty check strtod would convert nothing and stop at the terminator, and ""
    // would pass as 0.
    if (s.empty() || s.size() > 40) return std::nullopt;
    d = std::strtod(s.c_str(), &end);
    // Text left over after the number refuses the whole value: "47.5" passes, "47.5N" and "47.5 "
    // do not. Leading blanks pass, because strtod skips them.
    if (*end != '\0') return std::nullopt;
  } else {
    return std::nullopt;
  }
  // strtod also reads "nan" and "inf" and turns "1e999" into infinity; none of these may reach the
  // range checks, where a NaN would slip through every comparison.
  return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// The position in fields "lat" and "lng" of an object, when both are in range.
std::optional<LngLat> position(const json& o) {
  // The contains tests must come first: operator[] on a const json object has no defined result
  // for a missing key.
  if (!o.is_object() || !o.contains("lat") || !o.contains("lng")) return std::nullopt;
  const auto lat = number(o["lat"]), lng = number(o["lng"]);
  // The limits belong to the range: a latitude of 90 is accepted, 90.5 is not.
  if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180) return std::nullopt;
  // LngLat takes the longitude first, the reverse of the order read above.
  return LngLat{*lng, *lat};
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // For "  Ulm " the first kept index is 2 and the last is 4, so the length is 4 - 2 + 1 = 3.
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

Reply pin_tile_reply(const Call& c, const MapService& map) {
  if (!map.world().places) return refused(refusal::world_missing);
  TileId t;
  for (const auto& [name, into] : {std::pair{"z", &t.z}, std::pair{"x", &t.x}, std::pair{"y", &t.y}}) {
    // A missing and a repeated parameter are both refused, so there is never a choice between two
    // values of z, x or y.
    if (c.req.get_param_value_count(name) != 1) return refused(refusal::tile_invalid);
    const auto v = parse_tile_number(c.req.get_param_value(name));
    if (!v) return refused(refusal::tile_invalid);
    *into = *v;
  }
  // Checked after the loop because it needs the complete tile, not one number at a time.
  if (!valid_tile(t, kPinMaxLevel)) return refused(refusal::tile_invalid);
  return json_reply(pin_tile(*map.world().places, t));
}

Reply geocode_reply(const Call& c, const MapService& map) {
  if (!map.world().towns) return refused(refusal::world_missing);
  const std::string query = trimmed(c.text("query"));
  // Tests the trimmed text, so a query of blanks counts as missing.
  if (query.empty()) return refused(refusal::query_missing);
  if (characters(query) > kQueryMaxCharacters) return refused(refusal::query_long);
  const Town* town = geocode(*map.world().towns, query);
  if (!town) return refused(refusal::place_unknown);
  return json_reply({{"latitude", town->lat}, {"longitude", town->lng}, {"display_name", town->anzeige}});
}

Reply route_reply(const Call& c, const MapService& map) {
  if (!map.router()) return refused(refusal::world_missing);
  // An absent "points" becomes null here and fails the is_array test below.
  const json points = c.body.value("points", json());
  if (!points.is_array() || points.size() < 2 || points.size() > kRouteMaxPoints)
    return refused(refusal::points_invalid);
  std::vector<LngLat> at;
  for (const json& p : points) {
    const auto pos = position(p);
    if (!pos) return refused(refusal::points_invalid);
    // Every point is validated, including those between start and goal that the route call does
    // not use; one bad point refuses the request.
    at.push_back(*pos);
  }
  double difficulty = 1;
  if (c.body.contains("difficulty")) {
    const auto d = number(c.body["difficulty"]);
    if (!d || *d < 1 || *d > 5) return refused(refusal::difficulty_invalid);
    difficulty = *d;
  }
  // Only the first and last points are routed, and the difficulty shrinks to a yes or no: 2.9
  // gives false, 3 gives true, and a request without the field counts as 1, so false.
  const auto route = map.router()->route(at.front(), at.back(), difficulty >= 3);
  if (!route) return refused(route.refusal());
  json out = json::array();
  for (const LngLat& p : route->points) out.push_back({{"lat", p.lat}, {"lng", p.lng}});
  return json_reply({{"points", std::move(out)}, {"laenge_m", std::round(route->metres)}});
}

Reply report_reply(const Call& c, const Account& account, HazardReports& hazards) {
  const std::string art = c.text("art");
  // The match is exact, so "Stau" is refused. The message of report_kind_invalid lists the same
  // four words.
  if (art != "sperrung" && art != "stau" && art != "furt" && art != "sonstiges")
    return refused(refusal::report_kind_invalid);
  // lat and lng lie at the top level of the body, beside art.
  const auto pos = position(c.body);
  if (!pos) return refused(refusal::position_invalid);
  const int id = hazards.add({0, art, pos->lat, pos->lng, account.id, ""});
  return json_reply({{"ok", true}, {"id", id}, {"message", "Danke, deine Meldung ist angekommen."}});
}

}  // namespace

void add_map_service_routes(Router& router, Services& s, MapService& map) {
  // Every map route wants a signed-in member; the token is checked before anything else.
  const auto signed_in = [&s](auto answer) {
    // answer is captured by value because the returned handler outlives this call; s and map are
    // held by reference and must outlive the router's handlers.
    return [&s, answer](const Call& c) {
      const auto account = s.store.account_for(c.bearer(), s.clock.now());
      if (!account) return refused(account.refusal());
      return answer(c, *account);
    };
  };
  router.get(kPoiV1 + "pois/kacheln",
             signed_in([&map](const Call& c, const Account&) { return pin_tile_reply(c, map); }));
  router.post(kCommunityV1 + "geocode",
              signed_in([&map](const Call& c, const Account&) { return geocode_reply(c, map); }));
  router.post(kCommunityV1 + "route-calculate",
              signed_in([&map](const Call& c, const Account&) { return route_reply(c, map); }));
  router.post(kCommunityV1 + "meldung",
              signed_in([&s](const Call& c, const Account& a) { return report_reply(c, a, s.hazards); }));
}

void add_map_service_control_routes(Router& router, Services& s, MapService& map) {
  s.control.on_clear([&s] { s.hazards.clear(); });
  router.get("/__control/meldungen", [&s](const Call&) { return json_reply(s.hazards.list()); });
  router.get("/__control/kacheln", [&map](const Call&) { return json_reply(map.tile_stats()); });
}

}  // namespace demo
