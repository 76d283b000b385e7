/*
 * Turns the text of a Range header into one inclusive pair of offsets inside a file of known size,
 * or into nothing. The unit is checked first, then the text is split at its first dash, and each
 * number must consist of digits only.
 */
#include "byte_range.hpp"

#include <algorithm>
#include <charconv>

namespace demo {

namespace {

// A number of at most 15 digits (beyond any file here).
std::optional<std::uint64_t> number(std::string_view s) {
  // Fifteen digits fit in 64 bits, so the conversion below cannot overflow.
  if (s.empty() || s.size() > 15) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (err != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<ByteRange> parse_range(std::string_view header, std::uint64_t size) {
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) return std::nullopt;
  std::string_view spec = header.substr(unit.size());
  while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
  while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return std::nullopt;
  const std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  if (a.empty()) {  // the last n bytes
    const auto n = number(b);
    if (!n || *n == 0 || size == 0) return std::nullopt;
    // With size 1000, "bytes=-300" gives 700 to 999, and "bytes=-5000" is cut to 0 to 999 instead
    // of wrapping below zero.
    return ByteRange{size - std::min(*n, size), size - 1};
  }
  const auto first = number(a);
  // This also refuses an empty file, so size - 1 below cannot wrap.
  if (!first || *first >= size) return std::nullopt;
  if (b.empty()) return ByteRange{*first, size - 1};
  const auto last = number(b);
  if (!last || *last < *first) return std::nullopt;
  return ByteRange{*first, std::min(*last, size - 1)};
}

}  // namespace demo
