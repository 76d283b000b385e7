// The demo server's map parts without HTTP: tile arithmetic, pin clusters, geocoding, routes over
// the fixture world (tools/demo/tests/fixtures/world) and the raster tiles drawn from it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "geocode.hpp"
#include "pins.hpp"
#include "raster.hpp"
#include "routing.hpp"
#include "tiles.hpp"
#include "world.hpp"

namespace demo {
namespace {

// Loaded on first use and shared by the tests of this process, so they must leave it unchanged. A
// problem in the fixture is reported as a failure of whichever test asks first.
const World& fixture_world() {
  static const World world = [] {
    std::vector<std::string> problems;
    World w = load_world(QV_TEST_WORLD_DIR, problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    return w;
  }();
  return world;
}

// ---- Tiles ----------------------------------------------------------------------------------------

TEST(TileMath, TileOfKnownPositions) {
  // For example, longitude 7.8522 at zoom 10 gives (7.8522 + 180) / 360 * 1024 = 534.3, so column
  // 534; at zoom 14 the factor is 16384 and the column 8549. Rows count from the north.
  struct Case {
    LngLat at;
    int z;
    TileId expected;
  };
  for (const Case& c :
       {Case{{7.8522, 47.9959}, 10, {10, 534, 355}}, Case{{7.8522, 47.9959}, 14, {14, 8549, 5695}},
        Case{{13.4, 52.52}, 12, {12, 2200, 1343}}, Case{{0, 0}, 1, {1, 1, 1}}, Case{{0, 0}, 0, {0, 0, 0}},
        // The edges of the world stay inside it, also beyond the Mercator limit.
        Case{{-180, 89}, 2, {2, 0, 0}}, Case{{180, -89}, 2, {2, 3, 3}}})
    EXPECT_EQ(tile_of(c.at, c.z), c.expected) << c.at.lng << "," << c.at.lat << " z" << c.z;
}

// tile_box and tile_of must be inverse to each other: the middle of a tile's box has to lead back
// to the same tile, from the whole world at zoom 0 down to zoom 18.
TEST(TileMath, BoxAndTileAgree) {
  for (const TileId t : {TileId{0, 0, 0}, TileId{5, 16, 10}, TileId{12, 2200, 1343}, TileId{18, 136000, 90000}}) {
    const Box b = tile_box(t);
    EXPECT_LT(b.west, b.east);
    EXPECT_LT(b.south, b.north);
    EXPECT_EQ(tile_of({(b.west + b.east) / 2, (b.south + b.north) / 2}, t.z), t);
    // Just inside the north-west corner still belongs to the tile.
    EXPECT_EQ(tile_of({b.west + 1e-9, b.north - 1e-9}, t.z), t);
  }
}

// A level z has 2^z columns and rows, numbered from 0: at zoom 18 the last is 262143, at zoom 2 it
// is 3. The second argument is the deepest level allowed, so zoom 19 fails even for tile 0/0.
TEST(TileMath, ValidTilesAndNumbers) {
  EXPECT_TRUE(valid_tile({0, 0, 0}, 18));
  EXPECT_TRUE(valid_tile({18, 262143, 262143}, 18));
  EXPECT_FALSE(valid_tile({18, 262144, 0}, 18));
  EXPECT_FALSE(valid_tile({19, 0, 0}, 18));
  EXPECT_FALSE(valid_tile({2, 4, 0}, 18));
  EXPECT_FALSE(valid_tile({-1, 0, 0}, 18));
  EXPECT_FALSE(valid_tile({3, -1, 0}, 18));

  // Only plain digits are taken: no sign, space, fraction or exponent, though leading zeros are
  // fine. 1234567890 is refused although it would fit into a 32-bit int, so the limit is tighter
  // than overflow alone would need.
  const std::map<std::string, std::optional<int>> numbers = {{"0", 0},
                                                             {"7", 7},
                                                             {"262143", 262143},
                                                             {"007", 7},
                                                             {"", std::nullopt},
                                                             {"-1", std::nullopt},
                                                             {"+1", std::nullopt},
                                                             {"1.5", std::nullopt},
                                                             {"1e3", std::nullopt},
                                                             {" 1", std::nullopt},
                                                             {"abc", std::nullopt},
                                                             {"1234567890", std::nullopt},
                                                             {"99999999999999999999", std::nullopt}};
  for (const auto& [text, expected] : numbers) EXPECT_EQ(parse_tile_number(text), expected) << '"' << text << '"';
}

// ---- Pin tiles ------------------------------------------------------------------------------------

std::vector<Place> random_places(int count) {
  // The fixed seed gives the same places on every run of a build, so a failure can be repeated.
  // The standard leaves the distribution's algorithm open, so another library may produce other
  // positions.
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> lat(47.5, 49.0), lng(7.5, 10.0), near(-0.0005, 0.0005);
  const std::vector<std::string> types = {"stellplatz", "trail", "wasser", "castles", ""};
  std::vector<Place> places;
  for (int i = 0; i < count; ++i) {
    // Every fourth place stands almost on top of the one before.
    const bool twin = i % 4 == 3;
    // The first twin is i = 3, so places.back() always has an element to refer to. The shift is at
    // most 0.0005 degrees each way, about 55 m in latitude.
    const double la = twin ? places.back().lat + near(rng) : lat(rng);
    const double ln = twin ? places.back().lng + near(rng) : lng(rng);
    // Types repeat every five places, so a twin always differs in type from the place beside it,
    // and clusters get mixed counts. The empty type is among them and has to be counted as well.
    places.push_back({1000 + i, types[i % types.size()], "Ort " + std::to_string(i), la, ln});
  }
  return places;
}

// Asks for every tile that holds a place and adds up single pins and cluster counts. The sum must
// be 3000 at each level, which shows both places lost at tile edges and places counted twice.
TEST(PinTiles, EveryPlaceOnceAndCountsAddUp) {
  const std::vector<Place> places = random_places(3000);
  for (const int z : {0, 3, 6, 8, 10, 12, 13, 14, 16, 18}) {
    // The tiles that hold places at this level.
    std::set<std::pair<int, int>> tiles;
    // The set keeps each tile once; asking for a tile twice would count its places twice.
    for (const Place& p : places) {
      const TileId t = tile_of({p.lng, p.lat}, z);
      tiles.insert({t.x, t.y});
    }
    std::set<long long> singles;
    long long total = 0;
    int clusters = 0;
    for (const auto& [x, y] : tiles) {
      const json answer = pin_tile(places, {z, x, y});
      const Box box = tile_box({z, x, y});
      for (const json& p : answer.at("p")) {
        // insert() reports false for an id seen before, in this tile or another of the same level.
        // Clusters carry no ids, so a place that is both single and in a cluster shows only in the
        // total.
        EXPECT_TRUE(singles.insert(p.at(0).get<long long>()).second) << "place " << p.at(0) << " twice at z" << z;
        ++total;
        ASSERT_EQ(p.size(), 5u);
        // The places lie at latitude 47.5 to 49 and longitude 7.5 to 10, so swapped values would
        // fall outside the box. At zoom 0 the box covers both ranges, so only the finer levels can
        // tell.
        EXPECT_TRUE(p.at(1).get<double>() <= box.north && p.at(1).get<double>() >= box.south) << "latitude first";
      }
      for (const json& b : answer.at("b")) {
        ++clusters;
        const long long n = b.at(2).get<long long>();
        // A place on its own must come as a pin under "p", not as a cluster of one.
        EXPECT_GE(n, 2);
        long long by_type = 0;
        for (const auto& [type, count] : b.at(3).items()) by_type += count.get<long long>();
        EXPECT_EQ(by_type, n) << "counts by type add up to the count";
        // A cluster's position is computed from its members, not copied from a place, so it gets a
        // little slack at the edges that single pins do not.
        EXPECT_TRUE(b.at(0).get<double>() <= box.north + 1e-6 && b.at(0).get<double>() >= box.south - 1e-6);
        EXPECT_TRUE(b.at(1).get<double>() <= box.east + 1e-6 && b.at(1).get<double>() >= box.west - 1e-6);
        total += n;
      }
    }
    EXPECT_EQ(total, static_cast<long long>(places.size())) << "z" << z;
    // From this level on even the twins, some metres apart, must come as single pins. Up to zoom
    // 10 the 3000 places have to form clusters; for levels in between nothing is expected either
    // way.
    if (z >= kSingleFromLevel) {
      EXPECT_EQ(clusters, 0) << "z" << z;
    }
    if (z <= 10) {
      EXPECT_GT(clusters, 0) << "z" << z;
    }
  }
}

// Three places lie within 0.00002 degrees of each other. The fourth is in another tile at zoom 8,
// column 135 instead of 133, and so must not show up in the counts.
TEST(PinTiles, AnswerShape) {
  const std::vector<Place> places = {{5, "stellplatz", "Am Bach", 47.99, 7.85},
                                     {6, "trail", "", 47.99001, 7.85001},
                                     {7, "castles", "Burg", 47.99002, 7.85002},
                                     {8, "wasser", "Quelle", 48.9, 9.9}};
  const json coarse = pin_tile(places, tile_of({7.85, 47.99}, 8));
  EXPECT_EQ(coarse.at("p"), json::array());
  ASSERT_EQ(coarse.at("b").size(), 1u);
  const json& b = coarse.at("b")[0];
  // The position is the middle of the three members: (47.99 + 47.99001 + 47.99002) / 3 = 47.99001,
  // and the longitude likewise.
  EXPECT_NEAR(b[0].get<double>(), 47.99001, 1e-6);
  EXPECT_NEAR(b[1].get<double>(), 7.85001, 1e-6);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], (json{{"castles", 1}, {"stellplatz", 1}, {"trail", 1}}));

