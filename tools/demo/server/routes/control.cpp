/*
 * Lets tests script the server's answers and read back the requests it received. parse_rule checks
 * a posted JSON object and turns it into a Rule, add_rule queues it, and take_rule hands out the
 * first match together with the current generation. hang() blocks on such a generation until
 * clear() raises it or shutdown() sets the stop flag. record() logs requests after masking
 * password fields. Rules, log, generation and stop flag share one mutex; the callbacks of clear()
 * run outside it.
 */
#include "control.hpp"

#include <algorithm>
#include <stdexcept>

#include "http.hpp"

namespace demo {

namespace {

std::string upper(std::string s) {
  // The unsigned char parameter matters: toupper is undefined for negative values, which bytes of
  // UTF-8 umlauts become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The connection details cpp-httplib files among the request headers.
bool is_connection_detail(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Password fields go into the log as "***": "password", "passwort", "new_password", "pw" and the like.
constexpr const char* kMasked = "***";

bool is_password_name(std::string name) {
  name = lower(std::move(name));
  // "passw" counts anywhere in the name, the short forms only as the whole name: "new_password"
  // matches, "pwm" does not.
  return name.find("passw") != std::string::npos || name == "pw" || name == "pwd";
}

// Masks the password fields of a JSON value, at any depth; true when there were any.
bool mask_json(json& value) {
  bool masked = false;
  if (value.is_object()) {
    for (auto& [name, member] : value.items()) {
      // The whole member is replaced, even an object or array, so nothing beneath it needs a
      // visit.
      if (is_password_name(name)) member = kMasked, masked = true;
      else masked = mask_json(member) || masked;
    }
  } else if (value.is_array()) {
    // The call stands before the ||. With the flag first, one hit would short-circuit the rest and
    // leave later items unmasked.
    for (json& item : value) masked = mask_json(item) || masked;
  }
  return masked;
}

// Masks the values of password fields in "name=value&..." (form bodies, queries).
std::string mask_form(std::string_view form) {
  std::string out;
  for (std::size_t start = 0; start <= form.size();) {
    // min turns "not found" into the end of the text. "a=1&pw=x" takes two passes: the first
    // copies "a=1&" and moves start to 4, the second writes "pw=***" and ends the loop.
    const std::size_t end = std::min(form.find('&', start), form.size());
    const std::string_view pair = form.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    const bool secret = eq != std::string_view::npos && is_password_name(std::string(pair.substr(0, eq)));
    out += secret ? std::string(pair.substr(0, eq + 1)) + kMasked : std::string(pair);
    if (end < form.size()) out += '&';
    start = end + 1;
  }
  return out;
}

// The body as the log shows it: as received, but without passwords. A JSON body with a password
// field is written out again with the field masked; a form body keeps its other fields; any other
// body that mentions a password is masked whole.
std::string body_for_log(const std::string& body, const std::string& content_type) {
  // With `false` a parse error gives a discarded value instead of an exception. JSON is tried
  // first, whatever the content type says. An empty body is not JSON and comes back empty.
  json parsed = json::parse(body, nullptr, false);
  if (!parsed.is_discarded()) return mask_json(parsed) ? to_text(parsed) : body;
  if (lower(content_type).find("application/x-www-form-urlencoded") != std::string::npos) return mask_form(body);
  return lower(body).find("passw") == std::string::npos ? body : kMasked;
}

// Absent and null both give the fallback. A value of the wrong type throws with a readable
// message, such as "times" must be a number.
template <class T>
T field(const json& j, const char* name, T fallback, const char* what) {
  const auto it = j.find(name);
  if (it == j.end() || it->is_null()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    throw std::invalid_argument(std::string("\"") + name + "\" must be " + what);
  }
}

}  // namespace

json Rule::to_json() const {
  json j = {{"method", method},          {"path", path}, {"times", times}, {"content_type", content_type},
            {"delay_ms", delay.count()}, {"drop", drop}, {"hang", hang}};
  // The settings from here on are listed only when in use. cut_after is tested for presence, so a
  // cut after 0 bytes is still shown, while a short_by of 0 means off.
  if (transfer.whole_file) j["ignore_range"] = true;
  if (transfer.short_by) j["short_by"] = transfer.short_by;
  if (transfer.cut_after) j["cut_after"] = *transfer.cut_after;
  if (transfer.bytes_per_s) j["bytes_per_s"] = transfer.bytes_per_s;
  if (status) j["status"] = *status;
  if (body) j["body"] = *body;
  if (!headers.empty()) {
    j["headers"] = json::object();
    for (const auto& [name, value] : headers) j["headers"][name] = value;
  }
  return j;
}

Rule parse_rule(const json& posted) {
  if (!posted.is_object()) throw std::invalid_argument("a rule is a JSON object");
  Rule r;
  // take_rule compares methods exactly, so "get" has to become "GET" here. An empty method stays
  // empty and works as a wildcard.
  r.method = upper(field<std::string>(posted, "method", "", "a string"));
  r.path = field<std::string>(posted, "path", "", "a string");
  if (r.path.empty() || r.path[0] != '/') throw std::invalid_argument("\"path\" must begin with /");
  r.times = field<int>(posted, "times", 1, "a number");
  if (r.times < 1) throw std::invalid_argument("\"times\" must be at least 1");
  if (posted.contains("status") && !posted["status"].is_null()) {
    // The fallback of 200 is never used, as absent and null are ruled out just above.
    r.status = field<int>(posted, "status", 200, "a number");
    if (*r.status < 100 || *r.status > 599) throw std::invalid_argument("\"status\" must be 100 to 599");
  }
  // A string is sent as it stands, without JSON quotes; any other value is sent as its JSON text.
  if (const auto it = posted.find("body"); it != posted.end() && !it->is_null())
    r.body = it->is_string() ? it->get<std::string>() : it->dump();
  r.content_type = field<std::string>(posted, "content_type", r.content_type, "a string");
  if (const auto it = posted.find("headers"); it != posted.end() && !it->is_null()) {
    if (!it->is_object()) throw std::invalid_argument("\"headers\" must be an object");
    for (const auto& [name, value] : it->items()) {
      if (!value.is_string()) throw std::invalid_argument("header values must be strings");
      r.headers.emplace(name, value.get<std::string>());
    }
  }
  const int delay = field<int>(posted, "delay_ms", 0, "a number");
  if (delay < 0) throw std::invalid_argument("\"delay_ms\" must not be negative");
  r.delay = std::chrono::milliseconds(delay);
  r.drop = field<bool>(posted, "drop", false, "true or false");
  r.hang = field<bool>(posted, "hang", false, "true or false");
  if (r.drop && r.hang) throw std::invalid_argument("\"drop\" and \"hang\" exclude each other");
  r.transfer.whole_file = field<bool>(posted, "ignore_range", false, "true or false");
  // Stricter than field(), which would cut 1.5 to 1. The sign is checked before the cast, since -1
  // would become a huge size. Returning nullopt keeps an absent cut_after apart from 0.
  const auto count = [&](const char* name) -> std::optional<std::size_t> {
    const auto it = posted.find(name);
    if (it == posted.end() || it->is_null()) return std::nullopt;
    if (!it->is_number_integer() || it->get<long long>() < 0)
      throw std::invalid_argument(std::string("\"") + name + "\" must be a whole number, not negative");
    return static_cast<std::size_t>(it->get<long long>());
  };
  r.transfer.short_by = count("short_by").value_or(0);
  r.transfer.cut_after = count("cut_after");
  r.transfer.bytes_per_s = count("bytes_per_s").value_or(0);
  if (r.transfer.short_by && r.transfer.cut_after)
    throw std::invalid_argument("\"short_by\" and \"cut_after\" exclude each other");
  return r;
}

void Control::record(const httplib::Request& req) {
  json headers = json::object();
  for (const auto& [name, value] : req.headers) {
    if (is_connection_detail(name)) continue;
    const std::string key = lower(name);
    // Repeated headers are joined, so "a" and "b" become "a, b". The right side is evaluated
    // before headers[key] inserts the name, so contains() still sees whether it was there.
    headers[key] = headers.contains(key) ? headers[key].get<std::string>() + ", " + value : value;
  }
  const auto q = req.target.find('?');
  json entry = {{"method", req.method},
                {"path", req.path},
                {"query", q == std::string::npos ? "" : mask_form(req.target.substr(q + 1))},
                {"headers", std::move(headers)},
                {"body", body_for_log(req.body, req.get_header_value("Content-Type"))}};
  // The entry is built before locking, so parsing a large body does not hold up other threads.
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(entry));
}

json Control::log() const {
  std::lock_guard lock(mutex_);
  return json(log_);
}

void Control::add_rule(Rule rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

std::optional<Control::Taken> Control::take_rule(std::string_view method, std::string_view path) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(rules_.begin(), rules_.end(), [&](const Rule& r) {
    // An empty method leaves OPTIONS out, so a browser's preflight does not use up a rule meant
    // for the request that follows.
    return (r.method == method || (r.method.empty() && method != "OPTIONS")) && r.path == path;
  });
  if (it == rules_.end()) return std::nullopt;
  // Copied before the count drops, because erase would destroy the rule. With times 2, the first
  // take leaves 1 and the second removes it. The generation is read under the same lock, so a
  // clear() that comes before hang() is still noticed.
  Taken taken{*it, generation_};
  if (--it->times == 0) rules_.erase(it);
  return taken;
}

json Control::rules() const {
  std::lock_guard lock(mutex_);
  json list = json::array();
  for (const Rule& r : rules_) list.push_back(r.to_json());
  return list;
}

void Control::hang(unsigned long generation) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return stopping_ || generation_ != generation; });
}

// True when the full time has passed, false when shutdown() cut it short. clear() wakes the wait
// too, but the condition stays false and the pause goes on.
bool Control::pause(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  return !released_.wait_for(lock, d, [&] { return stopping_; });
}

void Control::clear() {
  {
    std::lock_guard lock(mutex_);
    rules_.clear();
    log_.clear();
    ++generation_;
  }
  released_.notify_all();
  // Called without the lock, so a callback may use this object's locking methods without deadlock.
  for (const auto& f : on_clear_) f();
}

void Control::on_clear(std::function<void()> f) {
  // Not guarded by the mutex: callbacks must be registered before other threads can call clear().
  on_clear_.push_back(std::move(f));
}

void Control::shutdown() {
  {
    std::lock_guard lock(mutex_);
    // Nothing here resets the flag, so later calls to hang() and pause() return at once.
    stopping_ = true;
  }
  released_.notify_all();
}

}  // namespace demo
