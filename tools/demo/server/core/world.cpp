/*
 * Turns the JSON files of a world folder into the structs that maps are drawn from. load_world
 * runs each file through read_json and its parser and catches what they throw, so one bad value
 * costs that whole file but none of the others. Coordinates pass through position(), which
 * enforces the degree ranges, and the parsers of roads, shapes and lines grow a bounding box from
 * the same points.
 */
#include "world.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace demo {

double distance_m(LngLat a, LngLat b) {
  constexpr double kRadius = 6371000.0, kRad = 3.14159265358979323846 / 180.0;
  const double dphi = (b.lat - a.lat) * kRad, dlambda = (b.lng - a.lng) * kRad;
  const double h = std::sin(dphi / 2) * std::sin(dphi / 2) +
                   std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dlambda / 2) * std::sin(dlambda / 2);
  // For points on opposite sides of the earth, rounding can push the root just above 1, where asin
  // gives NaN; min holds it at 1.
  return 2 * kRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// A fresh box is inside out (west 180, east -180), so the first point added sets all four edges.
void Box::add(LngLat p) {
  west = std::min(west, p.lng);
  east = std::max(east, p.lng);
  south = std::min(south, p.lat);
  north = std::max(north, p.lat);
}

namespace {

// Expects longitude first, as GeoJSON does. at() throws when a number is missing; further elements
// such as a height are ignored.
LngLat position(const json& pair) {
  const LngLat p{pair.at(0).get<double>(), pair.at(1).get<double>()};
  if (!std::isfinite(p.lng) || !std::isfinite(p.lat) || std::abs(p.lng) > 180 || std::abs(p.lat) > 90)
    throw std::runtime_error("coordinate out of range");
  return p;
}

std::vector<LngLat> positions(const json& list) {
  std::vector<LngLat> out;
  out.reserve(list.size());
  for (const json& pair : list) out.push_back(position(pair));
  return out;
}

RoadClass road_class(const std::string& name) {
  if (name == "autobahn") return RoadClass::autobahn;
  if (name == "bundesstrasse") return RoadClass::bundesstrasse;
  if (name == "landstrasse") return RoadClass::landstrasse;
  if (name == "nebenstrasse") return RoadClass::nebenstrasse;
  if (name == "piste") return RoadClass::piste;
  throw std::runtime_error("unknown road class \"" + name + "\"");
}

// The geometries of a FeatureCollection whose type is one of the two given.
template <class Each>
void each_geometry(const json& doc, const char* single, const char* multi, Each each) {
  // A multi geometry is handed over part by part, so the callback sees the same coordinate layout
  // in both cases. A null geometry, which GeoJSON allows, is skipped, as are geometries of other
  // types.
  for (const json& feature : doc.at("features")) {
    const json& g = feature.at("geometry");
    if (g.is_null()) continue;
    const std::string type = g.at("type").get<std::string>();
    if (type == single) each(g.at("coordinates"));
    else if (type == multi)
      for (const json& part : g.at("coordinates")) each(part);
  }
}

json read_json(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  // Whole into memory first: parsing from the stream is many times slower.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return json::parse(text);
}

}  // namespace

RoadNetwork parse_roads(const json& doc) {
  RoadNetwork net;
  net.knoten = positions(doc.at("knoten"));
  const int nodes = static_cast<int>(net.knoten.size());
  for (const json& k : doc.at("kanten")) {
    Road r;
    r.a = k.at("a").get<int>();
    r.b = k.at("b").get<int>();
    // Must come before the fallback below, which uses both ids as indices into knoten.
    if (r.a < 0 || r.a >= nodes || r.b < 0 || r.b >= nodes) throw std::runtime_error("edge with an unknown node");
    r.klasse = road_class(k.at("klasse").get<std::string>());
    r.ref = k.value("ref", "");
    r.name = k.value("name", "");
    r.laenge_m = k.at("laenge_m").get<double>();
    r.punkte = positions(k.at("punkte"));
    // An edge with no points or just one becomes a straight line between its end nodes, so each
    // road kept has at least two points and a filled box.
    if (r.punkte.size() < 2) r.punkte = {net.knoten[r.a], net.knoten[r.b]};
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(r.laenge_m >= 0)) throw std::runtime_error("negative edge length");
    for (const LngLat& p : r.punkte) r.box.add(p);
    net.kanten.push_back(std::move(r));
  }
  return net;
}

std::vector<Place> parse_places(const json& doc) {
  std::vector<Place> places;
  for (const json& o : doc) {
    Place p;
    p.id = o.at("id").get<long long>();
    p.typ = o.value("typ", "");
    p.name = o.value("name", "");
    // Packed as a [lng, lat] pair to share the range check of position(); a bad coordinate here
    // throws and ends the whole parse.
    const LngLat at = position(json::array({o.at("lng"), o.at("lat")}));
    p.lat = at.lat;
    p.lng = at.lng;
    places.push_back(std::move(p));
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.id < b.id; });
  return places;
}

std::vector<Town> parse_towns(const json& doc) {
  std::vector<Town> towns;
  for (const json& o : doc) {
    Town t;
    t.name = o.at("name").get<std::string>();
    t.anzeige = o.value("anzeige", t.name);
    const LngLat at = position(json::array({o.at("lng"), o.at("lat")}));
    t.lat = at.lat;
    t.lng = at.lng;
    // The default's type decides the type value() returns, so 0LL reads the number as long long
    // and a plain 0 would read it as int.
    t.einwohner = o.value("einwohner", 0LL);
    t.land = o.value("land", "");
    if (!t.name.empty()) towns.push_back(std::move(t));
  }
  // Stable, so towns with equal population, including those without one (0), keep the order of the
  // file.
  std::stable_sort(towns.begin(), towns.end(), [](const Town& a, const Town& b) { return a.einwohner > b.einwohner; });
  return towns;
}

std::vector<Shape> parse_shapes(const json& doc) {
  std::vector<Shape> shapes;
  each_geometry(doc, "Polygon", "MultiPolygon", [&](const json& polygon) {
    Shape s;
    for (const json& ring : polygon) {
      s.rings.push_back(positions(ring));
      for (const LngLat& p : s.rings.back()) s.box.add(p);
    }
    // Just the outer ring decides: with fewer than three points it encloses no area and the
    // polygon is dropped, holes included. Hole rings are kept at any length.
    if (!s.rings.empty() && s.rings.front().size() >= 3) shapes.push_back(std::move(s));
  });
  return shapes;
}

std::vector<Polyline> parse_lines(const json& doc) {
  std::vector<Polyline> lines;
  each_geometry(doc, "LineString", "MultiLineString", [&](const json& line) {
    Polyline l;
    l.punkte = positions(line);
    for (const LngLat& p : l.punkte) l.box.add(p);
    if (l.punkte.size() >= 2) lines.push_back(std::move(l));
  });
  return lines;
}

World load_world(const std::filesystem::path& dir, std::vector<std::string>& problems) {
  World w;
  // `into` is assigned after reading and parsing have both succeeded, so a throw leaves the
  // optional empty instead of half filled, and the next file still gets its turn.
  const auto part = [&](const char* name, auto parse, auto& into) {
    const auto file = dir / name;
    try {
      into = parse(read_json(file));
    } catch (const std::exception& e) {
      problems.push_back(file.string() + ": " + e.what());
    }
  };
  part("strassen.json", parse_roads, w.roads);
  part("orte.json", parse_places, w.places);
  part("gazetteer.json", parse_towns, w.towns);
  part("land.geojson", parse_shapes, w.land);
  part("grenzen.geojson", parse_lines, w.borders);
  return w;
}

}  // namespace demo
