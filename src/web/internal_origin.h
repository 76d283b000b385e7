#pragma once
// Where the embedded front end lives. The asset server, the navigation rules and every
// platform backend use these same values.
#include <string_view>

namespace qv {

// Private scheme for backends that serve assets through a custom scheme: quarvel://localhost/
inline constexpr std::string_view kAssetScheme = "quarvel";
inline constexpr std::string_view kAssetSchemeHost = "localhost";
// Host under which the browser tests' asset server serves the front end over http. The desktop
// window never treats it as its own: there it would be any loopback listener.
inline constexpr std::string_view kAssetHost = "quarvel.localhost";

}  // namespace qv
