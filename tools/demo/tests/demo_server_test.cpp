// The demo server's pure parts: accounts, codes and sessions against a clock the test moves,
// the input rules, the secrets, the planted rules and request log of the control API, and the
// origins and hosts the server allows.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "control.hpp"
#include "http.hpp"
#include "input.hpp"
#include "secrets.hpp"
#include "store.hpp"

namespace demo {
namespace {

using std::chrono::seconds;

// A store with two seeded accounts, 7 confirmed and 9 not, whose codes land in a list instead of a
// mailbox. Each call is given its time as t0 plus an offset, so expiry is tested without waiting.
// GoogleTest builds a new fixture for every test, so no state carries over.
class StoreTest : public ::testing::Test {
 protected:
  // This has to happen before the first fixture is built, because the constructor already hashes
  // passwords. An ordinary SetUp would run after the constructor.
  static void SetUpTestSuite() { init_secrets(); }

  StoreTest()
      : store(
            {Account{7, "kim@quarvel.test", "Kim", hash_password("altes Passwort", HashCost::minimal), true},
             Account{9, "offen@quarvel.test", "", hash_password("altes Passwort", HashCost::minimal), false}},
            [this](const std::string& email, const std::string& code, Seconds valid) {
              sent.push_back({email, code});
              sent_valid = valid;
            },
            HashCost::minimal) {}

  // Searches from the newest message back, so a code sent again hides the earlier ones. The
  // address must be given in its normalised form, since it is compared exactly. Returns "" when
  // nothing was sent there.
  std::string last_code(const std::string& email) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->first == email) return it->second;
    return {};
  }

  // Needs the seeded password to be still in force: the expectation only reports a refusal and
  // does not stop the test before the grant is read.
  Grant sign_in(Time at) {
    auto g = store.login("kim@quarvel.test", "altes Passwort", "Linux (App)", at);
    EXPECT_TRUE(g) << g.refusal().code;
    return *g;
  }

  // Both targets of the sending callback are declared before the store, so they are built before
  // it and destroyed after it.
  std::vector<std::pair<std::string, std::string>> sent;
  Seconds sent_valid{};
  Store store;
  const Time t0 = Clock::now();
};

TEST_F(StoreTest, CodeHoldsForFifteenMinutesExactly) {
  struct Case {
    int after_s;
    std::string_view expected;  // "" for success
  };
  // The end is exclusive: 899 seconds still pass, 900 do not. A day later the code is still
  // reported as expired and not as wrong.
  for (const Case c :
       {Case{0, ""}, Case{899, ""}, Case{900, "tkw_code_abgelaufen"}, Case{86400, "tkw_code_abgelaufen"}}) {
    // The first case confirms the address, so without a reset the next registration would be
    // refused as taken. The list of sent codes is not cleared, but last_code picks the newest.
    store.reset();
    ASSERT_TRUE(store.register_account("neu@quarvel.test", "gutes Passwort", t0));
    EXPECT_EQ(sent_valid, seconds(900));
    const auto g =
        store.confirm("neu@quarvel.test", last_code("neu@quarvel.test"), "Linux (App)", t0 + seconds(c.after_s));
    EXPECT_EQ(g ? std::string_view() : g.refusal().code, c.expected) << "after " << c.after_s << " s";
  }
}

TEST_F(StoreTest, RegistrationConfirmsOnceAndSignsIn) {
  // Blanks around the address and capitals are dropped before it is stored, which is why the code
  // goes to the lower-case form.
  ASSERT_TRUE(store.register_account("  Neu@Quarvel.TEST ", "gutes Passwort", t0));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "neu@quarvel.test");
  EXPECT_TRUE(std::regex_match(sent[0].second, std::regex("[0-9]{6}")));

  // The password is right here, and that is what triggers a new code. The code must therefore be
  // read after this call, as the one from the registration is replaced.
  EXPECT_EQ(store.login("neu@quarvel.test", "gutes Passwort", "d", t0).refusal().code, "tkw_unbestaetigt");
  const std::string code = last_code("neu@quarvel.test");
  ASSERT_EQ(sent.size(), 2u) << "signing in to an unconfirmed account sends a new code";
  // Blanks and line breaks around a pasted code are ignored.
  const auto g = store.confirm("neu@quarvel.test", " " + code + "\n", "d", t0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->account.email, "neu@quarvel.test");
  EXPECT_EQ(g->account.name, "");
  EXPECT_EQ(g->expires_in, seconds(120));
  // A code works once. Afterwards it is answered like any wrong code, although it has not expired.
  EXPECT_EQ(store.confirm("neu@quarvel.test", code, "d", t0).refusal().code, "tkw_code_falsch");
  EXPECT_TRUE(store.login("NEU@quarvel.test", "gutes Passwort", "d", t0));
  EXPECT_EQ(store.register_account("neu@quarvel.test", "anderes Passwort", t0).refusal().code, "tkw_email_vergeben");
}

