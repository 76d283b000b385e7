#pragma once
// A simulated drive along a line of points: where the car is, how fast and which way it heads
// at any moment. It drives the line from the first point to the last, turns and drives back,
// and so on for ever. Pure arithmetic; the platform feeds its fixes to the page.
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

struct LatLng {
  double lat = 0, lng = 0;  // degrees
};

struct DriveFix {
  LatLng at;
  double speed = 0;    // metres per second
  double heading = 0;  // degrees clockwise from true north, 0 to below 360
};

// Great-circle distance in metres.
double distance_m(LatLng a, LatLng b);
// Initial great-circle bearing from a to b in degrees clockwise from true north, 0 to below 360;
// 0 when the points coincide.
double bearing_deg(LatLng a, LatLng b);

class Drive {
 public:
  // Piece i runs from points[i] to points[i + 1] at speeds[i] metres per second. Nothing when
  // there are fewer than two points, the counts do not match, a coordinate is out of range or a
  // speed is not positive. Pieces of length zero take no time.
  static std::optional<Drive> make(std::vector<LatLng> points, std::vector<double> speeds);

  // The world generator's drive file: {"punkte": [[lng, lat], ...], "kmh": [speed of each piece]}.
  // Nothing when it is not such a file.
  static std::optional<Drive> from_json(std::string_view text);

  // Seconds from the first point to the last.
  double one_way_seconds() const { return start_.back(); }

  // The fix `seconds` after leaving the first point: there in [0, T), back in [T, 2T), again
  // from 2T on (T = one_way_seconds()). At a border between pieces the car is on the piece it is
  // entering. A drive of length zero stands at its first point.
  DriveFix at(double seconds) const;

 private:
  Drive() = default;
  std::vector<LatLng> points_;
  std::vector<double> speeds_;
  std::vector<double> start_;  // seconds at which piece i begins; one more entry: the end
};

}  // namespace qv
