// The accounts, six-digit codes and sign-in sessions of the demo server, in memory. Every
// operation takes the current time, so tests can move it freely; the store never reads a clock.
// Safe to use from several threads. Password hashing runs outside the lock.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "refusals.hpp"
#include "secrets.hpp"

namespace demo {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;
using Seconds = std::chrono::seconds;

struct Account {
  int id = 0;
  std::string email;          // normalised (see input.hpp)
  std::string name;           // may be empty: registration asks for none
  std::string password_hash;  // crypto_pwhash_str
  bool confirmed = false;
};

struct Lifetimes {
  Seconds access{120};
  Seconds refresh{30 * 24 * 3600};
  Seconds code{15 * 60};
};

// What sign-in, code confirmation and renewal hand out.
struct Grant {
  std::string access_token;
  std::string refresh_token;
  Seconds expires_in{};
  Account account;
};

struct SentCode {
  std::string digits;
  Time until;
};

// Told about every code sent; the server prints it, since no e-mail leaves the machine.
using CodeSent = std::function<void(const std::string& email, const std::string& code, Seconds valid)>;

class Store {
 public:
  // Wrong guesses after which a code is void.
  static constexpr int kCodeAttempts = 5;

  Store(std::vector<Account> seed, CodeSent code_sent, HashCost cost = HashCost::interactive);

  // Back to the seeded accounts and the default lifetimes; no codes, no sessions.
  void reset();
  Lifetimes lifetimes() const;
  void set_lifetimes(const Lifetimes& lifetimes);

  // A new, unconfirmed account (or new password for one that is still unconfirmed) and a code.
  Result<Done> register_account(std::string_view email, std::string_view password, Time now);
  // A confirmed account gets a grant; an unconfirmed one a fresh code and `unconfirmed`.
  Result<Grant> login(std::string_view email, std::string_view password, std::string_view device, Time now);
  Result<Grant> confirm(std::string_view email, std::string_view code, std::string_view device, Time now);
  // Both succeed for unknown addresses too, so that nobody learns which addresses have accounts.
  Result<Done> resend_code(std::string_view email, Time now);
  Result<Done> request_password_reset(std::string_view email, Time now);
  // Sets the password, confirms the account and ends all its sessions.
  Result<Done> reset_password(std::string_view email, std::string_view code, std::string_view password, Time now);
  // How long the refresh token a renewal spent is still taken, once: an app that is stopped before it
  // has stored the new pair comes back with the old one.
  static constexpr Seconds kRefreshGrace{60};
  // Rotates: the refresh token given is spent, the grant carries a new one. The token spent last is
  // taken once more within kRefreshGrace; that renewal withdraws the pair handed out in between, so
  // the session keeps exactly one refresh token that renews.
  Result<Grant> refresh(std::string_view refresh_token, Time now);
  Result<Account> account_for(std::string_view access_token, Time now);
  // Ends the session the access token belongs to, with its refresh token.
  Result<Done> logout(std::string_view access_token, Time now);

  // The sign-ins of the access token's account, for the member's data view.
  struct SessionInfo {
    std::string device;
    Time since;
    Time refresh_until;
  };
  Result<std::vector<SessionInfo>> sessions_of(std::string_view access_token, Time now);

  // The word a member types to confirm the deletion of the account.
  static constexpr std::string_view kDeleteWord = "LÖSCHEN";
  // Deletes the access token's account with all its sessions and codes, when `password` is the
  // account's and `word` is kDeleteWord (surrounding white space ignored). A refusal deletes nothing.
  Result<Account> delete_account(std::string_view access_token, std::string_view password, std::string_view word,
                                 Time now);

  std::optional<SentCode> current_code(std::string_view email) const;
  // The id of the account with this address, for the control API.
  std::optional<int> account_id(std::string_view email);

 private:
  struct Code {
    std::string digits;
    Time until;
    int failures = 0;
  };
  struct Session {
    int account_id = 0;
    std::string refresh_token;
    Time refresh_until;
    std::string device;
    Time since;
    std::string spent_token;  // the refresh token the last renewal spent; empty once taken again
    Time spent_until{};       // end of its grace
  };
  struct Access {
    int session_id = 0;
    Time until;
  };

  Account* find_locked(const std::string& email);
  void send_code_locked(const std::string& email, Time now);
  std::optional<Refusal> use_code_locked(const std::string& email, std::string_view code, Time now);
  Grant grant_locked(const Account& account, std::string_view device, Time now);
  std::optional<int> session_for_locked(std::string_view access_token, Time now, Refusal& why);
  void end_session_locked(int session_id);
  void purge_locked(Time now);

  const std::vector<Account> seed_;
  const CodeSent code_sent_;
  const HashCost cost_;
  const std::string dummy_hash_;  // verified against for unknown addresses, so they take as long

  mutable std::mutex mutex_;
  Lifetimes lifetimes_;
  std::map<int, Account> accounts_;
  int next_account_id_ = 1;
  std::map<std::string, Code> codes_;  // by e-mail; one current code per address
  std::map<int, Session> sessions_;
  int next_session_id_ = 1;
  std::map<std::string, int, std::less<>> refresh_tokens_;  // current and spent refresh token → session
  std::map<std::string, Access, std::less<>> access_tokens_;
};

}  // namespace demo
