// The single byte range of a "Range" request header, as the package files are served.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace demo {

struct ByteRange {
  std::uint64_t first = 0, last = 0;  // both inclusive; first <= last < size
};

// One range "bytes=a-b", "bytes=a-" or "bytes=-n" of a file of `size` bytes, cut at its end.
// Nothing for anything else: several ranges, other units, malformed numbers, ranges beyond the end.
std::optional<ByteRange> parse_range(std::string_view header, std::uint64_t size);

}  // namespace demo
