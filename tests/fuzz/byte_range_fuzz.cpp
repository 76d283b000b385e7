// The demo server's "Range" header reader. Input: the file size (eight bytes) then the header.
// Properties: a range read lies inside the file and is not empty; written back in its explicit
// form it reads to the same range.
#include <cstring>
#include <string>

#include "byte_range.hpp"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t file_size = 0;
  std::memcpy(&file_size, data, 8);
  file_size %= 1'000'000'000'000'000ULL;  // beyond any file, and within the 15-digit numbers read
  const std::string_view header = qv::fuzz::text(data + 8, size - 8);

  const auto range = demo::parse_range(header, file_size);
  if (!range) return 0;
  FUZZ_CHECK(range->first <= range->last);
  FUZZ_CHECK(range->last < file_size);
  const auto again =
      demo::parse_range("bytes=" + std::to_string(range->first) + "-" + std::to_string(range->last), file_size);
  FUZZ_CHECK(again && again->first == range->first && again->last == range->last);
  return 0;
}
