#include "web/url.h"

#include <unicode/uidna.h>

#include <array>
#include <cstddef>
#include <vector>

#include "memory/owned.h"
#include "web/percent.h"

namespace qv {
namespace {

// ---- Character classes -------------------------------------------------------------------

constexpr bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
constexpr int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return to_lower(c) - 'a' + 10;
}
constexpr unsigned char byte(char c) {
  return static_cast<unsigned char>(c);
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// ---- Percent-encode sets -----------------------------------------------------------------

enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_set(unsigned char b, EncodeSet set) {
  if (b < 0x20 || b > 0x7e) return true;  // C0 controls and everything past '~'
  switch (set) {
    case EncodeSet::c0_control: return false;
    case EncodeSet::fragment: return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::query: return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
    case EncodeSet::special_query: return in_set(b, EncodeSet::query) || b == '\'';
    case EncodeSet::path: return in_set(b, EncodeSet::query) || b == '?' || b == '`' || b == '{' || b == '}';
    case EncodeSet::userinfo:
      return in_set(b, EncodeSet::path) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' ||
             (b >= '[' && b <= '^') || b == '|';
  }
  return false;
}

void append_encoded(std::string& out, char c, EncodeSet set) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const unsigned char b = byte(c);
  if (in_set(b, set)) {
    out += '%';
    out += digits[b >> 4];
    out += digits[b & 0xf];
  } else {
    out += c;
  }
}

// ---- UTF-8 -------------------------------------------------------------------------------

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (byte(c) >= 0x80) return false;
  }
  return true;
}

// ---- Schemes -----------------------------------------------------------------------------

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// ---- Hosts -------------------------------------------------------------------------------

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

bool is_forbidden_domain_code_point(char c) {
  const unsigned char b = byte(c);
  return is_forbidden_host_code_point(c) || b < 0x20 || b == '%' || b == 0x7f;
}

using Ipv6 = std::array<std::uint16_t, 8>;

std::optional<Ipv6> parse_ipv6(std::string_view in) {
  Ipv6 address{};
  int piece = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
  const auto end = in.size();

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece;
    compress = piece;
  }
  while (p < end) {
    if (piece == 8) return std::nullopt;
    if (in[p] == ':') {
      if (compress) return std::nullopt;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && p < end && is_hex(in[p])) {
      value = value * 16 + static_cast<unsigned>(hex_value(in[p]));
      ++p;
      ++length;
    }
    if (p < end && in[p] == '.') {
      if (length == 0) return std::nullopt;
      p -= static_cast<std::size_t>(length);
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (p < end) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (in[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (p >= end || !is_digit(in[p])) return std::nullopt;
        while (p < end && is_digit(in[p])) {
          const unsigned number = static_cast<unsigned>(in[p] - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (p < end && in[p] == ':') {
      ++p;
      if (p >= end) return std::nullopt;
    } else if (p < end) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress) {
    int swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces is written as "::".
  int compress = -1;
  int best = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    std::string hex;
    std::uint16_t v = address[i];
    do {
      hex.insert(hex.begin(), digits[v & 0xf]);
      v = static_cast<std::uint16_t>(v >> 4);
    } while (v != 0);
    out += hex;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// Numbers beyond this are all equally "too large"; saturating keeps the arithmetic safe.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 40;

// The IPv4 number parser: decimal, "0x" hexadecimal or "0" octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view in) {
  if (in.empty()) return std::nullopt;
  unsigned radix = 10;
  if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
    radix = 16;
    in.remove_prefix(2);
  } else if (in.size() >= 2 && in[0] == '0') {
    radix = 8;
    in.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : in) {
    unsigned digit = 0;
    if (radix == 16 && is_hex(c)) {
      digit = static_cast<unsigned>(hex_value(c));
    } else if (radix == 10 && is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    if (value > kIpv4NumberCap) value = kIpv4NumberCap;
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view in) {
  std::vector<std::string_view> parts = split_dots(in);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    ipv4 += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xff);
    if (shift != 0) out += '.';
  }
  return out;
}

std::optional<std::string> parse_opaque_host(std::string_view in) {
  std::string out;
  for (char c : in) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
    append_encoded(out, c, EncodeSet::c0_control);
  }
  return out;
}

// UTS #46 ToASCII with the options URL hosts use: non-transitional, CheckBidi and
// CheckJoiners on, no STD3 rules; hyphen placement and DNS lengths are not errors.
std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  const Owned<UIDNA, uidna_close> idna(
      uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status));
  if (U_FAILURE(status)) return std::nullopt;

  constexpr std::uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    const int32_t length = uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()),
                                                  out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

std::string ascii_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) out += to_lower(c);
  return out;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  bool has_ace_label = false;
  for (std::string_view label : split_dots(domain)) {
    has_ace_label = has_ace_label || starts_with_ci(label, "xn--");
  }
  std::string result;
  if (is_ascii(domain) && !has_ace_label) {
    result = ascii_lower(domain);
  } else {
    auto converted = uts46_to_ascii(domain);
    if (!converted) return std::nullopt;
    result = std::move(*converted);
  }
  if (result.empty()) return std::nullopt;
  for (char c : result) {
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  return result;
}

