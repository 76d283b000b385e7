/*
 * Reads and checks the pop-up queue, then decides per member what to show and records what was
 * answered. A poll walks the queue in order, takes the first entry open for that member and marks
 * it shown in the same locked step; an answer is accepted only for an entry marked that way, and
 * it decides whether the entry comes back and which later ones open up. The seed stays untouched
 * beside the working copy, so that a reset can restore it. One mutex guards the working copy, the
 * members and the answers.
 */
#include "popups.hpp"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace demo {

using nlohmann::json;

namespace {

// Minutes since midnight: quiet from 1260, open again from 540.
constexpr int kQuietFrom = 21 * 60;
constexpr int kQuietUntil = 9 * 60;
constexpr int kMaxDailyLimit = 1000;

std::tm local_tm(WallTime t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

std::string QueuedPopup::art() const {
  const auto it = popup.find("art");
  return it != popup.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<QueuedPopup> PopupSeed::parse_queue(const json& list) {
  if (!list.is_array()) throw std::invalid_argument("\"popups\" must be a list");
  std::vector<QueuedPopup> queue;
  std::set<std::string> ids;
  for (const json& entry : list) {
    if (!entry.is_object() || !entry.contains("popup") || !entry["popup"].is_object())
      throw std::invalid_argument("each entry needs \"popup\" as an object");
    QueuedPopup q{entry["popup"], ""};
    const auto id = q.popup.find("id");
    // This check has to come before the first q.id(), which throws a JSON type error of its own
    // when "id" is not a string.
    if (id == q.popup.end() || !id->is_string() || id->get<std::string>().empty())
      throw std::invalid_argument("each pop-up needs a non-empty string \"id\"");
    if (!ids.insert(q.id()).second) throw std::invalid_argument("the id \"" + q.id() + "\" is given twice");
    if (const auto after = entry.find("nach_einwilligung"); after != entry.end()) {
      if (!after->is_string()) throw std::invalid_argument("\"nach_einwilligung\" must be a string");
      q.after = after->get<std::string>();
      bool earlier_consent = false;
      // The entry itself is not in the queue yet, so it cannot wait for itself, and a consent
      // further down is refused too. Cycles are therefore impossible.
      for (const QueuedPopup& e : queue) earlier_consent |= e.id() == q.after && e.art() == "einwilligung";
      if (!earlier_consent)
        throw std::invalid_argument("\"nach_einwilligung\" of \"" + q.id() +
                                    "\" names no consent earlier in the queue");
    }
    queue.push_back(std::move(q));
  }
  return queue;
}

PopupSeed PopupSeed::load(const std::filesystem::path& data_dir) {
  const auto file = data_dir / "popups.json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  PopupSeed seed;
  try {
    const json doc = json::parse(in);
    seed.daily_limit = doc.at("tageslimit").get<int>();
    if (seed.daily_limit < 0 || seed.daily_limit > kMaxDailyLimit)
      throw std::runtime_error("\"tageslimit\" out of range");
    seed.texte = doc.at("texte");
    if (!seed.texte.is_object()) throw std::runtime_error("\"texte\" must be an object");
    seed.queue = parse_queue(doc.at("popups"));
  } catch (const std::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  return seed;
}

int local_minute(WallTime t) {
  const std::tm local = local_tm(t);
  return local.tm_hour * 60 + local.tm_min;
}

long local_day(WallTime t) {
  const std::tm local = local_tm(t);
  // Year and day of the year in one number: 13 December 2026 has tm_yday 346 and gives 2026346.
  // The numbers jump at New Year, so they serve to tell days apart, not to count between them.
  return (local.tm_year + 1900L) * 1000 + local.tm_yday;
}

bool quiet_time(WallTime t) {
  const int minute = local_minute(t);
  // The quiet span crosses midnight, so the two conditions are joined with "or": 22:00 is 1320 and
  // meets the first, 08:59 is 539 and meets the second, 09:00 is 540 and meets neither.
  return minute >= kQuietFrom || minute < kQuietUntil;
}

bool action_fits(const std::string& art, const std::string& aktion, bool has_withdraw) {
  if (art == "aufgabe")
    return aktion == "los" || aktion == "spaeter" || aktion == "nicht" || (aktion == "widerruf" && has_withdraw);
  if (art == "feedback") return aktion == "hoch" || aktion == "runter";
  if (art == "einwilligung") return aktion == "ja" || aktion == "nein";
  return aktion == "ok";
}

Popups::Popups(PopupSeed seed) : seed_(std::move(seed)) {
  reset();
}

void Popups::reset() {
  std::lock_guard lock(mutex_);
  // The working copy comes from the seed, which also undoes whatever configure replaced.
  now_ = seed_;
  members_.clear();
  answers_.clear();
}

// The caller must hold mutex_ and keep it while using the pointer, since configure may replace the
// queue.
const QueuedPopup* Popups::find_locked(const std::string& id) const {
  for (const QueuedPopup& q : now_.queue)
    if (q.id() == id) return &q;
  return nullptr;
}

bool Popups::open_for_locked(const Member& m, const QueuedPopup& q, long today) const {
  if (m.done.count(q.id())) return false;
  if (q.art() == "aufgabe" && m.no_tasks) return false;
  // Shown today already: it stays back until the day number differs, even if it is unanswered.
  if (const auto shown = m.shown_on.find(q.id()); shown != m.shown_on.end() && shown->second == today) return false;
  if (!q.after.empty()) {
    const auto said = m.consent.find(q.after);
    // No answer yet and "nein" both keep the dependent pop-up closed.
    if (said == m.consent.end() || !said->second) return false;
  }
  return true;
}

std::optional<json> Popups::due(int account, WallTime now) {
  if (quiet_time(now)) return std::nullopt;
  const long today = local_day(now);
  std::lock_guard lock(mutex_);
  // Creates the record on the member's first poll outside the quiet time.
  Member& m = members_[account];
  // A day without an entry starts at 0, so a limit of 0 shows nothing at all.
  if (m.shown_per_day[today] >= now_.daily_limit) return std::nullopt;
  for (const QueuedPopup& q : now_.queue) {
    if (!open_for_locked(m, q, today)) continue;
    // Marked before it is handed out and under the same lock, so two polls at once cannot both get
    // this pop-up or exceed the limit.
    m.shown_on[q.id()] = today;
    m.shown_at[q.id()] = now;
    ++m.shown_per_day[today];
    return q.popup;
  }
  return std::nullopt;
}

Result<Done> Popups::answer(int account, const std::string& id, const std::string& art, const std::string& aktion,
                            const std::string& satz, WallTime now) {
  std::lock_guard lock(mutex_);
  const QueuedPopup* q = find_locked(id);
  const auto member = members_.find(account);
  // Only what the member was shown can be answered.
  if (!q || member == members_.end() || !member->second.shown_on.count(id)) return refusal::popup_unknown;
  if (art != q->art()) return refusal::popup_kind_wrong;
  // "widerruf" fits a task only if the stored record has a field of that name; what the app sends
  // cannot grant it.
  if (!action_fits(q->art(), aktion, q->popup.contains("widerruf"))) return refusal::popup_action_invalid;
  Member& m = member->second;
  // "spaeter" leaves the entry open, and the day check in open_for_locked brings it back on
  // another day. Other actions close it for good.
  if (aktion != "spaeter") m.done.insert(id);
  // Closes all tasks for this member, not just the one answered.
  if (aktion == "widerruf") m.no_tasks = true;
  if (aktion == "ja" || aktion == "nein") m.consent[id] = aktion == "ja";
  // The sentence is kept for feedback alone; for other kinds it is dropped without an error.
  answers_.push_back({account, id, art, aktion, q->art() == "feedback" ? satz : "", now});
  return Done{};
}

json Popups::texte() const {
  std::lock_guard lock(mutex_);
  return now_.texte;
}

Popups::History Popups::history(int account) const {
  std::lock_guard lock(mutex_);
  History h;
  if (const auto m = members_.find(account); m != members_.end())
    h.shown.assign(m->second.shown_at.begin(), m->second.shown_at.end());
  std::copy_if(answers_.begin(), answers_.end(), std::back_inserter(h.answers),
               [account](const PopupAnswer& a) { return a.account == account; });
  return h;
}

void Popups::forget(int account) {
  std::lock_guard lock(mutex_);
  // Without the record the account counts as one that was never shown anything: shown marks,
  // consents and the withdrawal from tasks go together.
  members_.erase(account);
  std::erase_if(answers_, [account](const PopupAnswer& a) { return a.account == account; });
}

void Popups::configure(std::optional<std::vector<QueuedPopup>> queue, std::optional<json> texte,
                       std::optional<int> daily_limit) {
  std::lock_guard lock(mutex_);
  // Member records stay as they are, so an id that a member has already answered stays closed in
  // the new queue.
  if (queue) now_.queue = std::move(*queue);
  if (texte) now_.texte = std::move(*texte);
  if (daily_limit) now_.daily_limit = *daily_limit;
}

int Popups::daily_limit() const {
  std::lock_guard lock(mutex_);
  return now_.daily_limit;
}

std::vector<QueuedPopup> Popups::queue() const {
  std::lock_guard lock(mutex_);
  return now_.queue;
}

std::vector<PopupAnswer> Popups::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

}  // namespace demo
