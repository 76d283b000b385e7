#pragma once
// Which addresses the window may show, and which go to the operating system instead.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// True when the address belongs to the embedded front end (quarvel://localhost,
// http(s)://quarvel.localhost on any port) or is exactly "about:blank".
bool is_internal_address(std::string_view address);

// True when the address is a page of the embedded front end under the asset scheme
// (quarvel://localhost): the only pages that may have the user's position.
bool is_asset_scheme_page(std::string_view address);

// The serialised address to hand to the system, when its scheme is one of http, https,
// mailto, tel, geo, maps; nothing otherwise (unparsable addresses included).
std::optional<std::string> external_address(std::string_view address);

}  // namespace qv
