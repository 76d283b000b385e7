// Server pop-ups for testers, in memory: the queue of pop-ups every active tester works through,
// what each member was shown on which day and how they answered. Which pop-up is due is decided
// here: none in the quiet time from 21:00 to 09:00 (local time of the server's clock), at most
// `daily_limit` shown per member and day, a pop-up that waits for a consent only after the member
// said "ja" to it, and one that was shown but not answered (or put off) again on a later day.
// Seeded from popups.json and put back by reset. Safe to use from several threads.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "community.hpp"
#include "refusals.hpp"

namespace demo {

// One entry of the queue: the record the app gets, and the consent it waits for.
struct QueuedPopup {
  nlohmann::json popup;  // an object with at least a string "id"; every other field goes out as it is
  std::string after;     // id of a consent that must have been answered "ja" first; "" for none

  std::string id() const { return popup.value("id", ""); }
  std::string art() const;  // "" when absent or not a string
};

struct PopupSeed {
  nlohmann::json texte = nlohmann::json::object();  // the label set sent with every poll
  std::vector<QueuedPopup> queue;
  int daily_limit = 0;

  // popups.json: {"tageslimit", "texte": {...}, "popups": [{"popup": {...}, "nach_einwilligung"?}]}.
  // Throws std::runtime_error naming the file when malformed.
  static PopupSeed load(const std::filesystem::path& data_dir);
  // The queue part of popups.json or of a control request; throws std::invalid_argument naming
  // what is wrong (ids missing, repeated, or a consent named that is not earlier in the queue).
  static std::vector<QueuedPopup> parse_queue(const nlohmann::json& list);
};

struct PopupAnswer {
  int account = 0;
  std::string id;
  std::string art;
  std::string aktion;
  std::string satz;  // feedback only
  WallTime at{};
};

// The minute of the day (0..1439) and the day number of a time, both in the server's local time zone.
int local_minute(WallTime t);
long local_day(WallTime t);
// Whether pop-ups keep quiet at this time: from 21:00 up to 09:00.
bool quiet_time(WallTime t);

class Popups {
 public:
  explicit Popups(PopupSeed seed);

  void reset();

  // The pop-up due for the member now, counted as shown today; nothing when none is due.
  std::optional<nlohmann::json> due(int account, WallTime now);
  // Records the member's answer to a pop-up they were shown. `art` is what the app sends back.
  Result<Done> answer(int account, const std::string& id, const std::string& art, const std::string& aktion,
                      const std::string& satz, WallTime now);
  nlohmann::json texte() const;
  // What is kept about one member: each pop-up shown with when it was last shown, by id, and
  // the member's answers, oldest first.
  struct History {
    std::vector<std::pair<std::string, WallTime>> shown;
    std::vector<PopupAnswer> answers;
  };
  History history(int account) const;
  // The member's account is gone: their pop-up history goes with it.
  void forget(int account);

  // Control: replace any of the queue, the label set and the daily limit.
  void configure(std::optional<std::vector<QueuedPopup>> queue, std::optional<nlohmann::json> texte,
                 std::optional<int> daily_limit);
  int daily_limit() const;
  std::vector<QueuedPopup> queue() const;
  std::vector<PopupAnswer> answers() const;

 private:
  struct Member {
    std::map<std::string, long> shown_on;      // pop-up id → day last shown
    std::map<std::string, WallTime> shown_at;  // pop-up id → when last shown
    std::set<std::string> done;                // answered for good
    std::map<std::string, bool> consent;       // consent id → said "ja"
    std::map<long, int> shown_per_day;
    bool no_tasks = false;  // withdrew from tasks
  };

  const QueuedPopup* find_locked(const std::string& id) const;
  bool open_for_locked(const Member& m, const QueuedPopup& q, long today) const;

  const PopupSeed seed_;
  mutable std::mutex mutex_;
  PopupSeed now_;
  std::map<int, Member> members_;
  std::vector<PopupAnswer> answers_;
};

// The actions that fit a kind of pop-up; a kind the app does not know is shown as a message.
bool action_fits(const std::string& art, const std::string& aktion, bool has_withdraw);

}  // namespace demo
