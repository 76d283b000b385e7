#pragma once
// The build-time generated part of the executable (written by tools/packer): the compressed
// front-end files and the scripts the shell places into every page.
#include <span>
#include <string_view>

namespace qv {

struct EmbeddedAsset {
  std::string_view key;     // "/index.html", "/fonts/Noto Sans Regular/0-255.pbf", ...
  std::string_view brotli;  // the file, Brotli-compressed
};

struct InjectedScript {
  std::string_view name;
  std::string_view source;
  std::string_view hash_source;  // 'sha256-<base64>' of `source`, for the content policy
};

std::span<const EmbeddedAsset> embedded_assets();
std::span<const InjectedScript> injected_scripts();

}  // namespace qv
