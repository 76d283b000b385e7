// Sign-in and account routes: POST auth/login, auth/register, auth/confirm, auth/resend-code,
// auth/password-reset-request, auth/password-reset, auth/refresh, auth/logout; GET me.
#include "routes.hpp"

namespace demo {

namespace {

// The account record as the app receives it.
json konto(const Account& a) {
  // A chosen subset: the password hash and the confirmed flag stay on the server.
  return {{"id", a.id}, {"name", a.name}, {"email", a.email}};
}

// The token answer of sign-in, confirmation and renewal.
Reply granted(const Result<Grant>& g) {
  if (!g) return refused(g.refusal());
  // expires_in goes out as a plain number of seconds, 120 with the default lifetimes.
  return json_reply({{"access_token", g->access_token},
                     {"refresh_token", g->refresh_token},
                     {"token_type", "Bearer"},
                     {"expires_in", g->expires_in.count()},
                     {"konto", konto(g->account)}});
}

// For operations that hand out no data: a refusal keeps its own answer, and `message` is used only
// on success.
Reply done(const Result<Done>& d, std::string_view message) {
  if (!d) return refused(d.refusal());
  return json_reply({{"ok", true}, {"message", message}});
}

}  // namespace

// The handlers run long after this function has returned and keep a reference to `s`, so the
// services must outlive the router. Each handler reads the demo clock and passes the time on,
// because the store has no clock of its own.
void add_auth_routes(Router& router, Services& s) {
  router.post(kV1 + "auth/login", [&s](const Call& c) {
    return granted(s.store.login(c.text("email"), c.text("password"), c.text("geraet"), s.clock.now()));
  });

  router.post(kV1 + "auth/register", [&s](const Call& c) {
    return done(s.store.register_account(c.text("email"), c.text("password"), s.clock.now()),
                "Wir haben dir einen 6-stelligen Code per E-Mail geschickt.");
  });

  router.post(kV1 + "auth/confirm", [&s](const Call& c) {
    // A correct code signs the member in at once: the answer carries tokens, just as login does.
    return granted(s.store.confirm(c.text("email"), c.text("code"), c.text("geraet"), s.clock.now()));
  });

  router.post(kV1 + "auth/resend-code", [&s](const Call& c) {
    // The wording stays conditional because the store reports success for unknown addresses too.
    return done(s.store.resend_code(c.text("email"), s.clock.now()),
                "Falls zu dieser Adresse ein unbestätigtes Konto gehört, ist ein neuer Code unterwegs.");
  });

  router.post(kV1 + "auth/password-reset-request", [&s](const Call& c) {
    return done(s.store.request_password_reset(c.text("email"), s.clock.now()),
                "Falls zu dieser Adresse ein Konto gehört, haben wir dir einen Code geschickt.");
  });

  router.post(kV1 + "auth/password-reset", [&s](const Call& c) {
    // Answers without tokens. The reset has ended every session of the account, so the app has to
    // sign in again.
    return done(s.store.reset_password(c.text("email"), c.text("code"), c.text("password"), s.clock.now()),
                "Dein Passwort wurde geändert. Bitte melde dich an.");
  });

  // The refresh token comes from the body, not the bearer header, so renewal works after the
  // access token has expired.
  router.post(kV1 + "auth/refresh",
              [&s](const Call& c) { return granted(s.store.refresh(c.text("refresh_token"), s.clock.now())); });

  router.post(kV1 + "auth/logout",
              [&s](const Call& c) { return done(s.store.logout(c.bearer(), s.clock.now()), "Du bist abgemeldet."); });

  router.get(kV1 + "me", [&s](const Call& c) {
    const auto account = s.store.account_for(c.bearer(), s.clock.now());
    if (!account) return refused(account.refusal());
    return json_reply({{"konto", konto(*account)}});
  });
}

}  // namespace demo
