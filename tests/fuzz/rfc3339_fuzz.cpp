// RFC 3339 date-times. Property: the parser agrees with a second, deliberately plain reading of
// the grammar written here (fixed positions, digit by digit), and a valid stamp stays valid when
// its "T" and "Z" change case.
#include <string>

#include "fuzz_check.h"
#include "update/rfc3339.h"

namespace {

// Reads exactly n digits from position at. The length is tested before any character is read, so a
// short text gives false and not a read past its end. On false, value may be untouched or hold a
// partial number.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// The month must be 1 to 12, since it indexes the table; plain_reading tests that first. 2000 and
// 2024 are leap years, 1900 is not.
int days_in(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// YYYY-MM-DD(T|t)hh:mm:ss[.f+](Z|z|(+|-)hh:mm)
bool plain_reading(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The size test has to stand before s[4]. 20 is the shortest valid length, as in
  // "2024-01-01T00:00:00Z", and it also makes s[19] below readable.
  if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
      !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, hour) || s[13] != ':' ||
      !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second))
    return false;
  std::size_t at = 19;
  if (s[at] == '.') {
    const std::size_t start = ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    // A dot needs at least one digit after it: "00:00:00.Z" is refused.
    if (at == start) return false;
  }
  // The fraction may have run to the end of the text, leaving no zone to read.
  if (at >= s.size()) return false;
  int offset_hour = 0, offset_minute = 0;
  bool utc = false;
  // Both zone forms must end the text exactly, one character here or six for "+hh:mm", so trailing
  // characters are refused.
  if ((s[at] == 'Z' || s[at] == 'z') && at + 1 == s.size()) {
    utc = true;
  } else if ((s[at] == '+' || s[at] == '-') && at + 6 == s.size() && digits(s, at + 1, 2, offset_hour) &&
             s[at + 3] == ':' && digits(s, at + 4, 2, offset_minute)) {
    if (offset_hour > 23 || offset_minute > 59) return false;
  } else {
    return false;
  }
  // The month is tested before days_in is called with it.
  if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 60) return false;
  if (second == 60) {
    // A leap second happens at 23:59:60 UTC; with an offset, at that local time.
    const int sign = utc || s[at] == '+' ? 1 : -1;
    // Local time is UTC plus the offset, so the offset is taken off again. 00:59:60+01:00 gives 59
    // - 60 = -1, which the next line wraps to 1439, that is 23:59.
    int utc_minutes = hour * 60 + minute - sign * (offset_hour * 60 + offset_minute);
    utc_minutes = ((utc_minutes % 1440) + 1440) % 1440;
    if (utc_minutes != 23 * 60 + 59) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qv::fuzz::text(data, size);
  const bool valid = qv::update::is_rfc3339_date_time(input);
  FUZZ_CHECK(valid == plain_reading(input));
  if (valid) {
    std::string flipped(input);
    // T and Z are the only letters a valid stamp can hold, so this flips the case of every letter
    // in it.
    for (char& c : flipped) {
      if (c == 'T' || c == 'Z') c = static_cast<char>(c - 'A' + 'a');
      else if (c == 't' || c == 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    FUZZ_CHECK(qv::update::is_rfc3339_date_time(flipped));
  }
  return 0;
}
