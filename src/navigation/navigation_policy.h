#pragma once
// Which addresses the window may show, and which go to the operating system instead.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// True when the address is a page of the embedded front end (the origin quarvel://localhost) or
// is exactly "about:blank": what the window may show.
bool is_internal_address(std::string_view address);

// True when the address is a page of the embedded front end, the origin quarvel://localhost
// exactly: the only pages that may post on the shell's channels or have the user's position.
bool is_asset_scheme_page(std::string_view address);

// The serialised address to hand to the system, when its scheme is one of http, https,
// mailto, tel, geo, maps; nothing otherwise (unparsable addresses included).
std::optional<std::string> external_address(std::string_view address);

}  // namespace qv