TEST_F(StoreTest, OnlyTheNewestCodeCounts) {
  ASSERT_TRUE(store.register_account("neu@quarvel.test", "gutes Passwort", t0));
  const std::string first = last_code("neu@quarvel.test");
  ASSERT_TRUE(store.resend_code("neu@quarvel.test", t0));
  const std::string second = last_code("neu@quarvel.test");
  // Two random codes can be equal by chance, and then the first one would rightly be accepted, so
  // the check is skipped.
  if (first != second) EXPECT_EQ(store.confirm("neu@quarvel.test", first, "d", t0).refusal().code, "tkw_code_falsch");
  EXPECT_TRUE(store.confirm("neu@quarvel.test", second, "d", t0));
}

TEST_F(StoreTest, FiveWrongGuessesVoidTheCode) {
  ASSERT_TRUE(store.register_account("neu@quarvel.test", "gutes Passwort", t0));
  const std::string code = last_code("neu@quarvel.test");
  // Picks a guess that is sure to differ from the real code.
  const std::string wrong = code == "000000" ? "000001" : "000000";
  // The loop makes one guess fewer than allowed. With five attempts, guesses 1 to 4 are answered
  // as wrong, and the fifth, below, already reports too many.
  for (int i = 1; i < Store::kCodeAttempts; ++i)
    EXPECT_EQ(store.confirm("neu@quarvel.test", wrong, "d", t0).refusal().code, "tkw_code_falsch") << i;
  EXPECT_EQ(store.confirm("neu@quarvel.test", wrong, "d", t0).refusal().code, "tkw_zu_viele_versuche");
  // Once the attempts are used up even the right code is refused with 429. Only a new code, which
  // starts its own count, opens the way again.
  const auto right = store.confirm("neu@quarvel.test", code, "d", t0);
  EXPECT_EQ(right.refusal().status, 429);
  ASSERT_TRUE(store.resend_code("neu@quarvel.test", t0));
  EXPECT_TRUE(store.confirm("neu@quarvel.test", last_code("neu@quarvel.test"), "d", t0));
}

TEST_F(StoreTest, CodesAreSentOnlyWhereTheyLeadSomewhere) {
  // These three calls report success although nothing is sent, so the answer does not tell whether
  // an account exists or is confirmed.
  ASSERT_TRUE(store.resend_code("kim@quarvel.test", t0));      // confirmed already
  ASSERT_TRUE(store.resend_code("niemand@quarvel.test", t0));  // no account
  ASSERT_TRUE(store.request_password_reset("niemand@quarvel.test", t0));
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(store.resend_code("offen@quarvel.test", t0));
  ASSERT_TRUE(store.request_password_reset("kim@quarvel.test", t0));
  EXPECT_EQ(sent.size(), 2u);
  // A malformed address is still refused openly, as that says nothing about any account.
  EXPECT_EQ(store.resend_code("kein-at-zeichen", t0).refusal().code, "tkw_email_ungueltig");
}

TEST_F(StoreTest, SignInRefusals) {
  struct Case {
    std::string_view email, password, expected;
  };
  // The cases also fix the order of the checks: missing fields first, then the password, then the
  // confirmation. With a wrong password the unconfirmed account therefore answers like any other.
  // An unknown address gets the same code as a wrong password, and a trailing blank counts as part
  // of the password.
  for (const Case c :
       {Case{"kim@quarvel.test", "falsches Passwort", "tkw_login_falsch"},
        Case{"kim@quarvel.test", "altes Passwort ", "tkw_login_falsch"},
        Case{"niemand@quarvel.test", "altes Passwort", "tkw_login_falsch"},
        Case{"", "altes Passwort", "tkw_email_fehlt"}, Case{"kim@quarvel.test", "", "tkw_passwort_fehlt"},
        Case{"offen@quarvel.test", "falsches Passwort", "tkw_login_falsch"},
        Case{"offen@quarvel.test", "altes Passwort", "tkw_unbestaetigt"}}) {
    const auto g = store.login(c.email, c.password, "d", t0);
    EXPECT_FALSE(g);
    EXPECT_EQ(g.refusal().code, c.expected) << c.email << " / " << c.password;
  }
  // Only the right password for an unconfirmed account sends a code.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "offen@quarvel.test");
}

