// Test control of the demo server: answers planted for the next requests of an endpoint
// ("rules"), the log of every request, and the release of requests held open. The control API's
// own routes are in control_routes.cpp.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http.hpp"

namespace demo {

using json = nlohmann::json;

// What the next `times` requests with this method and path get instead of the normal answer.
struct Rule {
  std::string method;  // upper case; empty matches every method but OPTIONS (preflights pass)
  std::string path;    // exact, without the query
  int times = 1;
  std::optional<int> status;        // with or without body: answer this instead
  std::optional<std::string> body;  // sent as is; a JSON value is sent as its JSON text
  std::string content_type = "application/json; charset=UTF-8";
  httplib::Headers headers;
  std::chrono::milliseconds delay{0};  // before the answer (normal or planted), or before a drop
  bool drop = false;                   // close the connection without an answer
  bool hang = false;                   // answer never; the connection is closed at the next reset
  Transfer transfer;                   // how a file answer (/karten/*.pmtiles) travels otherwise

  // A rule that only delays lets the normal answer through afterwards.
  bool replaces_answer() const { return status || body; }
  json to_json() const;
};

// A rule as posted to /__control/rules; throws std::invalid_argument naming what is wrong.
Rule parse_rule(const json& posted);

class Control {
 public:
  struct Taken {
    Rule rule;
    unsigned long generation;  // the reset count when it was taken, for hang()
  };

  // Appends a request to the log: method, path, query, headers (lower-case names), body.
  void record(const httplib::Request& req);
  json log() const;

  void add_rule(Rule rule);
  // The first pending rule for this request, counted down (and removed at zero).
  std::optional<Taken> take_rule(std::string_view method, std::string_view path);
  json rules() const;

  // Waits until the next reset (or shutdown) after `generation`.
  void hang(unsigned long generation);
  // Waits `d`; returns early only at shutdown, and then false.
  bool pause(std::chrono::milliseconds d);

  // Forgets rules and log, releases every request held by a rule, then runs the functions given
  // to on_clear (state of other areas that a reset puts back).
  void clear();
  void on_clear(std::function<void()> f);
  // Releases every held request for good; called when the server stops.
  void shutdown();

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::deque<Rule> rules_;
  std::vector<json> log_;
  unsigned long generation_ = 0;
  bool stopping_ = false;
  std::vector<std::function<void()>> on_clear_;
};

}  // namespace demo
