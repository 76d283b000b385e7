// Line-oriented front end to qv::parse_url for the differential test against Node's URL.
//
// Each input line is the hex encoding of one address (so any byte survives the trip).
// For each line it prints either
//   ok<TAB>hex(scheme)<TAB>hex(host)<TAB>hex(href)
// or
//   fail
// A line that is not valid hex prints "bad-input".
#include "web/url.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_digit(hex[i]);
    const int lo = hex_digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 0xf];
  }
  return out;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto input = from_hex(line);
    if (!input) {
      std::cout << "bad-input\n";
      continue;
    }
    const auto url = qv::parse_url(*input);
    if (!url) {
      std::cout << "fail\n";
    } else {
      std::cout << "ok\t" << to_hex(url->scheme) << '\t' << to_hex(url->host) << '\t' << to_hex(url->href) << '\n';
    }
  }
  return 0;
}