TEST_F(StoreTest, AccessTokenLivesForItsLifetime) {
  const Grant g = sign_in(t0);
  // The default access lifetime is 120 seconds with an exclusive end: valid at 119, refused at
  // 120.
  EXPECT_TRUE(store.account_for(g.access_token, t0 + seconds(119)));
  EXPECT_EQ(store.account_for(g.access_token, t0 + seconds(120)).refusal().code, "tkw_token_ungueltig");
  EXPECT_EQ(store.account_for("", t0).refusal().code, "tkw_nicht_angemeldet");
  // The two kinds of token are not interchangeable, even within one session.
  EXPECT_EQ(store.account_for(g.refresh_token, t0).refusal().code, "tkw_token_ungueltig");

  // The first value is the access lifetime and the second the refresh lifetime, as the two
  // refusals at 10 and 100 seconds show.
  store.set_lifetimes({seconds(10), seconds(100), seconds(900)});
  const Grant short_lived = sign_in(t0);
  EXPECT_EQ(short_lived.expires_in, seconds(10));
  EXPECT_FALSE(store.account_for(short_lived.access_token, t0 + seconds(10)));
  EXPECT_EQ(store.refresh(short_lived.refresh_token, t0 + seconds(100)).refusal().code, "tkw_refresh_ungueltig");
}

TEST_F(StoreTest, RenewalRotatesTheRefreshToken) {
  const Grant first = sign_in(t0);
  // After 200 seconds the access token has been invalid for 80, but the refresh token still
  // renews.
  const auto second = store.refresh(first.refresh_token, t0 + seconds(200));
  ASSERT_TRUE(second);
  EXPECT_NE(second->refresh_token, first.refresh_token);
  EXPECT_NE(second->access_token, first.access_token);
  EXPECT_EQ(second->account.id, 7);
  // Spent: once its grace is over it is refused.
  EXPECT_EQ(store.refresh(first.refresh_token, t0 + seconds(200) + Store::kRefreshGrace).refusal().code,
            "tkw_refresh_ungueltig");
  EXPECT_TRUE(store.account_for(second->access_token, t0 + seconds(201)));
  // The renewed pair renews again: renewal slides the session along.
  const auto third = store.refresh(second->refresh_token, t0 + seconds(30 * 24 * 3600 + 100));
  // This is 30 days and 100 seconds after the sign-in but 100 seconds short of 30 days after the
  // renewal at 200. A 30-day lifetime counted from the sign-in would be over by now.
  EXPECT_TRUE(third);
  EXPECT_EQ(store.refresh("", t0).refusal().code, "tkw_refresh_fehlt");
}

// An app stopped right after a renewal, before it stored the new pair, comes back with the spent
// token: taken once within the grace, and the pair handed out in between stops renewing.
TEST_F(StoreTest, SpentRefreshTokenIsTakenOnceWithinTheGrace) {
  const Grant first = sign_in(t0);
  // This spends the first token at 10 seconds, and its grace runs from that moment, not from the
  // sign-in.
  const auto lost = store.refresh(first.refresh_token, t0 + seconds(10));
  ASSERT_TRUE(lost);
  // One second before the grace ends. The end itself is already too late, as the rotation test
  // checks.
  const auto again = store.refresh(first.refresh_token, t0 + seconds(10) + Store::kRefreshGrace - seconds(1));
  ASSERT_TRUE(again);
  EXPECT_NE(again->refresh_token, lost->refresh_token);
  EXPECT_NE(again->access_token, lost->access_token);
  EXPECT_TRUE(store.account_for(again->access_token, t0 + seconds(80)));
  // Never a second time, and the withdrawn pair's refresh token has no grace of its own.
  EXPECT_EQ(store.refresh(first.refresh_token, t0 + seconds(71)).refusal().code, "tkw_refresh_ungueltig");
  // Taking the spent token again withdrew this pair, although its refresh token had never been
  // used.
  EXPECT_EQ(store.refresh(lost->refresh_token, t0 + seconds(71)).refusal().code, "tkw_refresh_ungueltig");
  // The one chain left goes on, and its own spent token has a grace again.
  const auto next = store.refresh(again->refresh_token, t0 + seconds(100));
  ASSERT_TRUE(next);
  // One second after being spent, this token is taken again, so the grace belongs to each renewal
  // and not just to the first one of a session.
  EXPECT_TRUE(store.refresh(again->refresh_token, t0 + seconds(101)));
}

