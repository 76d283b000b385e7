#include "location/drive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "location/embedded_drive.h"

namespace qv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 0.01 degrees of a great circle on the mean earth radius.
constexpr double kCentiDegree = 6371008.8 * 0.01 * std::numbers::pi / 180;

TEST(Drive, Distance) {
  EXPECT_NEAR(distance_m({0, 0}, {1, 0}), 111195.08, 0.01);
  EXPECT_NEAR(distance_m({48, 7.8}, {48, 7.8}), 0, 1e-9);
  // A degree of longitude shrinks with the cosine of the latitude.
  EXPECT_NEAR(distance_m({60, 0}, {60, 0.01}), kCentiDegree * 0.5, 0.01);
}

TEST(Drive, Bearing) {
  const struct {
    LatLng from, to;
    double degrees;
  } cases[] = {
      {{0, 0}, {1, 0}, 0},
      {{0, 0}, {0, 1}, 90},
      {{0, 0}, {-1, 0}, 180},
      {{0, 0}, {0, -1}, 270},
      {{0, 0}, {0.001, 0.001}, 45},
      {{0, 0}, {-0.001, -0.001}, 225},
      // The great circle to a point due east on the 60th parallel leaves a little north of east.
      {{60, 0}, {60, 1}, 89.567},
      {{60, 1}, {60, 0}, 270.433},
      // Across the antimeridian the short way east.
      {{0, 179.5}, {0, -179.5}, 90},
      {{48, 7.8}, {48, 7.8}, 0},
      // Just west of north: close to, but below, 360.
      {{0, 0}, {1, -1e-9}, 360},
  };
  for (const auto& c : cases) {
    const double b = bearing_deg(c.from, c.to);
    EXPECT_GE(b, 0) << c.from.lat << "," << c.from.lng << " to " << c.to.lat << "," << c.to.lng;
    EXPECT_LT(b, 360) << c.from.lat << "," << c.from.lng << " to " << c.to.lat << "," << c.to.lng;
    // 0 and 360 are the same direction.
    const double off = std::remainder(b - c.degrees, 360);
    EXPECT_NEAR(off, 0, 0.001) << c.from.lat << "," << c.from.lng << " to " << c.to.lat << "," << c.to.lng;
  }
}

TEST(Drive, RefusesWhatCannotBeDriven) {
  const struct {
    const char* what;
    std::vector<LatLng> points;
    std::vector<double> speeds;
  } cases[] = {
      {"no points", {}, {}},
      {"one point", {{0, 0}}, {}},
      {"a speed too few", {{0, 0}, {0, 1}, {0, 2}}, {10}},
      {"a speed too many", {{0, 0}, {0, 1}}, {10, 10}},
      {"standing still", {{0, 0}, {0, 1}}, {0}},
      {"backwards", {{0, 0}, {0, 1}}, {-10}},
      {"speed not a number", {{0, 0}, {0, 1}}, {kNaN}},
      {"endless speed", {{0, 0}, {0, 1}}, {std::numeric_limits<double>::infinity()}},
      {"latitude beyond the pole", {{0, 0}, {90.5, 1}}, {10}},
      {"longitude beyond the antimeridian", {{0, 180.5}, {0, 1}}, {10}},
      {"latitude not a number", {{kNaN, 0}, {0, 1}}, {10}},
  };
  for (const auto& c : cases) EXPECT_FALSE(Drive::make(c.points, c.speeds)) << c.what;
}

// East along the equator at 10 m/s, a piece of length zero, then north at 20 m/s.
Drive east_then_north() {
  return *Drive::make({{0, 0}, {0, 0.01}, {0, 0.01}, {0.01, 0.01}}, {10, 5, 20});
}

