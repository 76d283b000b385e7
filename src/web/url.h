// URL parsing after the WHATWG URL Standard ("basic URL parser", no base URL).
//
// The navigation rules compare scheme and host of addresses the web view hands us,
// and `open_external` passes on the serialised form. Both must agree with what a
// browser makes of the same text, so this is a complete parser rather than a
// string split: whitespace and control stripping, special schemes and their
// default ports, userinfo, IPv4/IPv6/opaque/domain hosts, dot segments, Windows
// drive letters for file:, opaque paths, and the percent-encode sets.
//
// Non-ASCII domains are converted with ICU's UTS #46 implementation
// (non-transitional, CheckBidi and CheckJoiners on, hyphen and DNS length
// checks off), as the standard asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct Url {
  std::string scheme;                   // lower case, without the ':'
  std::string username;                 // percent-encoded
  std::string password;                 // percent-encoded
  std::string host;                     // serialised host without port ("[::1]" for IPv6); empty when there is none
  bool has_host = false;                // "foo://" has an empty host, "foo:x" has none
  std::optional<std::uint16_t> port;    // absent when not given or equal to the scheme's default
  std::string path;                     // serialised path ("/a/b", or the opaque path text)
  bool opaque_path = false;             // "mailto:x", "about:blank", "data:..." and the like
  std::optional<std::string> query;     // without the leading '?'
  std::optional<std::string> fragment;  // without the leading '#'
  std::string href;                     // the complete serialisation
};

// True for http, https, ws, wss, ftp and file.
bool is_special_scheme(std::string_view scheme);

// Parses `input` (UTF-8; invalid sequences count as U+FFFD) as an absolute URL.
// Returns nothing where a browser's URL parser reports failure.
std::optional<Url> parse_url(std::string_view input);

}  // namespace qv