  const json fine = pin_tile(places, tile_of({7.85, 47.99}, 16));
  EXPECT_EQ(fine.at("b"), json::array());
  // Each pin is id, latitude, longitude, type and name, in the order of `places`. An empty name is
  // still sent, so the app can rely on five fields.
  EXPECT_EQ(fine.at("p"), (json{{5, 47.99, 7.85, "stellplatz", "Am Bach"},
                                {6, 47.99001, 7.85001, "trail", ""},
                                {7, 47.99002, 7.85002, "castles", "Burg"}}));
  // A tile without places still has both keys, each with an empty array.
  EXPECT_EQ(pin_tile(places, {16, 0, 0}), (json{{"p", json::array()}, {"b", json::array()}}));
}

// ---- Geocoding ------------------------------------------------------------------------------------

TEST(Geocode, MatchingTable) {
  const auto& towns = *fixture_world().towns;
  // The spellings with ü, ue and u must all find the town, in line with the two foldings checked
  // in FoldedNames. An exact name beats a longer one, a prefix goes to the larger town, and words
  // from the middle of a name or from the display name count too.
  const std::map<std::string, std::string> expected = {
      {"München", "München"},
      {"muenchen", "München"},
      {"MÜNCHEN", "München"},
      {"Munchen", "München"},
      {"  münchen  ", "München"},
      {"münch", "München"},  // prefix: the larger of München and Münchenbernsdorf
      {"Münchenb", "Münchenbernsdorf"},
      {"freiburg", "Freiburg im Breisgau"},  // not the village called just Freiburg
      {"Freiburg, Niedersachsen", "Freiburg"},
      {"frei", "Freiburg im Breisgau"},  // prefix of Freiberg too, which is smaller
      {"Freiberg", "Freiberg"},
      {"FREIBURG IM BREISGAU", "Freiburg im Breisgau"},
      {"zurich", "Zürich"},
      {"Zuerich", "Zürich"},
      {"garmisch partenkirchen", "Garmisch-Partenkirchen"},
      {"partenkirchen", "Garmisch-Partenkirchen"},
      {"Muehlheim", "Mühlheim an der Donau"},
      {"lindau", "Lindau (Bodensee)"},
      {"Bodensee", "Lindau (Bodensee)"},
      {"Vorarlberg", "Bregenz"},  // only in the display name
      {"wien", "Wien"},
  };
  for (const auto& [query, name] : expected) {
    // Null means no match, so the assertion has to end the test before the name is read.
    const Town* t = geocode(towns, query);
    ASSERT_NE(t, nullptr) << query;
    EXPECT_EQ(t->name, name) << query;
  }
  // A blank query must not count as a prefix of every name, bytes that are not UTF-8 must not
  // break the folding, and extra words must not be dropped to reach München.
  for (const std::string query : {"", "   ", "Atlantis", "xyz123", "\xff\xfe", "München Hauptbahnhof Gleis 3"})
    EXPECT_EQ(geocode(towns, query), nullptr) << query;
}

TEST(Geocode, FoldedNames) {
  // With true, umlauts become two letters (ü to ue), with false they lose their dots (ü to u); ß
  // becomes ss both ways. Runs of spaces and punctuation shrink to one space, and none is left at
  // the ends.
  EXPECT_EQ(fold_name("Straße  Über-Äcker!", true), "strasse ueber aecker");
  EXPECT_EQ(fold_name("Straße  Über-Äcker!", false), "strasse uber acker");
  EXPECT_EQ(fold_name("Île-de-France", true), "ile de france");
  EXPECT_EQ(fold_name("  ", true), "");
}

// ---- Routes ---------------------------------------------------------------------------------------

const LngLat kFreiburg{7.8522, 47.9959}, kOffenburg{7.9407, 48.4732}, kEmmendingen{7.8492, 48.1211},
    kFeldberg{8.004, 47.874}, kLindau{9.6844, 47.546};

// Every point of a route but the first and last two lies on the geometry of some edge.
void expect_along_roads(const Route& r, const RoadNetwork& net) {
  // Positions are compared exactly, without tolerance. That works only as long as the router
  // copies the points of the network unchanged into the route.
  std::set<std::pair<double, double>> vertices;
  double longest = 0;
  for (const Road& road : net.kanten) {
    for (const LngLat& p : road.punkte) vertices.insert({p.lng, p.lat});
    for (std::size_t i = 0; i + 1 < road.punkte.size(); ++i)
      longest = std::max(longest, distance_m(road.punkte[i], road.punkte[i + 1]));
  }
  // In a helper, ASSERT leaves only the helper; the calling test goes on after it.
  ASSERT_GE(r.points.size(), 2u);
  // The first two and last two points are the given position and the place where the route joins
  // or leaves the road, which need not be a vertex. Of six points, 2 and 3 are checked; of four or
  // fewer, none.
  for (std::size_t i = 2; i + 2 < r.points.size(); ++i)
    EXPECT_TRUE(vertices.count({r.points[i].lng, r.points[i].lat})) << "point " << i << " is not on a road";
  // Continuous: no jump longer than the longest segment of the network.
  for (std::size_t i = 1; i < r.points.size(); ++i)
    EXPECT_LE(distance_m(r.points[i - 1], r.points[i]), longest + 1) << "jump before point " << i;
}

// True only when p is itself a point of the route, compared exactly. A route that runs past p in
// the middle of a segment does not count, so the tests must name vertices of the fixture's roads.
bool passes(const Route& r, LngLat p) {
  return std::find(r.points.begin(), r.points.end(), p) != r.points.end();
}

TEST(Routing, ShortestWayAlongTheRoadsFromPointToPoint) {
  const RoadNetwork& net = *fixture_world().roads;
  const RoadRouter router(net);
  // Slightly off the nodes, as a position fix would be.
  const LngLat from{7.853, 47.9965}, to{7.9395, 48.4725};
  const auto r = router.route(from, to, false);
  ASSERT_TRUE(r) << r.refusal().code;
  // The route starts and ends at the positions asked for, not at the nearest points on the road.
  EXPECT_EQ(r->points.front(), from);
  EXPECT_EQ(r->points.back(), to);
  expect_along_roads(*r, net);
  // Through Emmendingen on the B 3 (53.7 km), not the longer A 5 (62.6 km).
  EXPECT_TRUE(passes(*r, kEmmendingen));
  EXPECT_TRUE(passes(*r, LngLat{7.9, 48.3}));
  EXPECT_FALSE(passes(*r, LngLat{7.75, 48.3}));
  // The tolerance leaves room for the stretches to and from the road, yet the A 5 would miss it by
  // almost 9 km.
  EXPECT_NEAR(r->metres, 53730, 300);

  // The way back is the same way reversed.
  const auto back = router.route(to, from, false);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->metres, r->metres, 1);
  std::vector<LngLat> reversed(back->points.rbegin(), back->points.rend());
  // Compared point by point, so the joining points at both ends must also come out identical in
  // either direction.
  EXPECT_EQ(reversed, r->points);
}

