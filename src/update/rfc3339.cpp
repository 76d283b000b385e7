#include "update/rfc3339.h"

#include <optional>

namespace qv::update {
namespace {

// Exactly `count` digits at `pos`.
std::optional<int> digits(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table; the caller tests the month first in the same
// condition.
int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

}  // namespace

bool is_rfc3339_date_time(std::string_view s) {
  // full-date: YYYY-MM-DD
  const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  if (!year || !month || !day || s[4] != '-' || s[7] != '-') return false;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return false;
  if (s.size() <= 10 || (s[10] != 'T' && s[10] != 't')) return false;

  // partial-time: hh:mm:ss[.fraction]
  const auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  if (!hour || !minute || !second || s[13] != ':' || s[16] != ':') return false;
  // Second 60 passes for now and is judged at the end, once the offset is known.
  if (*hour > 23 || *minute > 59 || *second > 60) return false;
  std::size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    const std::size_t first = ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == first) return false;
  }

  // time-offset: Z, or +hh:mm / -hh:mm
  int offset_minutes = 0;
  // Both branches require the zone to end the text, so trailing characters or a missing zone fail.
  if (pos + 1 == s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    // UTC
  } else if (pos + 6 == s.size() && (s[pos] == '+' || s[pos] == '-')) {
    const auto oh = digits(s, pos + 1, 2), om = digits(s, pos + 4, 2);
    if (!oh || !om || s[pos + 3] != ':' || *oh > 23 || *om > 59) return false;
    offset_minutes = (s[pos] == '+' ? 1 : -1) * (*oh * 60 + *om);
  } else {
    return false;
  }

  if (*second == 60) {
    // The added 1440 brings a negative remainder back into the day: 00:59:60+01:00 gives 59 - 60 =
    // -1, then 1439, which is 23:59 and accepted.
    const int utc = ((*hour * 60 + *minute - offset_minutes) % 1440 + 1440) % 1440;
    if (utc != 23 * 60 + 59) return false;
  }
  return true;
}

}  // namespace qv::update
