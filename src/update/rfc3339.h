// Internet date-time stamps (RFC 3339, section 5.6).
#pragma once

#include <string_view>

namespace qv::update {

// True for a complete date-time: full-date "T" full-time with a time zone ("Z" or an offset
// "+hh:mm" / "-hh:mm"). "T" and "Z" may be lower case. Days must exist in their month (leap
// years of the Gregorian calendar); second 60 only for a leap second, 23:59:60 in UTC.
bool is_rfc3339_date_time(std::string_view text);

}  // namespace qv::update