TEST_F(StoreTest, SpentRefreshTokenEndsWithItsSession) {
  const Grant first = sign_in(t0);
  const auto second = store.refresh(first.refresh_token, t0 + seconds(10));
  ASSERT_TRUE(second);
  // Signing out with the renewed access token ends the whole session, including the token spent
  // before it.
  ASSERT_TRUE(store.logout(second->access_token, t0 + seconds(11)));
  // Only two seconds after the token was spent, so the refusal comes from the sign-out and not
  // from the passing of time.
  EXPECT_EQ(store.refresh(first.refresh_token, t0 + seconds(12)).refusal().code, "tkw_refresh_ungueltig");
  EXPECT_EQ(store.refresh(second->refresh_token, t0 + seconds(12)).refusal().code, "tkw_refresh_ungueltig");
}

TEST_F(StoreTest, LogoutEndsOnlyItsOwnSession) {
  const Grant phone = sign_in(t0);
  // Same account, same device name and same time, and still a session of its own.
  const Grant laptop = sign_in(t0);
  ASSERT_TRUE(store.logout(phone.access_token, t0));
  EXPECT_FALSE(store.account_for(phone.access_token, t0));
  EXPECT_FALSE(store.refresh(phone.refresh_token, t0));
  // The token no longer belongs to a session, so a second sign-out is answered with 401 instead of
  // being accepted quietly.
  EXPECT_EQ(store.logout(phone.access_token, t0).refusal().status, 401);
  EXPECT_TRUE(store.account_for(laptop.access_token, t0));
  EXPECT_TRUE(store.refresh(laptop.refresh_token, t0));
}

TEST_F(StoreTest, PasswordResetEndsEverySessionAndKeepsTheCodeForAWeakPassword) {
  const Grant before = sign_in(t0);
  ASSERT_TRUE(store.request_password_reset("kim@quarvel.test", t0));
  const std::string code = last_code("kim@quarvel.test");
  // The new password is judged before the code is used up, so the user can correct it and send the
  // same code again, as the next call does.
  EXPECT_EQ(store.reset_password("kim@quarvel.test", code, "kurz", t0).refusal().code, "tkw_passwort_schwach");
  ASSERT_TRUE(store.reset_password("kim@quarvel.test", code, "neues Passwort", t0));
  // Both tokens are well within their lifetimes: it is the reset that ended the session.
  EXPECT_FALSE(store.account_for(before.access_token, t0));
  EXPECT_FALSE(store.refresh(before.refresh_token, t0));
  EXPECT_FALSE(store.login("kim@quarvel.test", "altes Passwort", "d", t0));
  EXPECT_TRUE(store.login("kim@quarvel.test", "neues Passwort", "d", t0));
  // A successful reset spends the code, even though its fifteen minutes are not over.
  EXPECT_EQ(store.reset_password("kim@quarvel.test", code, "noch ein Passwort", t0).refusal().code, "tkw_code_falsch");

  // A reset proves the address, so it also confirms an account.
  ASSERT_TRUE(store.request_password_reset("offen@quarvel.test", t0));
  ASSERT_TRUE(store.reset_password("offen@quarvel.test", last_code("offen@quarvel.test"), "neues Passwort", t0));
  EXPECT_TRUE(store.login("offen@quarvel.test", "neues Passwort", "d", t0));
}