// The host parser; returns the serialised host.
std::optional<std::string> parse_host(std::string_view in, bool is_opaque) {
  if (!in.empty() && in.front() == '[') {
    if (in.size() < 2 || in.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(in.substr(1, in.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (is_opaque) return parse_opaque_host(in);

  const std::string domain = utf8_with_replacement(percent_decode_bytes(in));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii;
}

// ---- Paths -------------------------------------------------------------------------------

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool starts_with_normalized_windows_drive_letter(std::string_view s) {
  return s.size() >= 2 && is_alpha(s[0]) && s[1] == ':';
}

bool is_single_dot(std::string_view s) {
  return s == "." || iequals(s, "%2e");
}

bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// ---- The state machine -------------------------------------------------------------------

enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

bool is_c0_or_space(char c) {
  return byte(c) <= 0x20;
}

std::string preprocess(std::string_view raw) {
  while (!raw.empty() && is_c0_or_space(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && is_c0_or_space(raw.back())) raw.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(raw.size());
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return utf8_with_replacement(cleaned);
}

struct Parts {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::vector<std::string> path;
  std::string opaque;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Removes the last path segment; returns whether one was removed. A file: path whose
// only segment begins with a drive letter ("C:", but also "a:b") keeps it, as Node's
// URL does.
bool shorten_path(Parts& url) {
  if (url.scheme == "file" && url.path.size() == 1 && starts_with_normalized_windows_drive_letter(url.path[0])) {
    return false;
  }
  if (url.path.empty()) return false;
  url.path.pop_back();
  return true;
}

std::optional<Parts> run_parser(std::string_view input) {
  constexpr char kEof = '\0';  // only compared after checking `at_end`
  Parts url;
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  bool special = false;

  const auto n = static_cast<std::ptrdiff_t>(input.size());
  for (std::ptrdiff_t p = 0;; ++p) {
    const bool at_end = p >= n;
    const char c = at_end ? kEof : input[static_cast<std::size_t>(p)];
    const std::string_view remaining = p + 1 < n ? input.substr(static_cast<std::size_t>(p + 1)) : std::string_view{};

    switch (state) {
      case State::scheme_start:
        if (!at_end && is_alpha(c)) {
          buffer += to_lower(c);
          state = State::scheme;
        } else {
          return std::nullopt;  // no scheme, and there is no base URL to fall back on
        }
        break;

      case State::scheme:
        if (!at_end && (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) {
          buffer += to_lower(c);
        } else if (!at_end && c == ':') {
          url.scheme = std::move(buffer);
          buffer.clear();
          special = is_special_scheme(url.scheme);
          if (url.scheme == "file") {
            state = State::file;
          } else if (special) {
            state = State::special_authority_slashes;
          } else if (!remaining.empty() && remaining.front() == '/') {
            state = State::path_or_authority;
            ++p;
          } else {
            url.opaque_path = true;
            state = State::opaque_path;
          }
        } else {
          return std::nullopt;
        }
        break;

      case State::special_authority_slashes:
        if (!at_end && c == '/' && !remaining.empty() && remaining.front() == '/') {
          state = State::special_authority_ignore_slashes;
          ++p;
        } else {
          state = State::special_authority_ignore_slashes;
          --p;
        }
        break;

      case State::special_authority_ignore_slashes:
        if (at_end || (c != '/' && c != '\\')) {
          state = State::authority;
          --p;
        }
        break;

      case State::path_or_authority:
        if (!at_end && c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::authority:
        if (!at_end && c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, b, EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (at_end || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer += c;
        }
        break;

      case State::host:
        if (!at_end && c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          url.host = parse_host(buffer, !special);
          if (!url.host) return std::nullopt;
          buffer.clear();
          state = State::port;
        } else if (at_end || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --p;
          if (special && buffer.empty()) return std::nullopt;
          url.host = parse_host(buffer, !special);
          if (!url.host) return std::nullopt;
          buffer.clear();
          state = State::path_start;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += c;
        }
        break;

      case State::port:
        if (!at_end && is_digit(c)) {
          buffer += c;
        } else if (at_end || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return std::nullopt;
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::path_start;
          --p;
        } else {
          return std::nullopt;
        }
        break;

      case State::file:
        url.host = std::string{};
        if (!at_end && (c == '/' || c == '\\')) {
          state = State::file_slash;
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::file_slash:
        if (!at_end && (c == '/' || c == '\\')) {
          state = State::file_host;
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::file_host:
        if (at_end || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (is_windows_drive_letter(buffer)) {
            // "file://C|/x": the drive letter is the first path segment, and
            // the buffer carries over into the path state.
            state = State::path;
          } else if (buffer.empty()) {
            url.host = std::string{};
            state = State::path_start;
          } else {
            url.host = parse_host(buffer, false);
            if (!url.host) return std::nullopt;
            if (*url.host == "localhost") url.host = std::string{};
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer += c;
        }
        break;

      case State::path_start:
        if (special) {
          state = State::path;
          if (at_end || (c != '/' && c != '\\')) --p;
        } else if (!at_end && c == '?') {
          url.query = std::string{};
          state = State::query;
        } else if (!at_end && c == '#') {
          url.fragment = std::string{};
          state = State::fragment;
        } else if (!at_end) {
          state = State::path;
          if (c != '/') --p;
        }
        break;

      case State::path: {
        const bool slash = !at_end && (c == '/' || (special && c == '\\'));
        if (at_end || slash || c == '?' || c == '#') {
          if (is_double_dot(buffer)) {
            // A final ".." leaves an empty last segment ("http://a/b/.." is
            // "http://a/"). Browsers do not add it to a non-special URL whose
            // path was already empty: "sc://a/.." stays "sc://a".
            const bool removed = shorten_path(url);
            if (!slash && (special || removed)) url.path.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slash) url.path.emplace_back();
          } else {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url.path.push_back(buffer);
          }
          buffer.clear();
          if (!at_end && c == '?') {
            url.query = std::string{};
            state = State::query;
          } else if (!at_end && c == '#') {
            url.fragment = std::string{};
            state = State::fragment;
          }
        } else {
          append_encoded(buffer, c, EncodeSet::path);
        }
        break;
      }

      case State::opaque_path:
        if (!at_end && c == '?') {
          url.query = std::string{};
          state = State::query;
        } else if (!at_end && c == '#') {
          url.fragment = std::string{};
          state = State::fragment;
        } else if (!at_end) {
          append_encoded(url.opaque, c, EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (at_end || c == '#') {
          const EncodeSet set = special ? EncodeSet::special_query : EncodeSet::query;
          for (char b : buffer) append_encoded(*url.query, b, set);
          buffer.clear();
          if (!at_end) {
            url.fragment = std::string{};
            state = State::fragment;
          }
        } else {
          buffer += c;
        }
        break;

      case State::fragment:
        if (!at_end) append_encoded(*url.fragment, c, EncodeSet::fragment);
        break;
    }
    if (p >= n) break;
  }
  return url;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<Url> parse_url(std::string_view input) {
  const std::string cleaned = preprocess(input);
  auto parsed = run_parser(cleaned);
  if (!parsed) return std::nullopt;
  Parts& parts = *parsed;

  Url url;
  url.scheme = std::move(parts.scheme);
  url.username = std::move(parts.username);
  url.password = std::move(parts.password);
  url.has_host = parts.host.has_value();
  url.host = parts.host.value_or(std::string{});
  url.port = parts.port;
  url.opaque_path = parts.opaque_path;
  if (parts.opaque_path) {
    url.path = std::move(parts.opaque);
  } else {
    for (const std::string& segment : parts.path) {
      url.path += '/';
      url.path += segment;
    }
  }
  url.query = std::move(parts.query);
  url.fragment = std::move(parts.fragment);

  std::string& href = url.href;
  href = url.scheme + ':';
  if (url.has_host) {
    href += "//";
    if (!url.username.empty() || !url.password.empty()) {
      href += url.username;
      if (!url.password.empty()) href += ':' + url.password;
      href += '@';
    }
    href += url.host;
    if (url.port) href += ':' + std::to_string(*url.port);
  } else if (!url.opaque_path && parts.path.size() > 1 && parts.path[0].empty()) {
    // "foo:/.//p": without this the path would read as an authority.
    href += "/.";
  }
  href += url.path;
  if (url.query) href += '?' + *url.query;
  if (url.fragment) href += '#' + *url.fragment;
  return url;
}

}  // namespace qv
