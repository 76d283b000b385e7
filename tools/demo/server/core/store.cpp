/*
 * Holds accounts, one-time codes, sessions and their tokens in memory and carries out
 * registration, confirmation, sign-in, token renewal, password reset and deletion on them. One
 * mutex guards this state; the helpers ending in _locked expect the caller to hold it. Passwords
 * are hashed and verified without the lock, because that is slow by design, so an operation that
 * read an account before must look it up again afterwards. Codes are found by normalised address,
 * while access and refresh tokens lead to a session id and from there to the account. Times come
 * in from the caller as now.
 */
#include "store.hpp"

#include <algorithm>

#include "input.hpp"

namespace demo {

namespace {

// Line breaks are stripped as well as blanks, so a code or word pasted with its line end still
// matches. The result points into the caller's text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The address checks shared by every operation that names an account.
std::optional<Refusal> email_problem(const std::string& email) {
  // Expects an address already normalised, and tells an empty one from a malformed one.
  if (email.empty()) return refusal::email_missing;
  if (!valid_email(email)) return refusal::email_invalid;
  return std::nullopt;
}

}  // namespace

// dummy_hash_ is made from a random token at the same cost as real hashes, so login() has
// something equally slow to verify when the address is unknown.
Store::Store(std::vector<Account> seed, CodeSent code_sent, HashCost cost)
    : seed_(std::move(seed)),
      code_sent_(std::move(code_sent)),
      cost_(cost),
      dummy_hash_(hash_password(random_token(), cost)) {
  reset();
}

// Returns to the seeded accounts and default lifetimes, ending all sessions and codes. Session ids
// run on rather than restarting.
void Store::reset() {
  std::lock_guard lock(mutex_);
  lifetimes_ = Lifetimes{};
  accounts_.clear();
  next_account_id_ = 1;
  for (const Account& a : seed_) {
    accounts_[a.id] = a;
    // Keeps new ids clear of the seeded ones: seeds 3 and 7 leave 8 as the next id, in whatever
    // order they come.
    next_account_id_ = std::max(next_account_id_, a.id + 1);
  }
  codes_.clear();
  sessions_.clear();
  refresh_tokens_.clear();
  access_tokens_.clear();
}

Lifetimes Store::lifetimes() const {
  std::lock_guard lock(mutex_);
  return lifetimes_;
}

void Store::set_lifetimes(const Lifetimes& lifetimes) {
  std::lock_guard lock(mutex_);
  lifetimes_ = lifetimes;
}

Result<Done> Store::register_account(std::string_view email_in, std::string_view password, Time now) {
  const std::string email = normalise_email(email_in);
  if (auto problem = email_problem(email)) return *problem;
  if (password.empty()) return refusal::password_missing;
  if (auto problem = password_problem(password, email)) return *problem;
  {
    // An early look that spares the hashing when the address is already confirmed. It decides
    // nothing for good, as the lock is released again; the lookup after hashing does.
    std::lock_guard lock(mutex_);
    if (const Account* a = find_locked(email); a && a->confirmed) return refusal::email_taken;
  }
  const std::string hash = hash_password(password, cost_);
  std::lock_guard lock(mutex_);
  if (Account* a = find_locked(email)) {
    if (a->confirmed) return refusal::email_taken;
    // Registering again before confirming: the newer password holds.
    a->password_hash = hash;
  } else {
    const int id = next_account_id_++;
    accounts_[id] = Account{id, email, "", hash, false};
  }
  send_code_locked(email, now);
  return Done{};
}

// An unknown address and a wrong password get the same refusal, after the same kind of hash check,
// so the answer does not show which addresses have accounts.
Result<Grant> Store::login(std::string_view email_in, std::string_view password, std::string_view device, Time now) {
  const std::string email = normalise_email(email_in);
  if (email.empty()) return refusal::email_missing;
  if (password.empty()) return refusal::password_missing;
  std::optional<std::string> hash;
  {
    std::lock_guard lock(mutex_);
    if (const Account* a = find_locked(email)) hash = a->password_hash;
  }
  const bool matches = verify_password(hash ? *hash : dummy_hash_, password);
  // Both conditions count: without an account there is nothing to sign in to, whatever the check
  // against the dummy hash gave.
  if (!hash || !matches) return refusal::login_wrong;

  std::lock_guard lock(mutex_);
  Account* a = find_locked(email);
  // The password was checked against a copy of the hash. If the account was deleted or its
  // password changed meanwhile, that check says nothing about the present state.
  if (!a || a->password_hash != *hash) return refusal::login_wrong;
  // Reached only with the right password. The fresh code replaces one sent earlier, which stops
  // working.
  if (!a->confirmed) {
    send_code_locked(email, now);
    return refusal::unconfirmed;
  }
  return grant_locked(*a, device, now);
}

// A correct code is used up, confirms the address and signs the device in at once. An account that
// is confirmed already is simply signed in.
Result<Grant> Store::confirm(std::string_view email_in, std::string_view code, std::string_view device, Time now) {
  const std::string email = normalise_email(email_in);
  if (auto problem = email_problem(email)) return *problem;
  code = trim(code);
  if (code.empty()) return refusal::code_missing;
  std::lock_guard lock(mutex_);
  if (auto problem = use_code_locked(email, code, now)) return *problem;
  Account* a = find_locked(email);
  if (!a) return refusal::code_wrong;
  a->confirmed = true;
  return grant_locked(*a, device, now);
}

// Answers Done for unknown and already confirmed addresses too, without sending anything, so the
// reply does not give away whether an account exists.
Result<Done> Store::resend_code(std::string_view email_in, Time now) {
  const std::string email = normalise_email(email_in);
  if (auto problem = email_problem(email)) return *problem;
  std::lock_guard lock(mutex_);
  if (const Account* a = find_locked(email); a && !a->confirmed) send_code_locked(email, now);
  return Done{};
}

// Like resend_code(), this does not reveal unknown addresses, but it serves confirmed accounts as
// well as unconfirmed ones.
Result<Done> Store::request_password_reset(std::string_view email_in, Time now) {
  const std::string email = normalise_email(email_in);
  if (auto problem = email_problem(email)) return *problem;
  std::lock_guard lock(mutex_);
  if (find_locked(email)) send_code_locked(email, now);
  return Done{};
}

// The new password is checked and hashed before the code is looked at, so a password that is
// refused neither uses up the code nor counts as a failed attempt.
Result<Done> Store::reset_password(std::string_view email_in, std::string_view code, std::string_view password,
                                   Time now) {
  const std::string email = normalise_email(email_in);
  if (auto problem = email_problem(email)) return *problem;
  code = trim(code);
  if (code.empty()) return refusal::code_missing;
  if (password.empty()) return refusal::password_missing;
  if (auto problem = password_problem(password, email)) return *problem;
  const std::string hash = hash_password(password, cost_);

  std::lock_guard lock(mutex_);
  if (auto problem = use_code_locked(email, code, now)) return *problem;
  Account* a = find_locked(email);
  if (!a) return refusal::code_wrong;
  a->password_hash = hash;
  a->confirmed = true;  // the code proved the address
  // The ids are gathered first because end_session_locked() erases from sessions_, which must not
  // happen while the loop walks it. Every device has to sign in again with the new password.
  std::vector<int> ended;
  for (const auto& [id, s] : sessions_)
    if (s.account_id == a->id) ended.push_back(id);
  for (int id : ended) end_session_locked(id);
  return Done{};
}

// Swaps a refresh token for a new pair. A session has at most two refresh tokens on record, the
// current one and the one spent just before, and both lead to it in refresh_tokens_. Say A was
// swapped for B: showing A again within the grace withdraws B and gives C, and showing A a third
// time is refused because it is no longer on record.
Result<Grant> Store::refresh(std::string_view refresh_token, Time now) {
  if (refresh_token.empty()) return refusal::refresh_missing;
  std::lock_guard lock(mutex_);
  const auto it = refresh_tokens_.find(refresh_token);
  if (it == refresh_tokens_.end()) return refusal::refresh_invalid;
  const int session_id = it->second;
  // at() relies on end_session_locked() removing a session's refresh tokens together with the
  // session.
  Session& s = sessions_.at(session_id);
  const auto account = accounts_.find(s.account_id);
  // An end time is exclusive: at exactly refresh_until the session is over.
  if (now >= s.refresh_until || account == accounts_.end()) {
    end_session_locked(session_id);
    return refusal::refresh_invalid;
  }
  const bool current = s.refresh_token == refresh_token;
  if (!current) {
    // The spent token is taken once, and only within its grace; refusing it leaves the session alone,
    // since whoever holds the current token may still use it.
    refresh_tokens_.erase(s.spent_token);
    const bool in_grace = now < s.spent_until;
    s.spent_token.clear();
    if (!in_grace) return refusal::refresh_invalid;
    // The current token was handed out but maybe never stored: it is withdrawn, and the token spent
    // now has no grace of its own, so no second chain can branch off.
    refresh_tokens_.erase(s.refresh_token);
  } else {
    // Drops the token before the last, then keeps the one just used as the spent token for the
    // length of the grace.
    refresh_tokens_.erase(s.spent_token);
    s.spent_token = s.refresh_token;
    s.spent_until = now + kRefreshGrace;
  }
  s.refresh_token = random_token();
  s.refresh_until = now + lifetimes_.refresh;
  refresh_tokens_[s.refresh_token] = session_id;

  // Access tokens given out earlier for this session stay valid until their own end.
  Grant g{random_token(), s.refresh_token, lifetimes_.access, account->second};
  access_tokens_[g.access_token] = Access{session_id, now + lifetimes_.access};
  // Comes last because s refers into sessions_, from which purging may erase; g holds its own
  // copies.
  purge_locked(now);
  return g;
}

Result<Account> Store::account_for(std::string_view access_token, Time now) {
  std::lock_guard lock(mutex_);
  Refusal why;
  const auto session_id = session_for_locked(access_token, now, why);
  // This lookup also drops an expired access token, so even a plain query can change the store.
  if (!session_id) return why;
  const auto account = accounts_.find(sessions_.at(*session_id).account_id);
  if (account == accounts_.end()) return refusal::token_invalid;
  return account->second;
}

Result<Done> Store::logout(std::string_view access_token, Time now) {
  std::lock_guard lock(mutex_);
  Refusal why;
  const auto session_id = session_for_locked(access_token, now, why);
  if (!session_id) return why;
  end_session_locked(*session_id);
  return Done{};
}

Result<std::vector<Store::SessionInfo>> Store::sessions_of(std::string_view access_token, Time now) {
  std::lock_guard lock(mutex_);
  Refusal why;
  const auto session_id = session_for_locked(access_token, now, why);
  if (!session_id) return why;
  const int account_id = sessions_.at(*session_id).account_id;
  std::vector<SessionInfo> list;
  for (const auto& [id, s] : sessions_)
    if (s.account_id == account_id) list.push_back({s.device, s.since, s.refresh_until});
  return list;
}

// Needs a valid access token, the password and the typed word. The token is checked first, and the
// hash is copied out so that the slow check runs without the lock.
Result<Account> Store::delete_account(std::string_view access_token, std::string_view password, std::string_view word,
                                      Time now) {
  std::string hash;
  int account_id = 0;
  {
    std::lock_guard lock(mutex_);
    Refusal why;
    const auto session_id = session_for_locked(access_token, now, why);
    if (!session_id) return why;
    account_id = sessions_.at(*session_id).account_id;
    const auto a = accounts_.find(account_id);
    if (a == accounts_.end()) return refusal::token_invalid;
    hash = a->second.password_hash;
  }
  if (password.empty()) return refusal::password_missing;
  if (trim(word) != kDeleteWord) return refusal::word_wrong;
  if (!verify_password(hash, password)) return refusal::password_wrong;

  std::lock_guard lock(mutex_);
  const auto a = accounts_.find(account_id);
  // Changed meanwhile (a new password, or deleted by another request): the check no longer holds.
  if (a == accounts_.end() || a->second.password_hash != hash) return refusal::token_invalid;
  // Copied before the entry is erased, since the caller gets the deleted account back, for
  // instance to clear what else is kept under its id.
  const Account gone = a->second;
  std::vector<int> ended;
  for (const auto& [id, s] : sessions_)
    if (s.account_id == account_id) ended.push_back(id);
  for (int id : ended) end_session_locked(id);
  // Removes a pending code too, so it cannot outlive the account.
  codes_.erase(gone.email);
  accounts_.erase(a);
  return gone;
}

// Reads the code without using it up; an expired or blocked one is returned as well, with its end
// time.
std::optional<SentCode> Store::current_code(std::string_view email_in) const {
  const std::string email = normalise_email(email_in);
  std::lock_guard lock(mutex_);
  const auto it = codes_.find(email);
  if (it == codes_.end()) return std::nullopt;
  return SentCode{it->second.digits, it->second.until};
}

std::optional<int> Store::account_id(std::string_view email) {
  std::lock_guard lock(mutex_);
  const Account* a = find_locked(normalise_email(email));
  return a ? std::optional<int>(a->id) : std::nullopt;
}

// Goes through all accounts and compares exactly, so the address must be normalised. The pointer
// may be used only while the lock is held and the account is not erased.
Account* Store::find_locked(const std::string& email) {
  for (auto& [id, a] : accounts_)
    if (a.email == email) return &a;
  return nullptr;
}

// Each address has one code. A new one overwrites the old and sets the failures back to 0. The
// callback, if set, runs with the lock held, so it should not call back into the store.
void Store::send_code_locked(const std::string& email, Time now) {
  Code& c = codes_[email];
  c = Code{random_code(), now + lifetimes_.code, 0};
  if (code_sent_) code_sent_(email, c.digits, lifetimes_.code);
}

// With a limit of 5, for example, wrong entries one to four give code_wrong and the fifth
// code_attempts; from then on even the right digits are refused until a new code is sent. Success
// erases the code, so it works once.
std::optional<Refusal> Store::use_code_locked(const std::string& email, std::string_view code, Time now) {
  const auto it = codes_.find(email);
  if (it == codes_.end()) return refusal::code_wrong;
  Code& c = it->second;
  if (c.failures >= kCodeAttempts) return refusal::code_attempts;
  if (now >= c.until) return refusal::code_expired;
  if (!same_secret(c.digits, code)) {
    ++c.failures;
    return c.failures >= kCodeAttempts ? refusal::code_attempts : refusal::code_wrong;
  }
  codes_.erase(it);
  return std::nullopt;
}

// Expired sessions are cleared out first. The new session starts without a spent token, and g
// copies the refresh token before s is moved into the map.
Grant Store::grant_locked(const Account& account, std::string_view device, Time now) {
  purge_locked(now);
  const int session_id = next_session_id_++;
  Session s{account.id, random_token(), now + lifetimes_.refresh, std::string(device), now, {}, {}};
  refresh_tokens_[s.refresh_token] = session_id;
  Grant g{random_token(), s.refresh_token, lifetimes_.access, account};
  access_tokens_[g.access_token] = Access{session_id, now + lifetimes_.access};
  sessions_[session_id] = std::move(s);
  return g;
}

// An empty token means not signed in; one that is unknown, expired or without a session is
// invalid. why is set only when nothing is returned.
std::optional<int> Store::session_for_locked(std::string_view access_token, Time now, Refusal& why) {
  if (access_token.empty()) {
    why = refusal::not_signed_in;
    return std::nullopt;
  }
  const auto it = access_tokens_.find(access_token);
  if (it == access_tokens_.end() || now >= it->second.until || !sessions_.count(it->second.session_id)) {
    if (it != access_tokens_.end()) access_tokens_.erase(it);
    why = refusal::token_invalid;
    return std::nullopt;
  }
  return it->second.session_id;
}

// Removes the session with both refresh tokens and all its access tokens, so no token is left that
// leads nowhere. An id already gone is ignored.
void Store::end_session_locked(int session_id) {
  const auto s = sessions_.find(session_id);
  if (s == sessions_.end()) return;
  refresh_tokens_.erase(s->second.refresh_token);
  refresh_tokens_.erase(s->second.spent_token);
  std::erase_if(access_tokens_, [&](const auto& entry) { return entry.second.session_id == session_id; });
  sessions_.erase(s);
}

// Expired access tokens go on their own, while their sessions live on until refresh_until. Expired
// sessions are listed first and ended after the loop.
void Store::purge_locked(Time now) {
  std::erase_if(access_tokens_, [&](const auto& entry) { return now >= entry.second.until; });
  std::vector<int> expired;
  for (const auto& [id, s] : sessions_)
    if (now >= s.refresh_until) expired.push_back(id);
  for (int id : expired) end_session_locked(id);
}

}  // namespace demo
