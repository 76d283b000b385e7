// The control API for tests, outside /wp-json/: reset, rules, request log, codes, configuration
// and the clock. JSON in and out; mistakes are answered 400 with {"error": "..."}. Only local tools
// may use it; the server checks that for every control request (server.cpp).
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "routes.hpp"

namespace demo {

namespace {

const std::string kControl = "/__control/";

Reply mistake(const std::string& what, int status = 400) {
  return json_reply({{"error", what}}, status);
}

// The posted body as JSON (the server has checked its Content-Type); nothing posted reads as {}.
json posted(const Call& c) {
  return c.req.body.empty() ? json::object() : json::parse(c.req.body);
}

json config_of(const Store& store) {
  const Lifetimes l = store.lifetimes();
  return {{"access_ttl_s", l.access.count()}, {"refresh_ttl_s", l.refresh.count()}, {"code_ttl_s", l.code.count()}};
}

// A lifetime in whole seconds, at least 1.
Seconds seconds_field(const json& value, const char* name) {
  if (!value.is_number_integer() || value.get<long long>() < 1)
    throw std::invalid_argument(std::string("\"") + name + "\" must be a whole number of seconds, at least 1");
  return Seconds(value.get<long long>());
}

// The clock as tests see it: how far it was moved, the time it shows on the wall (UTC) and in
// the server's local time zone, and whether pop-ups keep quiet now.
json clock_json(const DemoClock& clock) {
  const WallTime now = wall_now(clock);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return {{"offset_s", clock.offset().count()},
          {"jetzt", iso_time(now)},
          {"ortszeit", text},
          {"ruhezeit", quiet_time(now)}};
}

}  // namespace

void add_control_routes(Router& router, Services& s) {
  // Back to the seeded state: accounts, no sessions or codes, default lifetimes, clock at zero;
  // rules and log forgotten, held requests closed.
  router.post(kControl + "reset", [&s](const Call&) {
    s.store.reset();
    s.community.reset();
    s.clock.reset();
    s.control.clear();
    return json_reply({{"ok", true}});
  });

  // One rule object, or an array of them, queued in order.
  router.post(kControl + "rules", [&s](const Call& c) {
    try {
      const json body = posted(c);
      std::vector<Rule> rules;
      if (body.is_array())
        for (const json& r : body) rules.push_back(parse_rule(r));
      else rules.push_back(parse_rule(body));
      for (Rule& r : rules) s.control.add_rule(std::move(r));
      return json_reply({{"ok", true}, {"rules", s.control.rules()}});
    } catch (const json::exception&) {
      return mistake("the body is not JSON");
    } catch (const std::invalid_argument& e) {
      return mistake(e.what());
    }
  });

  router.get(kControl + "rules", [&s](const Call&) { return json_reply(s.control.rules()); });

  router.get(kControl + "log", [&s](const Call&) { return json_reply(s.control.log()); });

  router.get(kControl + "code", [&s](const Call& c) {
    const std::string email = c.req.get_param_value("email");
    const auto code = s.store.current_code(email);
    if (!code) return mistake("no code has been sent to " + email, 404);
    const auto left = std::chrono::duration_cast<Seconds>(code->until - s.clock.now());
    return json_reply({{"email", email}, {"code", code->digits}, {"expires_in", left.count()}});
  });

  router.get(kControl + "config", [&s](const Call&) { return json_reply(config_of(s.store)); });

  // Any of access_ttl_s, refresh_ttl_s, code_ttl_s; applies to tokens and codes handed out afterwards.
  router.post(kControl + "config", [&s](const Call& c) {
    try {
      const json body = posted(c);
      if (!body.is_object()) return mistake("the body must be a JSON object");
      Lifetimes l = s.store.lifetimes();
      for (const auto& [key, value] : body.items()) {
        if (key == "access_ttl_s") l.access = seconds_field(value, "access_ttl_s");
        else if (key == "refresh_ttl_s") l.refresh = seconds_field(value, "refresh_ttl_s");
        else if (key == "code_ttl_s") l.code = seconds_field(value, "code_ttl_s");
        else throw std::invalid_argument("unknown setting \"" + key + "\"");
      }
      s.store.set_lifetimes(l);
      return json_reply(config_of(s.store));
    } catch (const json::exception&) {
      return mistake("the body is not JSON");
    } catch (const std::invalid_argument& e) {
      return mistake(e.what());
    }
  });

  // {"advance_s": N} moves the server's clock forward; a reset sets it back.
  router.post(kControl + "clock", [&s](const Call& c) {
    const json body = json::parse(c.req.body.empty() ? "{}" : c.req.body, nullptr, false);
    const auto it = body.is_object() ? body.find("advance_s") : body.end();
    if (it == body.end() || !it->is_number_integer() || it->get<long long>() < 0)
      return mistake("\"advance_s\" must be a whole number of seconds, not negative");
    s.clock.advance(Seconds(it->get<long long>()));
    return json_reply(clock_json(s.clock));
  });

  router.get(kControl + "clock", [&s](const Call&) { return json_reply(clock_json(s.clock)); });
}

}  // namespace demo
