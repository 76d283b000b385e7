// The demo server's time: the monotonic clock plus an offset that tests move forward through the
// control API, so that 15-minute codes and 30-day sessions can expire without waiting.
#pragma once

#include <atomic>
#include <chrono>

#include "store.hpp"

namespace demo {

class DemoClock {
 public:
  Time now() const { return Clock::now() + Seconds(offset_s_.load()); }
  void advance(Seconds by) { offset_s_ += by.count(); }
  Seconds offset() const { return Seconds(offset_s_.load()); }
  void reset() { offset_s_ = 0; }

 private:
  std::atomic<long long> offset_s_{0};
};

}  // namespace demo