TEST_F(StoreTest, ResetRestoresTheSeed) {
  const Grant g = sign_in(t0);
  // Changed after the sign-in, so the check on the lifetimes below proves that the reset puts back
  // the default of 120 seconds.
  store.set_lifetimes({seconds(5), seconds(5), seconds(5)});
  ASSERT_TRUE(store.register_account("neu@quarvel.test", "gutes Passwort", t0));
  store.reset();
  EXPECT_FALSE(store.account_for(g.access_token, t0));
  EXPECT_FALSE(store.current_code("neu@quarvel.test"));
  // The account is gone altogether, so the answer is the one for an unknown address and not
  // "tkw_unbestaetigt".
  EXPECT_EQ(store.login("neu@quarvel.test", "gutes Passwort", "d", t0).refusal().code, "tkw_login_falsch");
  EXPECT_EQ(store.lifetimes().access, seconds(120));
  EXPECT_EQ(sign_in(t0).account.name, "Kim");
  // New accounts continue after the highest seeded id.
  ASSERT_TRUE(store.register_account("neu@quarvel.test", "gutes Passwort", t0));
  // The highest seeded id is 9, so this account gets 10. The registration made before the reset
  // leaves no gap, as the numbering starts over too.
  EXPECT_EQ(store.confirm("neu@quarvel.test", last_code("neu@quarvel.test"), "d", t0)->account.id, 10);
}

TEST(DemoInput, PasswordRules) {
  struct Case {
    std::string password;
    std::string_view expected;  // "" when accepted
  };
  // Length is counted in characters, not bytes: from 8 up to and including 128. A password equal
  // to the address is weak even if it differs in capitals or has blanks around it.
  const std::vector<Case> cases = {
      {"1234567", "tkw_passwort_schwach"},
      {"12345678", ""},
      {"Grüße!!", "tkw_passwort_schwach"},  // 7 characters in 9 bytes
      {"Grüße!!!", ""},
      {"        ", ""},  // spaces count like any other character
      {std::string(128, 'x'), ""},
      {std::string(129, 'x'), "tkw_passwort_zu_lang"},
      {"Kim@Quarvel.test", "tkw_passwort_schwach"},
      {" kim@quarvel.test ", "tkw_passwort_schwach"},
  };
  for (const Case& c : cases) {
    const auto problem = password_problem(c.password, "kim@quarvel.test");
    EXPECT_EQ(problem ? problem->code : std::string_view(), c.expected) << '"' << c.password << '"';
  }
}

TEST(DemoInput, EmailAddresses) {
  for (const char* good : {"kim@quarvel.test", "a.b+c@sub.example.org", "x@y.de"})
    EXPECT_TRUE(valid_email(good)) << good;
  // The addresses fail for a missing part, a second "@", a domain without a dot or with an empty
  // label, or a blank or tab inside.
  for (const char* bad : {"", "kim", "kim@", "@quarvel.test", "kim@quarvel", "kim@@quarvel.test", "kim@quarvel.",
                          "kim@.quarvel.test", "kim@quarvel..test", "k im@quarvel.test", "kim@quar\tvel.test"})
    EXPECT_FALSE(valid_email(bad)) << bad;
  EXPECT_EQ(normalise_email(" \tKim@Quarvel.TEST\n"), "kim@quarvel.test");
}

TEST(DemoSecrets, TokensAndCodes) {
  init_secrets();
  std::set<std::string> tokens;
  for (int i = 0; i < 100; ++i) {
    const std::string t = random_token();
    // 43 characters is what 32 bytes take in URL-safe Base64 without padding: 256 bits at 6 per
    // character, rounded up.
    EXPECT_TRUE(std::regex_match(t, std::regex("[A-Za-z0-9_-]{43}"))) << t;
    tokens.insert(t);
  }
  EXPECT_EQ(tokens.size(), 100u);

  std::set<std::string> codes;
  bool leading_zero = false;
  // With evenly spread digits about one code in ten starts with a zero, so 2000 draws without one
  // are practically impossible.
  for (int i = 0; i < 2000; ++i) {
    const std::string c = random_code();
    ASSERT_TRUE(std::regex_match(c, std::regex("[0-9]{6}"))) << c;
    leading_zero |= c[0] == '0';
    codes.insert(c);
  }
  EXPECT_TRUE(leading_zero) << "codes below 100000 keep their leading zeros";
  // Among 2000 draws from a million codes about two pairs are equal, so around 1998 differ. The
  // limit of 1900 leaves ample room for chance.
  EXPECT_GT(codes.size(), 1900u);

  const std::string hash = hash_password("Passwort mit ä", HashCost::minimal);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_TRUE(verify_password(hash, "Passwort mit ä"));
  EXPECT_FALSE(verify_password(hash, "Passwort mit a"));
  EXPECT_NE(hash, hash_password("Passwort mit ä", HashCost::minimal)) << "every hash has its own salt";
}

