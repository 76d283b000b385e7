/*
 * Models a car that shuttles along a line of points at a fixed speed for each piece. Drive::make
 * checks the input and adds up the travel times once in start_; from_json converts a file into the
 * same input. Drive::at then folds a time into one round trip, finds the piece by binary search in
 * start_ and interpolates on it, so it keeps no state between calls.
 */
#include "location/drive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

namespace qv {
namespace {

constexpr double kEarthRadius = 6371008.8;  // mean radius, metres
constexpr double kRad = std::numbers::pi / 180.0;

bool valid(LatLng p) {
  return std::isfinite(p.lat) && std::isfinite(p.lng) && std::abs(p.lat) <= 90 && std::abs(p.lng) <= 180;
}

LatLng between(LatLng a, LatLng b, double f) {
  return {a.lat + (b.lat - a.lat) * f, a.lng + (b.lng - a.lng) * f};
}

}  // namespace

double distance_m(LatLng a, LatLng b) {
  const double dlat = (b.lat - a.lat) * kRad, dlng = (b.lng - a.lng) * kRad;
  const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dlng / 2) * std::sin(dlng / 2);
  // Rounding can push the root slightly above 1 for nearly opposite points, and asin would then
  // return NaN.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

double bearing_deg(LatLng a, LatLng b) {
  const double dlng = (b.lng - a.lng) * kRad;
  const double y = std::sin(dlng) * std::cos(b.lat * kRad);
  const double x = std::cos(a.lat * kRad) * std::sin(b.lat * kRad) -
                   std::sin(a.lat * kRad) * std::cos(b.lat * kRad) * std::cos(dlng);
  if (x == 0 && y == 0) return 0;
  double deg = std::atan2(y, x) / kRad;
  // atan2 gives -180 to 180 degrees; due west, -90, becomes 270.
  if (deg < 0) deg += 360;
  return deg >= 360 ? 0 : deg;  // a tiny negative angle rounds up to 360
}

std::optional<Drive> Drive::make(std::vector<LatLng> points, std::vector<double> speeds) {
  // The count of points is tested first, because size() - 1 would wrap around for an empty vector.
  if (points.size() < 2 || speeds.size() != points.size() - 1) return std::nullopt;
  if (!std::all_of(points.begin(), points.end(), valid)) return std::nullopt;
  if (!std::all_of(speeds.begin(), speeds.end(), [](double v) { return std::isfinite(v) && v > 0; }))
    return std::nullopt;
  Drive d;
  d.start_.push_back(0);
  // Reads `points` and `speeds`, so it must run before both are moved away.
  for (std::size_t i = 0; i < speeds.size(); ++i)
    d.start_.push_back(d.start_.back() + distance_m(points[i], points[i + 1]) / speeds[i]);
  d.points_ = std::move(points);
  d.speeds_ = std::move(speeds);
  return d;
}

std::optional<Drive> Drive::from_json(std::string_view text) {
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // A parse error yields a discarded value, which is not an object either.
  if (!doc.is_object()) return std::nullopt;
  const auto punkte = doc.find("punkte"), kmh = doc.find("kmh");
  if (punkte == doc.end() || kmh == doc.end() || !punkte->is_array() || !kmh->is_array()) return std::nullopt;
  std::vector<LatLng> points;
  for (const auto& p : *punkte) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
    // The file stores longitude first, LatLng takes latitude first.
    points.push_back({p[1].get<double>(), p[0].get<double>()});
  }
  std::vector<double> speeds;
  for (const auto& v : *kmh) {
    if (!v.is_number()) return std::nullopt;
    // Kilometres per hour to metres per second: 36 becomes 10.
    speeds.push_back(v.get<double>() / 3.6);
  }
  return make(std::move(points), std::move(speeds));
}

DriveFix Drive::at(double seconds) const {
  const double one_way = one_way_seconds();
  // When all points coincide there is no time to divide by.
  if (!(one_way > 0)) return {points_.front(), 0, 0};
  double t = std::isfinite(seconds) ? std::fmod(seconds, 2 * one_way) : 0;
  // fmod keeps the sign of its argument: with a one-way time of 20, -5 becomes 35, which lies on
  // the way back.
  if (t < 0) t += 2 * one_way;
  if (t >= 2 * one_way) t = 0;  // a tiny negative remainder can round up to the full loop

  if (t < one_way) {
    // There: the last piece that has begun; pieces without length begin and end at once.
    const auto i = static_cast<std::size_t>(std::upper_bound(start_.begin(), start_.end(), t) - start_.begin()) - 1;
    const double f = (t - start_[i]) / (start_[i + 1] - start_[i]);
    return {between(points_[i], points_[i + 1], f), speeds_[i], bearing_deg(points_[i], points_[i + 1])};
  }
  // Back: the way there read backwards; `u` is the matching moment of the way there, and the
  // piece entered at a border is the one that ends there.
  const double u = 2 * one_way - t;
  // Since u is above 0, the index is at least 0 and the chosen piece has a positive duration.
  const auto i = static_cast<std::size_t>(std::lower_bound(start_.begin(), start_.end(), u) - start_.begin()) - 1;
  const double f = (u - start_[i]) / (start_[i + 1] - start_[i]);
  return {between(points_[i], points_[i + 1], f), speeds_[i], bearing_deg(points_[i + 1], points_[i])};
}

}  // namespace qv
