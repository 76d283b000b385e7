#pragma once
// Where the embedded front end lives. The asset server, the navigation rules and every
// platform backend use these same values.
#include <string_view>

namespace qv {

// Private scheme for backends that serve assets through a custom scheme: quarvel://localhost/
inline constexpr std::string_view kAssetScheme = "quarvel";
inline constexpr std::string_view kAssetSchemeHost = "localhost";
// Reserved host for backends (and the browser tests) that serve assets over http(s).
inline constexpr std::string_view kAssetHost = "quarvel.localhost";

}  // namespace qv
