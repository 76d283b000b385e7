/*
 * Chooses cairo unless a renderer was chosen or the folder lists a render node.
 */
#include "platform/renderer.h"

#include <system_error>

namespace qv::platform {

std::optional<std::string> software_window_renderer(const char* chosen, const std::filesystem::path& dri_folder) {
  if (chosen) return std::nullopt;
  std::error_code ec;
  // A missing or unreadable folder sets ec and counts as having no render node.
  for (std::filesystem::directory_iterator it(dri_folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with("renderD")) return std::nullopt;
  }
  return "cairo";
}

}  // namespace qv::platform
