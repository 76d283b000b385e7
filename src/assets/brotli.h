#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Decompresses a complete Brotli stream; nothing when the data is not valid Brotli.
std::optional<std::string> brotli_decompress(std::string_view compressed);

}  // namespace qv
