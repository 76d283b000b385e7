// Internet date-time stamps: the examples of RFC 3339 section 5.8 and the limits of its
// grammar (section 5.6) and restrictions (5.7).
#include "update/rfc3339.h"

#include <gtest/gtest.h>

namespace qv::update {
namespace {

TEST(Rfc3339, AcceptsAndRejects) {
  const std::pair<const char*, bool> cases[] = {
      // Section 5.8
      {"1985-04-12T23:20:50.52Z", true},
      {"1996-12-19T16:39:57-08:00", true},
      {"1990-12-31T23:59:60Z", true},
      {"1990-12-31T15:59:60-08:00", true},
      {"1937-01-01T12:00:27.87+00:20", true},
      // Grammar details
      {"2024-05-01t10:00:00z", true},       // lower-case T and Z (note in 5.6)
      {"2024-05-01T10:00:00-00:00", true},  // unknown local offset (4.3)
      {"2024-05-01T10:00:00.000000001+14:00", true},
      {"2024-02-29T00:00:00Z", true},
      {"2000-02-29T00:00:00Z", true},
      {"0000-01-01T00:00:00Z", true},
      {"9999-12-31T23:59:59+23:59", true},
      {"2024-05-01", false},           // date without time
      {"2024-05-01T10:00:00", false},  // time without zone
      {"2024-05-01T10:00Z", false},
      {"2024-05-01 10:00:00Z", false},
      {"2024-05-01T10:00:00.Z", false},
      {"2024-05-01T10:00:00+0100", false},
      {"2024-05-01T10:00:00+01", false},
      {"2024-05-01T10:00:00+24:00", false},
      {"2024-05-01T10:00:00+01:60", false},
      {"2024-05-01T10:00:00ZZ", false},
      {"2024-05-01T10:00:00Z ", false},
      {" 2024-05-01T10:00:00Z", false},
      {"24-05-01T10:00:00Z", false},
      {"2024-5-01T10:00:00Z", false},
      {"2024-00-01T10:00:00Z", false},
      {"2024-13-01T10:00:00Z", false},
      {"2024-05-00T10:00:00Z", false},
      {"2024-04-31T10:00:00Z", false},
      {"2023-02-29T10:00:00Z", false},
      {"1900-02-29T10:00:00Z", false},
      {"2024-05-01T24:00:00Z", false},
      {"2024-05-01T10:60:00Z", false},
      {"2024-05-01T10:00:61Z", false},
      {"2024-05-01T10:00:60Z", false},  // a leap second is 23:59:60 in UTC
      {"1990-12-31T23:59:60+01:00", false},
      {"2024-05-01T1a:00:00Z", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_rfc3339_date_time(text), valid) << text;
}

}  // namespace
}  // namespace qv::update