TEST(Routing, TracksOnlyFromDifficultyThree) {
  const RoadNetwork& net = *fixture_world().roads;
  const RoadRouter router(net);
  const LngLat track_point{7.93, 47.93};  // on the Zastlerpfad, a track

  // The third argument admits tracks; this call and the one below differ in nothing else.
  const auto with_tracks = router.route(kFreiburg, kFeldberg, true);
  ASSERT_TRUE(with_tracks);
  EXPECT_TRUE(passes(*with_tracks, track_point));
  EXPECT_NEAR(with_tracks->metres, 17660, 200);
  expect_along_roads(*with_tracks, net);

  // Without tracks: to the nearest road instead, then the last stretch off the network.
  const auto without = router.route(kFreiburg, kFeldberg, false);
  ASSERT_TRUE(without);
  EXPECT_FALSE(passes(*without, track_point));
  EXPECT_FALSE(passes(*without, LngLat{8.08, 47.885}));
  // The route must still end at the destination itself, although no permitted road reaches it.
  EXPECT_EQ(without->points.back(), kFeldberg);
  EXPECT_TRUE(passes(*without, LngLat{8.0, 47.95}));  // along the Höllentalstraße
}

TEST(Routing, BothEndsOnOneEdge) {
  const RoadRouter router(*fixture_world().roads);
  // Two points on the A 5 between its bends: straight along it, no detour through a node.
  const LngLat a{7.72, 48.18}, b{7.745, 48.28};
  const auto r = router.route(a, b, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->points.front(), a);
  EXPECT_EQ(r->points.back(), b);
  // The straight line between the two points is about 11.3 km, so the limit leaves some 700 m; a
  // way out to a node and back would exceed it.
  EXPECT_LT(r->metres, 12000);
  EXPECT_FALSE(passes(*r, kFreiburg));
  EXPECT_FALSE(passes(*r, kOffenburg));
}

