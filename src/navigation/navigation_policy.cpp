#include "navigation/navigation_policy.h"

#include <array>

#include "web/internal_origin.h"
#include "web/url.h"

namespace qv {
namespace {

constexpr std::array<std::string_view, 6> kExternalSchemes{"http", "https", "mailto", "tel", "geo", "maps"};

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool is_asset_scheme_url(const Url& url) {
  // Hosts of non-special schemes keep their case when parsed; compare them lower-cased. A port
  // would make it another origin, with storage of its own.
  return url.scheme == kAssetScheme && ascii_lower(url.host) == kAssetSchemeHost && !url.port;
}

}  // namespace

bool is_asset_scheme_page(std::string_view address) {
  const auto url = parse_url(address);
  return url && is_asset_scheme_url(*url);
}

bool is_internal_address(std::string_view address) {
  const auto url = parse_url(address);
  if (!url) return false;
  // The http form of the asset host belongs to the browser tests' asset server: in the window it
  // is just another loopback listener.
  if (url->scheme == kAssetScheme) return is_asset_scheme_url(*url);
  // Exactly these eleven characters: a query or fragment behind them makes it external.
  if (url->scheme == "about") return url->href == "about:blank";
  return false;
}

std::optional<std::string> external_address(std::string_view address) {
  const auto url = parse_url(address);
  if (!url) return std::nullopt;
  for (const auto scheme : kExternalSchemes)
    if (url->scheme == scheme) return url->href;
  return std::nullopt;
}

}  // namespace qv
