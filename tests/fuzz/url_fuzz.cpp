// The URL parser and the navigation decision built on it. Properties: a parsed URL serialises
// to an address that parses to the same URL; an address judged internal is one of the embedded
// front end's own (so the web view never shows a foreign page); an address handed to the system
// has an allowed scheme and is the parser's own serialisation.
#include <algorithm>
#include <array>
#include <string>

#include "fuzz_check.h"
#include "navigation/navigation_policy.h"
#include "web/internal_origin.h"
#include "web/url.h"

namespace {

// Equal in every part. One difference the standard itself makes: "x:/.." has an empty path list
// and serialises to "x:", which reads back as an empty opaque path; the address is the same.
bool same(const qv::Url& a, const qv::Url& b) {
  const bool empty_path_without_host = a.path.empty() && b.path.empty() && !a.has_host && !b.has_host;
  return a.scheme == b.scheme && a.username == b.username && a.password == b.password && a.host == b.host &&
         a.has_host == b.has_host && a.port == b.port && a.path == b.path &&
         (a.opaque_path == b.opaque_path || empty_path_without_host) && a.query == b.query &&
         a.fragment == b.fragment && a.href == b.href;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

constexpr std::array<std::string_view, 6> kAllowed{"http", "https", "mailto", "tel", "geo", "maps"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qv::fuzz::text(data, size);
  const auto url = qv::parse_url(input);
  if (url) {
    FUZZ_CHECK(url->href.starts_with(url->scheme + ":"));
    FUZZ_CHECK(!url->fragment || url->href.ends_with("#" + *url->fragment));
    FUZZ_CHECK(url->has_host || url->host.empty());
    FUZZ_CHECK(!qv::is_special_scheme(url->scheme) || url->has_host);
    const auto again = qv::parse_url(url->href);
    FUZZ_CHECK(again);
    FUZZ_CHECK(same(*url, *again));
  }

  const bool internal = qv::is_internal_address(input);
  if (internal) {
    FUZZ_CHECK(url);
    const bool asset_scheme = url->scheme == qv::kAssetScheme && lower(url->host) == qv::kAssetSchemeHost && !url->port;
    FUZZ_CHECK(asset_scheme || url->href == "about:blank");
    // The decision follows the URL, not the spelling: its serialisation is judged the same way.
    FUZZ_CHECK(qv::is_internal_address(url->href));
  }
  if (qv::is_asset_scheme_page(input)) FUZZ_CHECK(internal);

  const auto external = qv::external_address(input);
  FUZZ_CHECK(external.has_value() ==
             (url && std::find(kAllowed.begin(), kAllowed.end(), url->scheme) != kAllowed.end()));
  if (external) {
    FUZZ_CHECK(*external == url->href);
    FUZZ_CHECK(qv::external_address(*external) == external);
  }
  return 0;
}