// The code tells the causes apart: a start too far from any road, a destination too far from any
// road, and two ends near roads that no path connects. The last is tried in both directions.
TEST(Routing, Refusals) {
  const RoadRouter router(*fixture_world().roads);
  struct Case {
    LngLat from, to;
    std::string_view code;
  };
  for (const Case& c : {Case{kFreiburg, kLindau, "tc_keine_route"},  // another, unconnected network part
                        Case{{0, 0}, kFreiburg, "tc_start_abseits"}, Case{kFreiburg, {13.4, 52.52}, "tc_ziel_abseits"},
                        Case{kLindau, kFreiburg, "tc_keine_route"}}) {
    // Tracks are admitted here, so a missing connection cannot be put down to tracks being left
    // out.
    const auto r = router.route(c.from, c.to, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.refusal().code, c.code);
  }
  // Within 30 km of a road counts: a point 20 km east of Donaueschingen.
  EXPECT_TRUE(router.route(kFreiburg, {8.765, 47.953}, false));
}

// ---- Raster tiles ---------------------------------------------------------------------------------

struct Image {
  // Decodes a PNG held in memory. The object owns the surface and releases it in the destructor,
  // so it must not be copied.
  explicit Image(const std::string& png) {
    std::size_t offset = 0;
    // The callback's state: the bytes and how far they have been read. It can live on the stack
    // because cairo calls back only while the surface is being created.
    const std::pair<const std::string*, std::size_t*> source{&png, &offset};
    surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* s = static_cast<std::pair<const std::string*, std::size_t*>*>(closure);
          // A PNG that is cut short ends in a read error, which ok() then shows, instead of a read
          // past the end of the string.
          if (*s->second + length > s->first->size()) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(s->first->data() + *s->second, length, data);
          *s->second += length;
          return CAIRO_STATUS_SUCCESS;
        },
        const_cast<void*>(static_cast<const void*>(&source)));
  }
  ~Image() { cairo_surface_destroy(surface); }
  // cairo hands back a surface in an error state and not null when decoding fails, so this has to
  // be asked before the size or the pixels are used.
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  // 0xRRGGBB of a pixel.
  unsigned pixel(int x, int y) const {
    // cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // The stride is in bytes, so the row is found before the cast to 32-bit pixels. The mask drops
    // the top byte, which holds alpha or nothing. x and y are not checked and must lie inside the
    // image.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // Pixels of roughly this colour.
  int count(unsigned colour, int tolerance = 8) const {
    // Tiles are square, so the width serves for both directions.
    int n = 0;
    for (int y = 0; y < width(); ++y)
      for (int x = 0; x < width(); ++x) {
        const unsigned p = pixel(x, y);
        bool near = true;
        // Each channel is compared on its own. For 0xf2efe9 and tolerance 8, red may lie from 0xea
        // to 0xfa; one channel outside its range rules the pixel out.
        for (int shift : {0, 8, 16})
          near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= tolerance;
        n += near;
      }
    return n;
  }
  cairo_surface_t* surface;
};

