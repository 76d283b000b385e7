// Hazard reports members send from a trip, in memory with the account and the time until the
// reset; the oldest go beyond kMax. Safe to use from several threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace demo {

struct HazardReport {
  int id = 0;
  std::string art;  // "sperrung", "stau", "furt", "sonstiges"
  double lat = 0, lng = 0;
  int konto = 0;     // the account that sent it
  std::string zeit;  // UTC, "2026-12-13T15:04:05Z"
};

// {"id", "art", "lat", "lng", "zeit"}: a report as its sender sees it.
nlohmann::json hazard_json(const HazardReport& r);

class HazardReports {
 public:
  static constexpr std::size_t kMax = 10000;

  // Stamps the report with its id and the current time; returns the id.
  int add(HazardReport r);
  // Every report, for the control API: hazard_json with "konto".
  nlohmann::json list() const;
  // The reports of one account, oldest first.
  std::vector<HazardReport> of(int account) const;
  void clear();
  // The member's account is gone: their reports go with it.
  void forget(int account);

 private:
  mutable std::mutex mutex_;
  std::vector<HazardReport> reports_;
  int next_id_ = 1;
};

}  // namespace demo
