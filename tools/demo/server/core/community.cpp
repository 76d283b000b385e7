/*
 * Keeps the beta test's sign-ups and agreements in two maps keyed by account id, next to now_, a
 * working copy of the settings that control calls change while seed_ stays as loaded. Public
 * methods that touch this changing state take the mutex and then use the *_locked helpers, which
 * expect it held; calling a public locking method from inside another would deadlock, as
 * std::mutex is not recursive. Sign-ups are numbered by next_order_, and admit_locked uses these
 * numbers to hand out free places.
 */
#include "community.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace demo {

// Keys read with at() are required, those read with value() fall back to a default. Everything
// thrown inside the try, including the range checks, is rethrown with the file name in front.
BetaSeed BetaSeed::load(const std::filesystem::path& data_dir) {
  const auto file = data_dir / "beta.json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  BetaSeed seed;
  try {
    const auto doc = nlohmann::json::parse(in);
    seed.places = doc.at("plaetze").get<int>();
    seed.taken = doc.value("vergeben", 0);
    seed.privacy_path = doc.at("datenschutz").get<std::string>();
    seed.testers = doc.value("tester", std::vector<int>{});
    const auto& terms = doc.at("bedingungen");
    seed.in_force = terms.at("an").get<bool>();
    seed.version = terms.at("version").get<int>();
    for (const auto& a : terms.at("abschnitte"))
      seed.sections.push_back({a.at("titel").get<std::string>(), a.at("text").get<std::string>()});
    if (seed.places < 0 || seed.taken < 0 || seed.version < 0) throw std::runtime_error("numbers must not be negative");
    if (seed.privacy_path.empty() || seed.privacy_path[0] != '/')
      throw std::runtime_error("\"datenschutz\" must be a path");
  } catch (const std::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  return seed;
}

Community::Community(BetaSeed seed) : seed_(std::move(seed)) {
  reset();
}

// Also fills the state for the constructor. Seeded testers become active without a look at the
// number of places, and get an agreement only if terms are in force.
void Community::reset() {
  std::lock_guard lock(mutex_);
  now_ = seed_;
  entries_.clear();
  agreements_.clear();
  next_order_ = 1;
  for (const int account : seed_.testers) {
    entries_[account] = Entry{true, "", std::chrono::system_clock::now(), next_order_++};
    if (seed_.in_force) agreements_[account] = Agreement{seed_.version, std::chrono::system_clock::now()};
  }
}

Tester Community::tester(int account) const {
  std::lock_guard lock(mutex_);
  return tester_locked(account);
}

// Without terms in force the sections stay empty, but the version number and the member's last
// agreement are still reported.
MemberTerms Community::terms(int account) const {
  std::lock_guard lock(mutex_);
  MemberTerms t;
  t.in_force = now_.in_force;
  t.version = now_.version;
  if (now_.in_force) t.sections = now_.sections;
  if (const auto a = agreements_.find(account); a != agreements_.end()) {
    t.agreed_version = a->second.version;
    t.agreed_at = a->second.at;
  }
  t.agreed = now_.in_force && t.agreed_version == now_.version;
  return t;
}

// Refusals come before any change, so a refused sign-up leaves nothing behind. A repeated sign-up
// renews the agreement but keeps entry, model and order. A new member first joins as waiting with
// the highest order; admit_locked then serves the longest waiting first, so a newcomer cannot
// overtake.
Result<Tester> Community::sign_up(int account, bool privacy_read, bool terms_accepted, std::string modell,
                                  WallTime now) {
  if (!privacy_read) return refusal::privacy_missing;
  std::lock_guard lock(mutex_);
  if (now_.in_force && !terms_accepted) return refusal::terms_missing;
  if (now_.in_force) agreements_[account] = Agreement{now_.version, now};
  if (!entries_.count(account)) {
    entries_[account] = Entry{false, std::move(modell), now, next_order_++};
    admit_locked();
  }
  return tester_locked(account);
}

Result<Done> Community::agree(int account, WallTime now) {
  std::lock_guard lock(mutex_);
  if (!now_.in_force) return refusal::no_terms;
  agreements_[account] = Agreement{now_.version, now};
  return Done{};
}

// The entry must be erased before admit_locked counts, or its place would still look occupied.
void Community::forget(int account) {
  std::lock_guard lock(mutex_);
  entries_.erase(account);
  agreements_.erase(account);
  admit_locked();
}

// Fewer places demote nobody: the free count just drops to zero or below and admission does
// nothing.
void Community::set_places(int places, int taken) {
  std::lock_guard lock(mutex_);
  now_.places = places;
  now_.taken = taken;
  admit_locked();
}

// Old agreements stay stored and lapse by comparison: one to version 2 no longer counts once this
// returns 3.
int Community::publish(std::vector<TermsSection> sections) {
  std::lock_guard lock(mutex_);
  now_.sections = std::move(sections);
  now_.in_force = true;
  return ++now_.version;
}

// The version is kept, so the next publish continues the numbering.
void Community::withdraw() {
  std::lock_guard lock(mutex_);
  now_.in_force = false;
}

void Community::set_status(int account, const std::string& status, WallTime now) {
  std::lock_guard lock(mutex_);
  if (status.empty()) {
    entries_.erase(account);
  } else {
    Entry& e = entries_[account];
    // Order 0 marks an entry that operator[] has just created, since real orders start at 1. An
    // existing entry keeps its order and so its rank in the queue.
    if (e.order == 0) e = Entry{false, "", now, next_order_++};
    e.active = status == "aktiv";
  }
}

Community::Settings Community::settings() const {
  std::lock_guard lock(mutex_);
  const int active = active_locked();
  return {now_.places, now_.taken, active, static_cast<int>(entries_.size()) - active, now_.version, now_.in_force};
}

int Community::active_locked() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e.second.active; }));
}

// Free places go to those waiting, first come first served.
void Community::admit_locked() {
  // With 10 places, 4 taken outside and 5 active, one is free.
  int free = now_.places - now_.taken - active_locked();
  while (free > 0) {
    Entry* next = nullptr;
    // The map runs by account id, not by sign-up, so the lowest order has to be searched for each
    // place.
    for (auto& [id, e] : entries_)
      if (!e.active && (!next || e.order < next->order)) next = &e;
    if (!next) return;
    next->active = true;
    --free;
  }
}

Tester Community::tester_locked(int account) const {
  const auto it = entries_.find(account);
  if (it == entries_.end()) return {};
  const Entry& e = it->second;
  Tester t{e.active ? "aktiv" : "warte", 0, e.modell, e.since};
  if (!e.active)
    t.waiting = 1 + static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& other) {
                  // If orders 3, 5 and 8 are waiting, the member with 8 has two ahead and gets
                  // position 3; active members are not counted.
                  return !other.second.active && other.second.order < e.order;
                }));
  return t;
}

}  // namespace demo