// These must equal the renderer's own colours: the sea is compared without tolerance below.
constexpr unsigned kSeaColour = 0xaad3df, kLandColour = 0xf2efe9;

TEST(RasterTiles, SeaLandRoadsAndNames) {
  const TileRenderer renderer(fixture_world());
  // North Sea, off the fixture's coast: only sea.
  const Image sea(renderer.render(tile_of({4.0, 54.5}, 7)));
  ASSERT_TRUE(sea.ok());
  EXPECT_EQ(sea.width(), kTileSize);
  // Every single pixel must match exactly, so a stray label, road or piece of coast fails the
  // test.
  EXPECT_EQ(sea.count(kSeaColour, 0), kTileSize * kTileSize);

  // Freiburg at zoom 10: land with roads, the town's name in dark letters.
  const Image freiburg(renderer.render(tile_of({7.8522, 47.9959}, 10)));
  ASSERT_TRUE(freiburg.ok());
  EXPECT_GT(freiburg.count(kLandColour), kTileSize * kTileSize / 3);
  // Two road colours are counted together. The wider tolerance takes in pixels whose colour is
  // slightly blended at the edges of a line.
  EXPECT_GT(freiburg.count(0xfcd6a4, 12) + freiburg.count(0xe892a2, 12), 50) << "roads";
  EXPECT_GT(freiburg.count(0x222222, 40), 30) << "letters";

  // The lake (a hole in the land) is water.
  const Image lake(renderer.render(tile_of({9.3, 47.63}, 12)));
  const TileId t = tile_of({9.3, 47.63}, 12);
  // world_x counts in tiles: longitude 9.3 at zoom 12 is 189.3 / 360 * 4096 = 2153.81, so the
  // point lies in column 2153, at 0.81 of the tile's width. The row works the same way.
  const int px = static_cast<int>((world_x(9.3, 12) - t.x) * kTileSize),
            py = static_cast<int>((world_y(47.63, 12) - t.y) * kTileSize);
  EXPECT_EQ(lake.pixel(px, py), kSeaColour);

  // Deep zoom: far-away coordinates do not break the drawing.
  const Image deep(renderer.render(tile_of({7.86, 48.06}, 19)));
  ASSERT_TRUE(deep.ok());
  EXPECT_GT(deep.count(0xfcd6a4, 12), 1000) << "the B 3 fills much of the tile";
}

