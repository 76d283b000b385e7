// Every error answer of the demo community server in one place: HTTP status, error code and the
// German message that the app shows unchanged. The body is WordPress's REST error shape
// {"code", "message", "data": {"status"}}.
#pragma once

#include <string_view>

namespace demo {

struct Refusal {
  int status = 0;
  std::string_view code;
  std::string_view message;
};

namespace refusal {

// Answers of the REST layer itself, worded as WordPress words them.
inline constexpr Refusal no_route{404, "rest_no_route",
    "Es wurde keine Route gefunden, die mit der URL und der Request-Methode identisch ist."};
inline constexpr Refusal invalid_json{400, "rest_invalid_json", "Ungültiger JSON-Body übergeben."};

// Offline map packages and their catalogue (/karten/).
inline constexpr Refusal package_unknown{404, "qv_karte_unbekannt", "Dieses Kartenpaket gibt es nicht."};
inline constexpr Refusal range_invalid{416, "qv_bereich_ungueltig",
    "Der angefragte Bereich liegt nicht im Kartenpaket."};
inline constexpr Refusal catalogue_missing{503, "qv_kartenliste_fehlt", "Die Kartenliste ist gerade nicht verfügbar."};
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
inline constexpr Refusal password_is_email{400, "tkw_passwort_schwach",
    "Das Passwort darf nicht deine E-Mail-Adresse sein."};
inline constexpr Refusal password_long{400, "tkw_passwort_zu_lang",
    "Das Passwort darf höchstens 128 Zeichen lang sein."};

// Accounts and sign-in.
inline constexpr Refusal login_wrong{403, "tkw_login_falsch", "E-Mail-Adresse oder Passwort ist falsch."};
inline constexpr Refusal unconfirmed{403, "tkw_unbestaetigt",
    "Dein Konto ist noch nicht bestätigt. Wir haben dir einen neuen Code per E-Mail geschickt."};
inline constexpr Refusal email_taken{409, "tkw_email_vergeben",
    "Für diese E-Mail-Adresse gibt es schon ein Konto. Bitte melde dich an."};

// Six-digit codes.
inline constexpr Refusal code_wrong{400, "tkw_code_falsch",
    "Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an."};
inline constexpr Refusal code_expired{400, "tkw_code_abgelaufen", "Der Code ist abgelaufen. Bitte fordere einen neuen an."};
inline constexpr Refusal code_attempts{429, "tkw_zu_viele_versuche",
    "Zu viele falsche Versuche. Bitte fordere einen neuen Code an."};

// Tokens.
inline constexpr Refusal not_signed_in{401, "tkw_nicht_angemeldet", "Du bist nicht angemeldet."};
inline constexpr Refusal token_invalid{401, "tkw_token_ungueltig",
    "Deine Sitzung ist abgelaufen. Bitte melde dich erneut an."};
inline constexpr Refusal refresh_invalid{401, "tkw_refresh_ungueltig",
    "Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an."};

}  // namespace refusal
}  // namespace demo

#include <optional>
#include <utility>

namespace demo {

// The outcome of an operation that the server may refuse: a value or the refusal.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Refusal refusal) : refusal_(refusal) {}

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const Refusal& refusal() const { return refusal_; }

 private:
  std::optional<T> value_;
  Refusal refusal_{};
};

// The value of an operation that only succeeds or is refused.
struct Done {};

}  // namespace demo