TEST(Drive, WhereWhenAndWhichWay) {
  const Drive drive = east_then_north();
  // The same arithmetic as the drive's own, so that the borders fall on the same instants.
  const double east = distance_m({0, 0}, {0, 0.01}) / 10, north = distance_m({0, 0.01}, {0.01, 0.01}) / 20;
  const double T = east + north;
  ASSERT_EQ(drive.one_way_seconds(), T);

  const struct {
    const char* what;
    double t, lat, lng, speed, heading;
  } cases[] = {
      {"setting off", 0, 0, 0, 10, 90},
      {"half way east", east / 2, 0, 0.005, 10, 90},
      {"just before the corner", east - 1e-6, 0, 0.01, 10, 90},
      // The piece of length zero takes no time: at the corner the car already heads north.
      {"at the corner", east, 0, 0.01, 20, 0},
      {"half way north", east + north / 2, 0.005, 0.01, 20, 0},
      {"just before the end", T - 1e-6, 0.01, 0.01, 20, 0},
      {"turning at the end", T, 0.01, 0.01, 20, 180},
      {"half way back south", T + north / 2, 0.005, 0.01, 20, 180},
      {"back just before the corner", T + north - 1e-6, 0, 0.01, 20, 180},
      {"back just after the corner", T + north + 1e-6, 0, 0.01, 10, 270},
      {"half way back west", T + north + east / 2, 0, 0.005, 10, 270},
      {"just before the start", 2 * T - 1e-6, 0, 0, 10, 270},
      {"off again", 2 * T, 0, 0, 10, 90},
      {"second round, half way east", 2 * T + east / 2, 0, 0.005, 10, 90},
      {"tenth round, half way north", 20 * T + east + north / 2, 0.005, 0.01, 20, 0},
      {"before setting off: coming back", -east / 2, 0, 0.005, 10, 270},
      {"no time at all", kNaN, 0, 0, 10, 90},
  };
  for (const auto& c : cases) {
    const DriveFix fix = drive.at(c.t);
    EXPECT_NEAR(fix.at.lat, c.lat, 1e-7) << c.what;
    EXPECT_NEAR(fix.at.lng, c.lng, 1e-7) << c.what;
    EXPECT_DOUBLE_EQ(fix.speed, c.speed) << c.what;
    EXPECT_NEAR(fix.heading, c.heading, 1e-6) << c.what;
  }
}

TEST(Drive, CoversTheDistanceAtItsSpeed) {
  // Over one second the car moves as far as its speed says, on every piece and both ways.
  const Drive drive = east_then_north();
  for (double t = 0.5; t < 2 * drive.one_way_seconds() - 1; t += 7.3) {
    const DriveFix a = drive.at(t), b = drive.at(t + 1);
    if (a.speed != b.speed || a.heading != b.heading) continue;  // a corner or the turn between
    EXPECT_NEAR(distance_m(a.at, b.at), a.speed, 0.01) << t;
    EXPECT_NEAR(bearing_deg(a.at, b.at), a.heading, 0.01) << t;
  }
}

TEST(Drive, WithoutLengthStandsStill) {
  const auto drive = Drive::make({{48, 7.8}, {48, 7.8}}, {10});
  ASSERT_TRUE(drive);
  EXPECT_EQ(drive->one_way_seconds(), 0);
  for (const double t : {0.0, 5.0, -5.0}) {
    const DriveFix fix = drive->at(t);
    EXPECT_EQ(fix.at.lat, 48);
    EXPECT_EQ(fix.at.lng, 7.8);
    EXPECT_EQ(fix.speed, 0);
  }
}

TEST(Drive, FromTheWorldGeneratorsFile) {
  // Points are [lng, lat]; speeds in km/h.
  const auto drive = Drive::from_json(R"({"von": "A", "nach": "B", "punkte": [[0, 0], [0.01, 0]], "kmh": [36]})");
  ASSERT_TRUE(drive);
  EXPECT_NEAR(drive->one_way_seconds(), kCentiDegree / 10, 1e-6);
  EXPECT_DOUBLE_EQ(drive->at(1).speed, 10);
  EXPECT_DOUBLE_EQ(drive->at(1).heading, 90);

  const char* refused[] = {
      "",
      "not json",
      "[]",
      R"({"punkte": [[0, 0], [0.01, 0]]})",
      R"({"kmh": [36]})",
      R"({"punkte": [[0, 0], [0.01, 0]], "kmh": ["36"]})",
      R"({"punkte": [[0, 0], [0.01, 0, 5]], "kmh": [36]})",
      R"({"punkte": [[0, 0], ["0.01", 0]], "kmh": [36]})",
      R"({"punkte": [[0, 0], [0.01, 0]], "kmh": [0]})",
      R"({"punkte": {"a": [0, 0]}, "kmh": [36]})",
  };
  for (const char* text : refused) EXPECT_FALSE(Drive::from_json(text)) << text;
}

TEST(Drive, TheBuiltInDriveIsUsable) {
  if (embedded_drive().empty()) GTEST_SKIP() << "this build has no simulated position source";
  const auto drive = Drive::from_json(embedded_drive());
  ASSERT_TRUE(drive);
  // A drive between two towns some kilometres apart, neither a hop nor a journey.
  EXPECT_GT(drive->one_way_seconds(), 10 * 60);
  EXPECT_LT(drive->one_way_seconds(), 60 * 60);
  for (double t = 0; t < 2 * drive->one_way_seconds(); t += 1) {
    const DriveFix fix = drive->at(t);
    ASSERT_GT(fix.speed, 0) << t;
    ASSERT_LT(fix.speed, 140 / 3.6) << t;
    ASSERT_GE(fix.heading, 0) << t;
    ASSERT_LT(fix.heading, 360) << t;
  }
}

}  // namespace
}  // namespace qv
