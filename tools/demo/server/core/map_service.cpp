#include "map_service.hpp"

#include <chrono>
#include <ctime>

namespace demo {

int Reports::add(Report r) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  r.zeit = text;
  std::lock_guard lock(mutex_);
  r.id = next_id_++;
  if (reports_.size() >= kMax) reports_.erase(reports_.begin());
  reports_.push_back(r);
  return r.id;
}

json Reports::list() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const Report& r : reports_)
    out.push_back({{"id", r.id}, {"art", r.art}, {"lat", r.lat}, {"lng", r.lng}, {"konto", r.konto}, {"zeit", r.zeit}});
  return out;
}

void Reports::clear() {
  std::lock_guard lock(mutex_);
  reports_.clear();
  next_id_ = 1;
}

MapService::MapService(World world) : world_(std::move(world)), renderer_(world_) {
  if (world_.roads) router_.emplace(*world_.roads);
}

std::shared_ptr<const std::string> MapService::tile(TileId t, bool& drawn) {
  if (auto png = cache_.find(t)) {
    ++cached_;
    drawn = false;
    return png;
  }
  auto png = std::make_shared<const std::string>(renderer_.render(t));
  cache_.put(t, png);
  ++drawn_;
  drawn = true;
  return png;
}

json MapService::tile_stats() const {
  return {{"gezeichnet", drawn_.load()},
          {"aus_cache", cached_.load()},
          {"im_cache", cache_.size()},
          {"bytes", cache_.bytes()}};
}

}  // namespace demo
