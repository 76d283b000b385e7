// The demo server's own output on stdout, one flushed line at a time. Never given tokens or
// passwords; the six-digit codes are printed on purpose (they stand in for the e-mail).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace demo {

class Console {
 public:
  explicit Console(bool quiet) : quiet_(quiet) {}

  // A line of the running log; left out with --quiet.
  void line(const std::string& text) {
    if (!quiet_) always(text);
  }
  void always(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  const bool quiet_;
  std::mutex mutex_;
};

}  // namespace demo