TEST(DemoRules, ParsedWithDefaults) {
  // Neither status nor body is given, so the rule leaves the normal answer in place. The method is
  // turned into capitals to compare with that of a request.
  const Rule r = parse_rule(json{{"path", "/wp-json/quarvel/v1/me"}, {"method", "get"}});
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.times, 1);
  EXPECT_FALSE(r.replaces_answer());
  EXPECT_EQ(r.content_type, "application/json; charset=UTF-8");

  // A body given as JSON is kept as compact text, ready to send.
  const Rule o = parse_rule(json{{"path", "/x"}, {"status", 500}, {"body", {{"code", "c"}}}});
  EXPECT_TRUE(o.replaces_answer());
  EXPECT_EQ(*o.body, R"({"code":"c"})");
}

TEST(DemoRules, MistakesAreNamed) {
  // One mistake each: not an object, no path, a path without a leading slash, zero uses, a status
  // below 100, a negative delay, hang together with drop, a number given as text, and a header
  // value that is not text.
  for (const json& bad : {json::array(), json{{"status", 500}}, json{{"path", "x"}}, json{{"path", "/x"}, {"times", 0}},
                          json{{"path", "/x"}, {"status", 99}}, json{{"path", "/x"}, {"delay_ms", -5}},
                          json{{"path", "/x"}, {"hang", true}, {"drop", true}}, json{{"path", "/x"}, {"times", "2"}},
                          json{{"path", "/x"}, {"headers", {{"X", 1}}}}})
    EXPECT_THROW(parse_rule(bad), std::invalid_argument) << bad.dump();
}

TEST(DemoRules, TakenInOrderAndCountedDown) {
  Control control;
  // The first matching rule in the order added wins until its uses are spent. It answers 500
  // twice, then the next rule gives 502 once, and after that nothing matches, which ends the loop
  // below.
  control.add_rule(parse_rule(json{{"method", "POST"}, {"path", "/a"}, {"times", 2}, {"status", 500}}));
  control.add_rule(parse_rule(json{{"method", "POST"}, {"path", "/a"}, {"status", 502}}));
  control.add_rule(parse_rule(json{{"path", "/b"}, {"status", 503}}));
  EXPECT_FALSE(control.take_rule("GET", "/a"));
  // Paths are compared exactly, so a trailing slash makes another path.
  EXPECT_FALSE(control.take_rule("POST", "/a/"));
  EXPECT_FALSE(control.take_rule("OPTIONS", "/b")) << "preflights pass rules without a method";
  std::vector<int> statuses;
  while (auto t = control.take_rule("POST", "/a")) statuses.push_back(*t->rule.status);
  EXPECT_EQ(statuses, (std::vector<int>{500, 500, 502}));
  // A rule without a method matches any method but OPTIONS, here DELETE.
  EXPECT_EQ(*control.take_rule("DELETE", "/b")->rule.status, 503);
  // Spent rules are removed and not kept with a count of zero.
  EXPECT_EQ(control.rules(), json::array());
}

TEST(DemoRules, HeldRequestsAreReleasedByClearAndShutdown) {
  for (const bool by_shutdown : {false, true}) {
    Control control;
    control.add_rule(parse_rule(json{{"path", "/a"}, {"hang", true}}));
    const auto taken = control.take_rule("GET", "/a");
    ASSERT_TRUE(taken);
    // The thread may reach hang before or after the release below. The generation handed out with
    // the rule makes both orders end, as a hang from an older generation does not wait.
    std::thread held([&] { control.hang(taken->generation); });
    by_shutdown ? control.shutdown() : control.clear();
    // If the release did not work, the join would block and the test would never finish.
    held.join();
  }
  // A hang taken before a reset that has already happened returns at once.
  Control control;
  control.add_rule(parse_rule(json{{"path", "/a"}, {"hang", true}}));
  const auto taken = control.take_rule("GET", "/a");
  control.clear();
  control.hang(taken->generation);
}