TEST(RasterTiles, NamesByPopulationWithoutOverlap) {
  const TileRenderer renderer(fixture_world());
  EXPECT_TRUE(renderer.labels(2).empty());
  // Collects the names into a set, so these checks say which labels are placed but nothing about
  // their order.
  const auto names = [&](int z) {
    std::set<std::string> out;
    for (const PlacedLabel& l : renderer.labels(z)) out.insert(l.town->name);
    return out;
  };
  // At zoom 4 München's name would run into Wien's, the larger town.
  EXPECT_EQ(names(4), (std::set<std::string>{"Wien"}));
  EXPECT_EQ(names(6), (std::set<std::string>{"Wien", "München", "Zürich", "Freiburg im Breisgau"}));
  // The larger town must be named at zoom 9, the small one not yet, but by zoom 14 at the latest;
  // where in between it appears is left open.
  EXPECT_TRUE(names(9).count("Freiburg im Breisgau"));
  EXPECT_FALSE(names(9).count("Neumünchen"));
  EXPECT_TRUE(names(14).count("Neumünchen"));
  for (const int z : {5, 8, 9, 12}) {
    const auto& labels = renderer.labels(z);
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        const PlacedLabel &a = labels[i], &b = labels[j];
        // Two boxes overlap only when their ranges meet both across and down. The strict
        // comparisons allow labels that just touch. Starting j at i + 1 takes each pair once and
        // keeps a label from being compared with itself.
        EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
            << a.town->name << " and " << b.town->name << " overlap at z" << z;
      }
  }
}

