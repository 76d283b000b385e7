// The beta test and its participation terms, in memory: who is an active tester or waits for a
// place, which terms are in force, and who agreed to which version. Seeded from beta.json and put
// back by reset. Members are named by their account id. Safe to use from several threads.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "refusals.hpp"

namespace demo {

using WallTime = std::chrono::system_clock::time_point;

struct TermsSection {
  std::string titel;
  std::string text;
};

struct BetaSeed {
  int places = 0;         // places of the beta test
  int taken = 0;          // places held by testers outside the demo's accounts
  int version = 0;        // of the terms; 0 when none have been published
  bool in_force = false;  // whether participation terms apply now
  std::vector<TermsSection> sections;
  std::string privacy_path;  // the privacy notes of the beta test, a path on this host
  std::vector<int> testers;  // accounts that are active testers from the start, in sign-up order

  // beta.json: {"plaetze", "vergeben", "datenschutz", "tester"?: [account id], "bedingungen": {"an",
  // "version", "abschnitte": [{"titel", "text"}]}}; the seeded testers agreed to the terms at start. Throws
  // std::runtime_error naming the file when malformed.
  static BetaSeed load(const std::filesystem::path& data_dir);
};

// A member's place in the beta test.
struct Tester {
  std::string status;  // "aktiv", "warte", or "" when not signed up
  int waiting = 0;     // position on the waiting list, from 1; 0 when not waiting
  std::string modell;
  WallTime since{};
};

// The terms as a member sees them.
struct MemberTerms {
  bool in_force = false;
  bool agreed = false;  // to the version in force
  int version = 0;
  std::vector<TermsSection> sections;  // empty when none are in force
  int agreed_version = 0;              // the latest version the member agreed to, 0 for none
  WallTime agreed_at{};
};

class Community {
 public:
  explicit Community(BetaSeed seed);

  void reset();

  Tester tester(int account) const;
  MemberTerms terms(int account) const;
  const std::string& privacy_path() const { return seed_.privacy_path; }

  // Signs a member up: a free place makes an active tester, else the end of the waiting list.
  // A member already signed up keeps the place. With terms in force the sign-up is also the
  // agreement to them.
  Result<Tester> sign_up(int account, bool privacy_read, bool terms_accepted, std::string modell, WallTime now);
  Result<Done> agree(int account, WallTime now);
  // The member's account is gone: its place is freed and the next one waiting moves up.
  void forget(int account);

  // Control: the number of places and those taken outside the demo; raising them admits waiting members.
  void set_places(int places, int taken);
  // Control: new terms in force, with the next version number; everyone has to agree again.
  int publish(std::vector<TermsSection> sections);
  // Control: no terms in force any more.
  void withdraw();
  // Control: sets a member's status directly ("aktiv", "warte" or "" to remove).
  void set_status(int account, const std::string& status, WallTime now);
  struct Settings {
    int places, taken, active, waiting, version;
    bool in_force;
  };
  Settings settings() const;

 private:
  struct Entry {
    bool active = false;
    std::string modell;
    WallTime since{};
    long order = 0;  // sign-up order, for the waiting list
  };
  struct Agreement {
    int version = 0;
    WallTime at{};
  };

  int active_locked() const;
  void admit_locked();
  Tester tester_locked(int account) const;

  const BetaSeed seed_;
  mutable std::mutex mutex_;
  BetaSeed now_;
  std::map<int, Entry> entries_;
  std::map<int, Agreement> agreements_;
  long next_order_ = 1;
};

}  // namespace demo