TEST(DemoHttp, AllowedOrigins) {
  for (const char* yes : {"quarvel://localhost", "http://quarvel.localhost", "http://quarvel.localhost:8080"})
    EXPECT_TRUE(allowed_origin(yes)) << yes;
  // The origin must match as a whole: nothing before or after the host name, no trailing slash, no
  // https, and a port, if given, made of digits only.
  for (const char* no :
       {"", "null", "*", "quarvel://localhost:1", "https://quarvel.localhost",
        "http://quarvel.localhost:", "http://quarvel.localhost:80a", "http://quarvel.localhost.example",
        "http://xquarvel.localhost", "http://quarvel.localhost:8080/", "http://127.0.0.1:8787"})
    EXPECT_FALSE(allowed_origin(no)) << no;
}

TEST(DemoHttp, ControlRequestsOnlyFromLoopbackHostsAndAsJson) {
  for (const char* yes : {"127.0.0.1:8787", "localhost:8787", "[::1]:8787", "LocalHost:8787", "127.0.0.1", "localhost"})
    EXPECT_TRUE(loopback_host(yes, 8787)) << yes;
  for (const char* no : {"", "evil.test:8787", "127.0.0.1:8788", "localhost:", "127.0.0.1.evil.test:8787",
                         "localhost.evil.test", "[::1]:87870", "127.0.0.2:8787", "quarvel.localhost:8787"})
    EXPECT_FALSE(loopback_host(no, 8787)) << no;

  for (const char* yes :
       {"application/json", "application/json; charset=UTF-8", "Application/JSON;charset=utf-8", " application/json "})
    EXPECT_TRUE(json_content_type(yes)) << yes;
  // Only the part before the semicolon counts, so a charset that reads like JSON does not help.
  // Plain text and the two form types are the ones browsers send to other origins without a
  // preflight.
  for (const char* no : {"", "text/plain", "text/plain; charset=application/json", "application/x-www-form-urlencoded",
                         "multipart/form-data", "application/jsonp", "text/json"})
    EXPECT_FALSE(json_content_type(no)) << no;
}

TEST(DemoControl, TheLogMasksPasswords) {
  struct Case {
    std::string content_type, body, logged;
  };
  // JSON is parsed, masked at every depth whatever the value's type, and written out again with
  // sorted keys, so "geraet" moves ahead of "password". A body without a password stays byte for
  // byte. If a body mentions a password but cannot be taken apart, like the cut-off JSON or the
  // plain text, all of it becomes "***".
  const Case cases[] = {
      {"application/json", R"({"email":"kim@quarvel.test","password":"geheim 1","geraet":"d"})",
       R"({"email":"kim@quarvel.test","geraet":"d","password":"***"})"},
      {"application/json", R"({"konto":{"Passwort":"x","alt":[{"new_password":7}]},"pw":"y"})",
       R"({"konto":{"Passwort":"***","alt":[{"new_password":"***"}]},"pw":"***"})"},
      {"application/json", R"({ "refresh_token" : "T" })", R"({ "refresh_token" : "T" })"},  // as received
      {"application/x-www-form-urlencoded", "email=kim%40q.test&password=geheim&pwd=&x=1",
       "email=kim%40q.test&password=***&pwd=***&x=1"},
      {"application/json", R"({"email":"kim@quarvel.test","password":"gehe)", "***"},
      {"text/plain", "passwort=geheim\r\n", "***"},
      {"text/plain", "kaputt", "kaputt"},
      {"", "", ""},
  };
  Control control;
  for (const Case& c : cases) {
    httplib::Request req;
    req.method = "POST";
    req.path = "/wp-json/quarvel/v1/auth/login";
    // Each request also has a password in its query, which must be masked whatever the type or
    // content of the body.
    req.target = req.path + "?a=1&Passwort=geheim";
    req.body = c.body;
    if (!c.content_type.empty()) req.set_header("Content-Type", c.content_type);
    control.record(req);
  }
  const json log = control.log();
  // This must stop the test on a mismatch, as the loop pairs log entries and cases by index. The
  // log keeps the order of recording.
  ASSERT_EQ(log.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(log[i]["body"], cases[i].logged) << cases[i].body;
    EXPECT_EQ(log[i]["query"], "a=1&Passwort=***");
  }
}

}  // namespace
}  // namespace demo