TEST(RasterTiles, OfTwoNamesThatWouldOverlapTheLargerStays) {
  World w;
  // Only the towns are filled in, so the labels must not depend on the other parts of the world.
  w.towns = std::vector<Town>{{"Großstadt", "", 48.0, 8.0, 500000, "DE"},
                              {"Nachbarort", "", 48.0, 8.01, 30000, "DE"},
                              {"Fernort", "", 48.0, 8.5, 20000, "DE"}};
  const TileRenderer renderer(w);
  std::vector<std::string> names;
  for (const PlacedLabel& l : renderer.labels(9)) names.push_back(l.town->name);
  // Fernort is the smallest of the three and still stays: size decides only between names that
  // collide. The vector comparison checks the order as well, here that of falling population.
  EXPECT_EQ(names, (std::vector<std::string>{"Großstadt", "Fernort"}));
  names.clear();
  for (const PlacedLabel& l : renderer.labels(16)) names.push_back(l.town->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Großstadt", "Nachbarort", "Fernort"}));
}

// The limit is in bytes of PNG data, not in tiles: two entries of 100 bytes fit into 250, a third
// does not.
TEST(RasterTiles, CacheKeepsTheMostRecentWithinItsBytes) {
  TileCache cache(250);
  const auto png = [](char c) { return std::make_shared<const std::string>(100, c); };
  cache.put({1, 0, 0}, png('a'));
  cache.put({1, 1, 0}, png('b'));
  // This lookup decides the test: finding a tile counts as using it. Without it 1/0/0 would be the
  // oldest entry and would go in place of 1/1/0.
  EXPECT_TRUE(cache.find({1, 0, 0}));  // now the most recent
  cache.put({1, 0, 1}, png('c'));      // 300 bytes: the least recent (1/1/0) goes
  EXPECT_FALSE(cache.find({1, 1, 0}));
  ASSERT_TRUE(cache.find({1, 0, 0}));
  EXPECT_EQ(*cache.find({1, 0, 0}), std::string(100, 'a'));
  EXPECT_TRUE(cache.find({1, 0, 1}));
  // The bytes of the evicted tile must be taken off again: 300 - 100 = 200.
  EXPECT_EQ(cache.bytes(), 200u);
  EXPECT_FALSE(cache.find({2, 0, 0}));
}

}  // namespace
}  // namespace demo
