// What testers get beyond the beta card: GET popup (the pop-up due, with the label set), POST
// popup/antwort (the member's answer), and POST problem-report (a form upload with the header
// X-TKW-Problem). Control routes show and change the queue and list the reports.
#include "input.hpp"
#include "routes.hpp"

namespace demo {

namespace {

const std::string kControl = "/__control/";
// A report is a few lines of text; the screenshot of a report would be the largest part.
constexpr std::size_t kReportMaxBytes = 256 * 1024;
// Counted only after parsing, so it bounds what is stored, while kReportMaxBytes bounds what is
// parsed; 32 parts pass and 33 are refused.
constexpr std::size_t kReportMaxParts = 32;
// Compared with characters(), not with the byte size that kReportMaxBytes limits.
constexpr std::size_t kReportTextMax = 2000;
constexpr std::size_t kFeedbackMax = 300;

Reply mistake(const std::string& what) {
  return json_reply({{"error", what}}, 400);
}

// The signed-in member, who must be an active tester.
Result<Account> active_tester(const Call& c, const Services& s) {
  // The sign-in is checked first, so a caller without a valid token gets the store's refusal and
  // not not_tester.
  const auto account = s.store.account_for(c.bearer(), s.clock.now());
  if (!account) return account.refusal();
  if (s.community.tester(account->id).status != "aktiv") return refusal::not_tester;
  return *account;
}

// The label set goes out with every successful poll; the key "popup" is simply absent when nothing
// is due.
Reply poll_reply(const Call& c, Services& s) {
  const auto tester = active_tester(c, s);
  if (!tester) return refused(tester.refusal());
  json out = {{"texte", s.popups.texte()}};
  if (auto due = s.popups.due(tester->id, wall_now(s.clock))) out["popup"] = std::move(*due);
  return json_reply(out);
}

Reply answer_reply(const Call& c, Services& s) {
  const auto tester = active_tester(c, s);
  if (!tester) return refused(tester.refusal());
  std::string satz;
  // A missing or null "satz" counts as empty. A value of another type, or one of 301 characters,
  // is refused before the answer reaches Popups.
  if (const auto it = c.body.find("satz"); it != c.body.end() && !it->is_null()) {
    if (!it->is_string() || characters(it->get<std::string>()) > kFeedbackMax)
      return refused(refusal::popup_text_invalid);
    satz = it->get<std::string>();
  }
  // The sentence is handed on whatever the "art" is; popup_answer_json later shows it only for
  // "feedback".
  const auto done = s.popups.answer(tester->id, c.text("id"), c.text("art"), c.text("aktion"), satz, wall_now(s.clock));
  if (!done) return refused(done.refusal());
  return json_reply({{"ok", true}});
}

// The first part of that name that is not a file upload, or null. The pointer leads into `parts`,
// so it must not be used once the vector has changed or gone.
const FormPart* field(const std::vector<FormPart>& parts, const std::string& name) {
  for (const FormPart& p : parts)
    if (p.name == name && !p.filename) return &p;
  return nullptr;
}

// Needs a signed-in account but, unlike the pop-up routes, no tester status. The checks run from
// cheap to costly, and nothing is stored until all have passed.
Reply report_reply(const Call& c, Services& s) {
  const auto account = s.store.account_for(c.bearer(), s.clock.now());
  if (!account) return refused(account.refusal());
  if (c.req.get_header_value("X-TKW-Problem") != "1") return refused(refusal::report_header_missing);
  // The server's POST handler reads forms raw and puts the original Content-Type back before
  // dispatch, so the boundary is still in the header and the body is still unparsed.
  const auto boundary = multipart_boundary(c.req.get_header_value("Content-Type"));
  if (!boundary) return refused(refusal::report_not_form);
  // Must come before parsing, so that a large body is not taken apart first. The server itself
  // lets bodies of up to 32 MiB through.
  if (c.req.body.size() > kReportMaxBytes) return refused(refusal::report_too_large);
  auto parts = parse_multipart(c.req.body, *boundary);
  if (!parts || parts->size() > kReportMaxParts) return refused(refusal::report_malformed);
  const FormPart* text = field(*parts, "text");
  if (!text || text->value.empty()) return refused(refusal::report_text_missing);
  if (characters(text->value) > kReportTextMax) return refused(refusal::report_text_long);
  // The parts are moved into the store here, so every check on `text` has to come before. The id
  // passed in is 0; the log and the answer use the one add() returns.
  const int id = s.reports.add({0, account->id, account->email, std::move(*parts), wall_now(s.clock)});
  s.console.line("problem report " + std::to_string(id) + " from account " + std::to_string(account->id));
  return json_reply({{"ok", true}, {"id", id}, {"message", "Danke, deine Meldung ist angekommen."}});
}

// The same shape the control POST takes under "popups", with "nach_einwilligung" left out when
// `after` is empty.
json queue_json(const std::vector<QueuedPopup>& queue) {
  json out = json::array();
  for (const QueuedPopup& q : queue) {
    json entry = {{"popup", q.popup}};
    if (!q.after.empty()) entry["nach_einwilligung"] = q.after;
    out.push_back(std::move(entry));
  }
  return out;
}

// Answers both the GET and the POST of the control route, so a change is answered with the state
// it led to. Each answer also gets its account as "konto", which popup_answer_json leaves out.
json popups_json(const Services& s) {
  json answers = json::array();
  for (const PopupAnswer& a : s.popups.answers()) {
    json entry = popup_answer_json(a);
    entry["konto"] = a.account;
    answers.push_back(std::move(entry));
  }
  return {{"tageslimit", s.popups.daily_limit()}, {"popups", queue_json(s.popups.queue())}, {"antworten", answers}};
}

// An uploaded file is listed by name, type and size without its content; a text field is given in
// full.
json reports_json(const Services& s) {
  json out = json::array();
  for (const ProblemReport& r : s.reports.list()) {
    json fields = json::array();
    for (const FormPart& p : r.parts) {
      json f = {{"name", p.name}};
      if (p.filename) {
        f["datei"] = *p.filename;
        f["typ"] = p.content_type;
        f["bytes"] = p.value.size();
      } else {
        f["wert"] = p.value;
      }
      fields.push_back(std::move(f));
    }
    out.push_back(
        {{"id", r.id}, {"konto", r.account}, {"email", r.email}, {"zeit", iso_time(r.at)}, {"felder", fields}});
  }
  return out;
}

}  // namespace

json popup_answer_json(const PopupAnswer& a) {
  json entry = {{"id", a.id}, {"art", a.art}, {"aktion", a.aktion}, {"zeit", iso_time(a.at)}};
  if (a.art == "feedback") entry["satz"] = a.satz;
  return entry;
}

// The handlers keep a reference to the services, which must therefore outlive both routers and the
// control object.
void add_tester_routes(Router& router, Router& control, Services& s) {
  router.get(kV1 + "popup", [&s](const Call& c) { return poll_reply(c, s); });
  router.post(kV1 + "popup/antwort", [&s](const Call& c) { return answer_reply(c, s); });
  router.post(kKnowledgeV1 + "problem-report", [&s](const Call& c) { return report_reply(c, s); });

  s.control.on_clear([&s] {
    s.popups.reset();
    s.reports.clear();
  });

  // {"tageslimit", "popups": [{"popup", "nach_einwilligung"?}], "texte"} (any of them): replaces
  // that part until the next reset.
  control.get(kControl + "popups", [&s](const Call&) { return json_reply(popups_json(s)); });
  // Every part is checked into an optional before configure() is called once at the end, so a
  // mistake in one part leaves the others unchanged too.
  control.post(kControl + "popups", [&s](const Call& c) {
    // An empty body counts as {} and changes nothing. Parsing without exceptions turns broken JSON
    // into a discarded value, which is no object and so ends in the 400 below.
    const json body = c.req.body.empty() ? json::object() : json::parse(c.req.body, nullptr, false);
    if (!body.is_object()) return mistake("the body must be a JSON object");
    std::optional<std::vector<QueuedPopup>> queue;
    std::optional<json> texte;
    std::optional<int> limit;
    try {
      // `body` is const, and operator[] on a const object requires the key to exist, hence
      // contains() first.
      if (body.contains("popups")) queue = PopupSeed::parse_queue(body["popups"]);
    } catch (const std::invalid_argument& e) {
      return mistake(e.what());
    }
    if (body.contains("texte")) {
      if (!body["texte"].is_object()) return mistake("\"texte\" must be an object");
      texte = body["texte"];
    }
    if (body.contains("tageslimit")) {
      const json& l = body["tageslimit"];
      // Compared as long long before the narrowing to int: 4294967296 could otherwise wrap to 0
      // and pass. A value such as 5.0 is a float to the parser and is refused.
      if (!l.is_number_integer() || l.get<long long>() < 0 || l.get<long long>() > 1000)
        return mistake("\"tageslimit\" must be a whole number from 0 to 1000");
      limit = l.get<int>();
    }
    s.popups.configure(std::move(queue), std::move(texte), limit);
    return json_reply(popups_json(s));
  });

  control.get(kControl + "problemberichte", [&s](const Call&) { return json_reply(reports_json(s)); });
}

}  // namespace demo
