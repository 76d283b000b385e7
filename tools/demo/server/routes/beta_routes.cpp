// The beta test: GET and POST me/tester (status and sign-up), GET and POST me/bedingungen (the
// participation terms and the member's agreement). Control routes set the number of places,
// publish or withdraw terms and set a member's status.
#include "input.hpp"
#include "routes.hpp"

namespace demo {

namespace {

// Prefix of the control routes, where the member routes use kV1.
const std::string kControl = "/__control/";

// The short form, embedded in the tester status: it leaves out the sections, which terms_json
// carries, and adds the address of the privacy page.
json terms_state(const MemberTerms& t, const std::string& privacy) {
  return {{"an", t.in_force}, {"zugestimmt", t.agreed}, {"version", t.version}, {"datenschutz", privacy}};
}

json tester_json(const Services& s, int account, const httplib::Request& req) {
  const Tester t = s.community.tester(account);
  // No place is stored as an empty status and shown as "keiner". "warteplatz" is present only for
  // a position above 0, so a client must expect it to be absent.
  json j = {{"status", t.status.empty() ? "keiner" : t.status},
            {"bedingungen", terms_state(s.community.terms(account), own_origin(req) + s.community.privacy_path())}};
  if (t.waiting > 0) j["warteplatz"] = t.waiting;
  return j;
}

json terms_json(const MemberTerms& t) {
  json sections = json::array();
  for (const TermsSection& a : t.sections) sections.push_back({{"titel", a.titel}, {"text", a.text}});
  return {{"an", t.in_force}, {"zugestimmt", t.agreed}, {"version", t.version}, {"abschnitte", sections}};
}

// Strict on purpose of consent: only a JSON true counts. A missing field, 1 or the string "true"
// gives false, and so does a body that is not an object, because find() then returns end().
bool is_true(const json& body, const char* field) {
  const auto it = body.find(field);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

// Control errors are plain text for whoever drives the tests, unlike the refusals that member
// routes answer with.
Reply mistake(const std::string& what) {
  return json_reply({{"error", what}}, 400);
}

// An empty body counts as {}. With exceptions turned off, malformed JSON comes back as a discarded
// value, which is not an object, so the is_object() check in the callers catches it as well.
json control_body(const Call& c) {
  return c.req.body.empty() ? json::object() : json::parse(c.req.body, nullptr, false);
}

json settings_json(const Community& community) {
  const auto st = community.settings();
  return {{"plaetze", st.places}, {"vergeben", st.taken},  {"aktiv", st.active},
          {"warte", st.waiting},  {"version", st.version}, {"an", st.in_force}};
}

// A count from the control body: absent keeps `current`.
int count_field(const json& body, const char* name, int current) {
  const auto it = body.find(name);
  if (it == body.end()) return current;
  // The range is checked as long long before the conversion to int, so 3000000000 is refused
  // instead of wrapping around. 2.0 and null are refused too, since neither is a JSON integer.
  if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000)
    throw std::invalid_argument(std::string("\"") + name + "\" must be a whole number, not negative");
  return it->get<int>();
}

}  // namespace

// Member handlers first turn the bearer token into an account and answer with the store's refusal
// if that fails. Control handlers ask for no token and name a member by e-mail instead. Both kinds
// keep a reference to s, which must outlive the two routers.
void add_beta_routes(Router& router, Router& control, Services& s) {
  router.get(kV1 + "me/tester", [&s](const Call& c) {
    const auto account = s.store.account_for(c.bearer(), s.clock.now());
    if (!account) return refused(account.refusal());
    return json_reply({{"tester", tester_json(s, account->id, c.req)}});
  });

  router.post(kV1 + "me/tester", [&s](const Call& c) {
    const auto account = s.store.account_for(c.bearer(), s.clock.now());
    if (!account) return refused(account.refusal());
    std::string modell;
    // Optional: an absent or null "modell" stays an empty string, while any other type, or more
    // than 100 characters, is refused before the sign-up is tried.
    if (const auto it = c.body.find("modell"); it != c.body.end() && !it->is_null()) {
      if (!it->is_string() || characters(it->get<std::string>()) > 100) return refused(refusal::model_invalid);
      modell = it->get<std::string>();
    }
    // The two consent flags are passed on as they are; sign_up decides whether they suffice and
    // reports that through its refusal.
    const auto t = s.community.sign_up(account->id, is_true(c.body, "ds_ok"), is_true(c.body, "bed_ok"),
                                       std::move(modell), wall_now(s.clock));
    if (!t) return refused(t.refusal());
    // Read again after the sign-up, so the answer shows the new status and not the one from
    // before.
    return json_reply({{"tester", tester_json(s, account->id, c.req)}});
  });

  router.get(kV1 + "me/bedingungen", [&s](const Call& c) {
    const auto account = s.store.account_for(c.bearer(), s.clock.now());
    if (!account) return refused(account.refusal());
    return json_reply({{"bedingungen", terms_json(s.community.terms(account->id))}});
  });

  router.post(kV1 + "me/bedingungen", [&s](const Call& c) {
    const auto account = s.store.account_for(c.bearer(), s.clock.now());
    if (!account) return refused(account.refusal());
    // Agreement has to be stated: an empty body or "zugestimmt": false is refused and leaves the
    // stored state as it was.
    if (!is_true(c.body, "zugestimmt")) return refused(refusal::agreement_missing);
    const auto done = s.community.agree(account->id, wall_now(s.clock));
    if (!done) return refused(done.refusal());
    return json_reply({{"ok", true}, {"bedingungen", terms_json(s.community.terms(account->id))}});
  });

  // {"plaetze", "vergeben"} (either): places of the beta test and those taken outside the demo.
  control.get(kControl + "beta", [&s](const Call&) { return json_reply(settings_json(s.community)); });
  control.post(kControl + "beta", [&s](const Call& c) {
    const json body = control_body(c);
    if (!body.is_object()) return mistake("the body must be a JSON object");
    try {
      const auto st = s.community.settings();
      // Both counts are checked before set_places runs, so one bad field changes neither.
      // {"plaetze": 50} sets the places and hands back the current "vergeben"; an empty body hands
      // back both.
      s.community.set_places(count_field(body, "plaetze", st.places), count_field(body, "vergeben", st.taken));
    } catch (const std::invalid_argument& e) {
      return mistake(e.what());
    }
    return json_reply(settings_json(s.community));
  });

  // {"abschnitte": [{"titel", "text"}]} publishes new terms (next version); {"an": false} withdraws them.
  control.post(kControl + "bedingungen", [&s](const Call& c) {
    const json body = control_body(c);
    if (!body.is_object()) return mistake("the body must be a JSON object");
    // Only a JSON false withdraws, and it wins over an "abschnitte" in the same body. With "an":
    // true the request goes on and needs sections like any other. contains() comes first because
    // [] on a const object requires the key to exist.
    if (body.contains("an") && body["an"] == false) {
      s.community.withdraw();
      return json_reply(settings_json(s.community));
    }
    const auto it = body.find("abschnitte");
    if (it == body.end() || !it->is_array()) return mistake("\"abschnitte\" must be a list");
    // Collected in full before publish(), so a faulty section anywhere in the list leaves the
    // current terms in force.
    std::vector<TermsSection> sections;
    for (const json& a : *it) {
      // A missing key yields the default json(), which is null and not a string, so absent and
      // wrongly typed fields fail the same test. is_object() must come first, since value() throws
      // on anything else.
      if (!a.is_object() || !a.value("titel", json()).is_string() || !a.value("text", json()).is_string())
        return mistake("each section needs \"titel\" and \"text\" as strings");
      sections.push_back({a["titel"].get<std::string>(), a["text"].get<std::string>()});
    }
    s.community.publish(std::move(sections));
    return json_reply(settings_json(s.community));
  });

  // {"email", "status": "aktiv" | "warte" | ""}: a member's place, set directly.
  control.post(kControl + "tester", [&s](const Call& c) {
    const json body = control_body(c);
    if (!body.is_object() || !body.value("email", json()).is_string() || !body.value("status", json()).is_string())
      return mistake("\"email\" and \"status\" must be strings");
    const std::string status = body["status"].get<std::string>();
    // "keiner", the word tester_json shows for no place, is not accepted here; the empty string
    // stands for it.
    if (status != "aktiv" && status != "warte" && !status.empty())
      return mistake("\"status\" must be \"aktiv\", \"warte\" or \"\"");
    // An unknown address is answered with 404, which sets it apart from the 400 of a malformed
    // body.
    const auto id = s.store.account_id(body["email"].get<std::string>());
    if (!id) return json_reply({{"error", "no such account"}}, 404);
    s.community.set_status(*id, status, wall_now(s.clock));
    return json_reply({{"tester", tester_json(s, *id, c.req)}});
  });
}

}  // namespace demo
