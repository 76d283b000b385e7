/*
 * Keeps reports in one vector in arrival order, so the front is the oldest, and guards vector and
 * id counter with one mutex. Adding stamps a report before storing it; the readers return copies
 * built under the lock, so a caller holds no reference into the shared vector.
 */
#include "hazards.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace demo {

nlohmann::json hazard_json(const HazardReport& r) {
  return {{"id", r.id}, {"art", r.art}, {"lat", r.lat}, {"lng", r.lng}, {"zeit", r.zeit}};
}

int HazardReports::add(HazardReport r) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  r.zeit = text;
  std::lock_guard lock(mutex_);
  r.id = next_id_++;
  // At kMax entries the oldest makes room first, so the size stays at kMax. Ids are not reused by
  // this, since the counter runs on.
  if (reports_.size() >= kMax) reports_.erase(reports_.begin());
  reports_.push_back(r);
  return r.id;
}

nlohmann::json HazardReports::list() const {
  std::lock_guard lock(mutex_);
  nlohmann::json out = nlohmann::json::array();
  for (const HazardReport& r : reports_) {
    nlohmann::json entry = hazard_json(r);
    entry["konto"] = r.konto;
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<HazardReport> HazardReports::of(int account) const {
  std::lock_guard lock(mutex_);
  std::vector<HazardReport> out;
  std::copy_if(reports_.begin(), reports_.end(), std::back_inserter(out),
               [account](const HazardReport& r) { return r.konto == account; });
  return out;
}

void HazardReports::clear() {
  std::lock_guard lock(mutex_);
  reports_.clear();
  // Numbering starts afresh, so ids given out before the reset come up again.
  next_id_ = 1;
}

void HazardReports::forget(int account) {
  std::lock_guard lock(mutex_);
  std::erase_if(reports_, [account](const HazardReport& r) { return r.konto == account; });
}

}  // namespace demo
