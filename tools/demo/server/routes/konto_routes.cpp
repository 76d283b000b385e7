// The member's own account: GET me/daten (everything the server keeps about the member), POST
// me/loeschen (deletes the account after checking password and confirmation word), GET app/config
// (links of the app) and the legal pages the links point to, plain HTML on this host.
#include <ctime>

#include "routes.hpp"

namespace demo {

// Adds the demo clock's offset to the real system time. With an offset of one hour, a real 12:00
// gives 13:00, so times shown to the member move along when a test moves the clock.
WallTime wall_now(const DemoClock& clock) {
  return std::chrono::system_clock::now() + clock.offset();
}

// Takes the distance of t from the demo clock's present and applies it to the present wall time,
// so the two clocks need no common starting point. A t 90 seconds before clock.now() at wall time
// 12:00:00 becomes 11:58:30; a future t lands after the present in the same way. The cast brings
// the difference to the system clock's own resolution, which the WallTime result needs.
WallTime on_wall(const DemoClock& clock, Time t) {
  return wall_now(clock) + std::chrono::duration_cast<std::chrono::system_clock::duration>(t - clock.now());
}

std::string iso_time(WallTime t) {
  // Fractions of a second are lost here, as time_t is converted to text in whole seconds.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  // gmtime_r fills the local struct instead of a shared static one, so handlers on several threads
  // do not overwrite each other. It yields UTC, which the literal Z in the format promises.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Uses the port the connection came in on and a fixed loopback address. The Host header plays no
// part, unlike in origin_of in karten_routes.cpp.
std::string own_origin(const httplib::Request& req) {
  return "http://127.0.0.1:" + std::to_string(req.local_port);
}

namespace {

// One fixed page and the route that serves it. The pointers refer to string literals, so nothing
// has to be freed.
struct LegalPage {
  // A regular expression for the router, not a plain path: "/impressum/?" takes the address with
  // or without the final slash, and a bar separates alternative addresses.
  const char* pattern;
  const char* title;
  const char* body;  // paragraphs of fixed HTML
};

// The legal pages of the demo host. "/quarvel/datenschutz/" and "/impressum/" are the addresses the
// app falls back to when it cannot read app/config; app/config itself names the shorter ones.
const LegalPage kLegalPages[] = {
    {"/datenschutz/?|/quarvel/datenschutz/?", "Datenschutzerklärung",
     "<p>Wir speichern zu deinem Konto deine E-Mail-Adresse, deinen Namen, ein Kennwort-Hash und die "
     "Geräte, mit denen du angemeldet bist. In der App kannst du unter „Meine Daten“ alles ansehen, "
     "was wir über dich speichern, und dein Konto jederzeit löschen.</p>"
     "<p>Ortsdaten der Gemeinschaft stammen von ihren Mitgliedern. Die App sendet deinen Standort nur, "
     "wenn du eine Route berechnest oder eine Gefahrenstelle meldest.</p>"
     "<p>Dies ist der Demo-Server: Es verlassen keine Daten diesen Rechner.</p>"},
    {"/impressum/?", "Impressum",
     "<p>Quarvel Gemeinschaft (Demo)<br>Waldweg 4<br>00000 Musterdorf</p>"
     "<p>Kontakt: kontakt@quarvel.test</p>"},
    {"/nutzungsbedingungen/?", "Nutzungsbedingungen",
     "<p>Die Fehlersuche gibt Richtwerte und ersetzt keine Werkstatt. Fahre im Gelände nur auf Wegen, "
     "die dafür freigegeben sind.</p>"},
    {"/beta/datenschutz/?", "Datenschutzhinweise zum Beta-Test",
     "<p>Als Betatester sendest du uns Rückmeldungen und auf Wunsch Bildschirmfotos mit Gerätemodell "
     "und App-Version. Wir nutzen sie nur, um Fehler zu finden, und löschen sie nach dem Ende des Tests.</p>"},
};

// Title and body go into the page without HTML escaping, so this suits only the fixed texts of
// kLegalPages, not input from a request.
Reply legal_page(const LegalPage& page) {
  Reply reply;
  // The first piece must be a std::string, since two plain character pointers cannot be joined
  // with +.
  reply.body = std::string("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>") + page.title +
               " – Quarvel</title></head><body><h1>" + page.title + "</h1>" + page.body + "</body></html>";
  reply.content_type = "text/html; charset=UTF-8";
  return reply;
}

json sessions_json(const std::vector<Store::SessionInfo>& sessions, const DemoClock& clock) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  json list = json::array();
  for (const auto& s : sessions)
    list.push_back({{"geraet", s.device},
                    {"angemeldet_seit", iso_time(on_wall(clock, s.since))},
                    {"gueltig_bis", iso_time(on_wall(clock, s.refresh_until))}});
  return list;
}

// The member's own problem reports: each with its text fields by name (the platform fields the app
// sends among them) and its files by name, type and size.
json reports_of(const ProblemReports& reports, int account) {
  json list = json::array();
  for (const ProblemReport& r : reports.list()) {
    if (r.account != account) continue;
    json felder = json::object();
    json dateien = json::array();
    for (const FormPart& p : r.parts) {
      if (p.filename)
        dateien.push_back(
            {{"name", p.name}, {"datei", *p.filename}, {"typ", p.content_type}, {"bytes", p.value.size()}});
      else felder[p.name] = p.value;
    }
    list.push_back({{"id", r.id}, {"zeit", iso_time(r.at)}, {"felder", felder}, {"dateien", dateien}});
  }
  return list;
}

// The pop-ups the member was shown and the answers given.
json popups_of(const Popups& popups, int account) {
  const Popups::History h = popups.history(account);
  json gezeigt = json::array();
  for (const auto& [id, at] : h.shown) gezeigt.push_back({{"id", id}, {"zuletzt_gezeigt", iso_time(at)}});
  json antworten = json::array();
  for (const PopupAnswer& a : h.answers) antworten.push_back(popup_answer_json(a));
  return {{"gezeigt", gezeigt}, {"antworten", antworten}};
}

json hazards_of(const HazardReports& hazards, int account) {
  json list = json::array();
  for (const HazardReport& r : hazards.of(account)) list.push_back(hazard_json(r));
  return list;
}

}  // namespace

void add_account_routes(Router& router, Services& s) {
  // Nested, and without secrets: no password hash, no token.
  router.get(kV1 + "me/daten", [&s](const Call& c) {
    const Time now = s.clock.now();
    const auto account = s.store.account_for(c.bearer(), now);
    if (!account) return refused(account.refusal());
    const auto sessions = s.store.sessions_of(c.bearer(), now);
    if (!sessions) return refused(sessions.refusal());
    const Tester t = s.community.tester(account->id);
    const MemberTerms terms = s.community.terms(account->id);
    json beta = {{"status", t.status.empty() ? "keiner" : t.status}};
    if (!t.status.empty()) {
      beta["geraet"] = t.modell;
      beta["angemeldet_am"] = iso_time(t.since);
      if (t.waiting > 0) beta["warteplatz"] = t.waiting;
    }
    json agreed = {{"aktuelle_version", terms.in_force ? json(terms.version) : json(nullptr)},
                   {"zugestimmt", terms.agreed},
                   {"zugestimmte_version", terms.agreed_version > 0 ? json(terms.agreed_version) : json(nullptr)},
                   {"zugestimmt_am", terms.agreed_version > 0 ? json(iso_time(terms.agreed_at)) : json(nullptr)}};
    json daten = {
        {"konto",
         {{"id", account->id}, {"name", account->name}, {"email", account->email}, {"bestaetigt", account->confirmed}}},
        {"anmeldungen", sessions_json(*sessions, s.clock)},
        {"beta", {{"teilnahme", beta}, {"bedingungen", agreed}}},
        {"popups", popups_of(s.popups, account->id)},
        {"meldungen", hazards_of(s.hazards, account->id)},
        {"problemberichte", reports_of(s.reports, account->id)}};
    // A code sent to the address and not used yet (a password reset asked for): when it ends,
    // never the code itself.
    if (const auto code = s.store.current_code(account->email))
      daten["code"] = {{"gueltig_bis", iso_time(on_wall(s.clock, code->until))}};
    return json_reply(daten);
  });

  router.post(kV1 + "me/loeschen", [&s](const Call& c) {
    const auto gone = s.store.delete_account(c.bearer(), c.text("password"), c.text("wort"), s.clock.now());
    if (!gone) return refused(gone.refusal());
    s.community.forget(gone->id);
    s.popups.forget(gone->id);
    s.reports.forget(gone->id);
    s.hazards.forget(gone->id);
    s.console.line("account " + std::to_string(gone->id) + " deleted");
    return json_reply({{"ok", true}, {"message", "Dein Konto wurde gelöscht."}});
  });

  router.get(kV1 + "app/config", [](const Call& c) {
    const std::string origin = own_origin(c.req);
    return json_reply({{"links",
                        {{"datenschutz", origin + "/datenschutz/"},
                         {"impressum", origin + "/impressum/"},
                         {"nutzungsbedingungen", origin + "/nutzungsbedingungen/"}}}});
  });

  for (const LegalPage& page : kLegalPages) router.get(page.pattern, [&page](const Call&) { return legal_page(page); });
}

}  // namespace demo
