// The demo world that the map endpoints and the raster tiles draw from: road network, the
// community's places, the towns of the gazetteer, land polygons and country borders. Read once at
// start from the folder the world generator writes (strassen.json, orte.json, gazetteer.json,
// land.geojson, grenzen.geojson); all coordinates are WGS84 degrees.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct LngLat {
  double lng = 0;
  double lat = 0;
  bool operator==(const LngLat&) const = default;
};

// Great-circle distance in metres (haversine, earth radius 6371 km).
double distance_m(LngLat a, LngLat b);

// West, south, east, north.
struct Box {
  double west = 180, south = 90, east = -180, north = -90;
  void add(LngLat p);
  bool intersects(const Box& o) const {
    return west <= o.east && o.west <= east && south <= o.north && o.south <= north;
  }
};

enum class RoadClass { autobahn, bundesstrasse, landstrasse, nebenstrasse, piste };

struct Road {
  int a = 0, b = 0;  // node ids of the ends; punkte runs from a to b
  RoadClass klasse = RoadClass::nebenstrasse;
  std::string ref;   // "A 5", "" for none
  std::string name;  // "" for none
  double laenge_m = 0;
  std::vector<LngLat> punkte;
  Box box;
};

struct RoadNetwork {
  std::vector<LngLat> knoten;
  std::vector<Road> kanten;  // undirected
};

// A pin of the community.
struct Place {
  long long id = 0;
  std::string typ;
  std::string name;
  double lat = 0, lng = 0;
};

// A town of the gazetteer.
struct Town {
  std::string name;
  std::string anzeige;  // "Freiburg im Breisgau, Baden-Württemberg, Deutschland"
  double lat = 0, lng = 0;
  long long einwohner = 0;
  std::string land;  // "DE"
};

// A polygon: the outer ring first, then its holes.
struct Shape {
  std::vector<std::vector<LngLat>> rings;
  Box box;
};

struct Polyline {
  std::vector<LngLat> punkte;
  Box box;
};

// Every part is optional: a world folder that lacks a file still serves what the others give.
struct World {
  std::optional<RoadNetwork> roads;
  std::optional<std::vector<Place>> places;  // sorted by id
  std::optional<std::vector<Town>> towns;    // sorted by population, largest first
  std::optional<std::vector<Shape>> land;
  std::optional<std::vector<Polyline>> borders;
};

using json = nlohmann::json;

// The parsers of the single files; they throw std::exception on malformed content.
RoadNetwork parse_roads(const json& doc);
std::vector<Place> parse_places(const json& doc);
std::vector<Town> parse_towns(const json& doc);
// Polygons and MultiPolygons of a FeatureCollection.
std::vector<Shape> parse_shapes(const json& doc);
// LineStrings and MultiLineStrings of a FeatureCollection.
std::vector<Polyline> parse_lines(const json& doc);

// Reads what the folder holds. A file that is missing or malformed leaves its part empty and adds
// one line to `problems`; the world is never refused as a whole.
World load_world(const std::filesystem::path& dir, std::vector<std::string>& problems);

}  // namespace demo
