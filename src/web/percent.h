// Percent-decoding and UTF-8 repair, shared by the asset server (request paths) and the URL
// parser (hosts, and input before parsing).
#pragma once
#include <string>
#include <string_view>

namespace qv {

// Replaces every "%XY" (two hex digits) by its byte; a "%" without two hex digits stays.
std::string percent_decode_bytes(std::string_view text);

// Makes `bytes` valid UTF-8: each malformed sequence becomes U+FFFD (one per maximal
// invalid subpart, as browsers decode).
std::string utf8_with_replacement(std::string_view bytes);

}  // namespace qv
