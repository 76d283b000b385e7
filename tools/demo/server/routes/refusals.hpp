// Every error answer of the demo community server in one place: HTTP status, error code and the
// German message that the app shows unchanged. The body is WordPress's REST error shape
// {"code", "message", "data": {"status"}}.
#pragma once

#include <string_view>

namespace demo {

// The string_views own nothing. The constants below point at string literals, which live as long
// as the program, so a Refusal can be copied freely; one built from a temporary std::string would
// dangle.
struct Refusal {
  int status = 0;
  std::string_view code;
  std::string_view message;
};

namespace refusal {

// Answers of the REST layer itself, worded as WordPress words them.
inline constexpr Refusal no_route{
    404, "rest_no_route", "Es wurde keine Route gefunden, die mit der URL und der Request-Methode identisch ist."};
inline constexpr Refusal invalid_json{400, "rest_invalid_json", "Ungültiger JSON-Body übergeben."};

// Offline map packages and their catalogue (/karten/).
inline constexpr Refusal map_package_unknown{404, "qv_karte_unbekannt", "Dieses Kartenpaket gibt es nicht."};
// A Refusal carries no headers, so package() adds Content-Range with the file size to this answer
// itself.
inline constexpr Refusal range_invalid{416, "qv_bereich_ungueltig",
                                       "Der angefragte Bereich liegt nicht im Kartenpaket."};
// Answers both the catalogue route and a package request when index.json cannot be opened, is not
// valid JSON or has no "pakete" array.
inline constexpr Refusal catalogue_missing{503, "qv_kartenliste_fehlt", "Die Kartenliste ist gerade nicht verfügbar."};
// For a package that the catalogue lists but whose file is absent or not a regular file; an id
// that is not listed gets the 404 map_package_unknown instead.
inline constexpr Refusal package_unreadable{503, "qv_karte_nicht_lesbar", "Das Kartenpaket ist gerade nicht lesbar."};

// Input.
inline constexpr Refusal email_missing{400, "tkw_email_fehlt", "Bitte gib deine E-Mail-Adresse ein."};
inline constexpr Refusal email_invalid{400, "tkw_email_ungueltig", "Bitte gib eine gültige E-Mail-Adresse ein."};
inline constexpr Refusal password_missing{400, "tkw_passwort_fehlt", "Bitte gib dein Passwort ein."};
inline constexpr Refusal code_missing{400, "tkw_code_fehlt", "Bitte gib den Code aus der E-Mail ein."};
inline constexpr Refusal refresh_missing{400, "tkw_refresh_fehlt", "Es wurde kein Refresh-Token übergeben."};

// Password rules.
inline constexpr Refusal password_short{400, "tkw_passwort_schwach",
                                        "Das Passwort muss mindestens 8 Zeichen lang sein."};
// Shares its code with password_short, so only the message tells the two apart; password_long has
// a code of its own.
inline constexpr Refusal password_is_email{400, "tkw_passwort_schwach",
                                           "Das Passwort darf nicht deine E-Mail-Adresse sein."};
inline constexpr Refusal password_long{400, "tkw_passwort_zu_lang",
                                       "Das Passwort darf höchstens 128 Zeichen lang sein."};

// Accounts and sign-in.
inline constexpr Refusal login_wrong{403, "tkw_login_falsch", "E-Mail-Adresse oder Passwort ist falsch."};
// The message says a new code has been sent, so this may be returned only where one really goes
// out.
inline constexpr Refusal unconfirmed{
    403, "tkw_unbestaetigt",
    "Dein Konto ist noch nicht bestätigt. Wir haben dir einen neuen Code per E-Mail geschickt."};
inline constexpr Refusal email_taken{409, "tkw_email_vergeben",
                                     "Für diese E-Mail-Adresse gibt es schon ein Konto. Bitte melde dich an."};

// Six-digit codes.
inline constexpr Refusal code_wrong{400, "tkw_code_falsch",
                                    "Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an."};
inline constexpr Refusal code_expired{400, "tkw_code_abgelaufen",
                                      "Der Code ist abgelaufen. Bitte fordere einen neuen an."};
// Differs from the two refusals above in status as well: 429 instead of 400.
inline constexpr Refusal code_attempts{429, "tkw_zu_viele_versuche",
                                       "Zu viele falsche Versuche. Bitte fordere einen neuen Code an."};

// Tokens.
inline constexpr Refusal not_signed_in{401, "tkw_nicht_angemeldet", "Du bist nicht angemeldet."};
// Same status as not_signed_in and refresh_invalid; a client that must tell the three apart has to
// read the code, not the 401.
inline constexpr Refusal token_invalid{401, "tkw_token_ungueltig",
                                       "Deine Sitzung ist abgelaufen. Bitte melde dich erneut an."};
inline constexpr Refusal refresh_invalid{401, "tkw_refresh_ungueltig",
                                         "Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an."};

// Account deletion.
inline constexpr Refusal password_wrong{403, "tkw_passwort_falsch", "Das Passwort ist falsch."};
// The message quotes the word to type, so it has to change together with the check of the "wort"
// field sent to me/loeschen.
inline constexpr Refusal word_wrong{400, "tkw_wort_falsch", "Bitte tippe zur Bestätigung LÖSCHEN ein."};

// Beta test and participation terms.
inline constexpr Refusal privacy_missing{400, "tkw_datenschutz_fehlt",
                                         "Bitte bestätige, dass du die Datenschutzhinweise gelesen hast."};
inline constexpr Refusal terms_missing{400, "tkw_bedingungen_fehlt", "Bitte stimme den Teilnahmebedingungen zu."};
inline constexpr Refusal model_invalid{400, "tkw_modell_ungueltig", "Die Angabe zum Gerät ist ungültig."};
inline constexpr Refusal agreement_missing{400, "tkw_zustimmung_fehlt", "Bitte bestätige die Teilnahmebedingungen."};
// 409 rather than 400, because the request is not malformed: there is nothing in force to agree
// to.
inline constexpr Refusal no_terms{409, "tkw_keine_bedingungen",
                                  "Es gibt gerade keine Teilnahmebedingungen zu bestätigen."};

// Fault-finder packages.
inline constexpr Refusal package_unknown{404, "tkw_paket_unbekannt", "Für dieses Fahrzeug gibt es keine Daten."};
// Map: world data, pin tiles, geocoding, routes, hazard reports, raster tiles.
inline constexpr Refusal world_missing{
    503, "qv_karte_fehlt",
    "Die Kartendaten sind auf dem Server gerade nicht verfügbar. Bitte versuche es später noch einmal."};
// Covers a z, x or y that is missing, repeated or not a number as well as a tile out of range, so
// the client cannot see which one failed.
inline constexpr Refusal tile_invalid{400, "qvp_kachel_ungueltig",
                                      "Ungültige Kachel: z, x und y müssen ganze Zahlen im Kachelbereich sein."};
inline constexpr Refusal tile_unknown{404, "qv_kachel_unbekannt", "Diese Kachel gibt es nicht."};
inline constexpr Refusal query_missing{400, "tc_ziel_fehlt", "Bitte gib ein Ziel ein."};
// The 200 is plain text here; the limit that is enforced is kQueryMaxCharacters in the map routes.
inline constexpr Refusal query_long{400, "tc_ziel_zu_lang", "Das Ziel darf höchstens 200 Zeichen lang sein."};
inline constexpr Refusal place_unknown{404, "tc_ort_unbekannt", "Ort nicht gefunden. Bitte prüfe die Schreibweise."};
// Also the answer when points is not an array, or holds fewer than 2 or more than 50 entries.
inline constexpr Refusal points_invalid{
    400, "tc_punkte_ungueltig",
    "Start und Ziel fehlen oder sind ungültig: lat muss zwischen -90 und 90, lng zwischen -180 und 180 liegen."};
// Returned for a value that is not a number too; a request that leaves the difficulty out is not
// refused.
inline constexpr Refusal difficulty_invalid{400, "tc_schwierigkeit_ungueltig",
                                            "Die Schwierigkeit muss eine Zahl von 1 bis 5 sein."};
// route_reply passes the router's refusal on unchanged. The 30 km is only wording here, so a
// change to the router's limit needs a change to this text and the next.
inline constexpr Refusal route_start_off_road{404, "tc_start_abseits",
                                              "Der Start liegt mehr als 30 km von befahrbaren Wegen entfernt."};
inline constexpr Refusal route_goal_off_road{404, "tc_ziel_abseits",
                                             "Das Ziel liegt mehr als 30 km von befahrbaren Wegen entfernt."};
inline constexpr Refusal route_none{404, "tc_keine_route",
                                    "Zwischen Start und Ziel gibt es keine befahrbare Verbindung."};
// Names the kinds that report_reply compares against; a new kind has to be added in both places.
inline constexpr Refusal report_kind_invalid{
    400, "tc_meldung_art_ungueltig", "Unbekannte Art der Meldung. Erlaubt sind sperrung, stau, furt und sonstiges."};
// Same limits as points_invalid, since position() checks both, but with its own code for the
// single position of a hazard report.
inline constexpr Refusal position_invalid{
    400, "tc_position_ungueltig",
    "Ungültige Position: lat muss zwischen -90 und 90, lng zwischen -180 und 180 liegen."};
// Server pop-ups for testers.
inline constexpr Refusal not_tester{403, "qv_kein_tester", "Hinweise gibt es nur für aktive Betatester."};
inline constexpr Refusal popup_unknown{404, "qv_popup_unbekannt", "Diesen Hinweis gibt es nicht (mehr)."};
inline constexpr Refusal popup_kind_wrong{400, "qv_popup_art_falsch", "Die Art passt nicht zu diesem Hinweis."};
inline constexpr Refusal popup_action_invalid{400, "qv_popup_aktion_ungueltig",
                                              "Diese Antwort passt nicht zu diesem Hinweis."};
// The 300 is wording only and has to follow the limit that the check applies.
inline constexpr Refusal popup_text_invalid{400, "qv_popup_satz_ungueltig",
                                            "Deine Rückmeldung muss ein Text mit höchstens 300 Zeichen sein."};
// Problem reports.
inline constexpr Refusal report_header_missing{400, "tkw_problem_kopf_fehlt",
                                               "Die Problemmeldung wurde nicht von der App gesendet."};
inline constexpr Refusal report_not_form{415, "tkw_problem_kein_formular",
                                         "Die Problemmeldung muss als Formular (multipart/form-data) gesendet werden."};
inline constexpr Refusal report_malformed{400, "tkw_problem_beschaedigt",
                                          "Die Problemmeldung ist beschädigt und konnte nicht gelesen werden."};
// Shares status 413 with request_too_large, so the code is what marks the problem report's own
// limit.
inline constexpr Refusal report_too_large{413, "tkw_problem_zu_gross",
                                          "Die Problemmeldung ist zu groß (höchstens 256 KB)."};
inline constexpr Refusal report_text_missing{400, "tkw_problem_text_fehlt", "Die Problemmeldung enthält keinen Text."};
inline constexpr Refusal report_text_long{400, "tkw_problem_text_zu_lang",
                                          "Der Text der Problemmeldung darf höchstens 2000 Zeichen lang sein."};
inline constexpr Refusal request_too_large{413, "qv_anfrage_zu_gross", "Die Anfrage ist zu groß."};
inline constexpr Refusal request_too_long{414, "qv_adresse_zu_lang", "Die Adresse der Anfrage ist zu lang."};

}  // namespace refusal
}  // namespace demo

