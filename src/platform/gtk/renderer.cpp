/*
 * Decides which environment settings make the window and the web engine draw in software: the scan
 * of the folder for a render node comes first, and one hit means an empty answer.
 */
#include "platform/gtk/renderer.h"

#include <system_error>

namespace qv::platform {

namespace {

bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code ec;
  // A missing or unreadable folder sets ec instead of throwing and counts as having no render
  // node.
  for (std::filesystem::directory_iterator it(dri_folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

const DrawingSetting kSoftwareDrawing[] = {
    {"GSK_RENDERER", "cairo"},
    {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"},
};

}  // namespace

std::vector<DrawingSetting> software_drawing(const std::function<const char*(const char*)>& current,
                                             const std::filesystem::path& dri_folder) {
  std::vector<DrawingSetting> settings;
  if (has_render_node(dri_folder)) return settings;
  for (const auto& setting : kSoftwareDrawing)
    if (!current(setting.name.c_str())) settings.push_back(setting);
  return settings;
}

}  // namespace qv::platform