#include <optional>
#include <utility>

namespace demo {

// The outcome of an operation that the server may refuse: a value or the refusal.
template <class T>
class Result {
 public:
  // Both constructors are implicit on purpose of use: a function returning Result<T> can write
  // "return value;" or "return refusal::code_wrong;". T must not be Refusal itself, or the two
  // would be the same constructor.
  Result(T value) : value_(std::move(value)) {}
  // Leaves value_ empty, which is what marks the result as refused.
  Result(Refusal refusal) : refusal_(refusal) {}

  // Tells whether a value is present, not what it is: a Result<bool> holding false still tests
  // true. Being explicit, it works in "if (!account)" but does not turn a Result into a number by
  // accident.
  explicit operator bool() const { return value_.has_value(); }
  // Test the result first: on a refused one value_ is empty and reading it is undefined behaviour.
  // The reference points into this object and must not outlive it.
  const T& operator*() const { return *value_; }
  // Same precondition and lifetime as operator*; callers such as route_reply return on a refusal
  // before they use the arrow.
  const T* operator->() const { return &*value_; }
  // Meaningful only after the bool test failed. On success it is the default Refusal with status 0
  // and empty texts, which is no usable HTTP answer.
  const Refusal& refusal() const { return refusal_; }

 private:
  // An optional, so that a refused result needs no T and T needs no default constructor.
  std::optional<T> value_;
  Refusal refusal_{};
};

// The value of an operation that only succeeds or is refused.
struct Done {};

}  // namespace demo
