// How the window and its web view draw where no graphics processor can.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::platform {

// An environment variable of the toolkit or the web engine, and the value it is given.
struct DrawingSetting {
  std::string name;
  std::string value;
  bool operator==(const DrawingSetting&) const = default;
};

// The settings for drawing in software, where `dri_folder` holds no render node of a graphics
// processor, so that every GL drawing would be done in software; none otherwise. A variable the
// user has set (`current` gives its value, or null) keeps its value and is left out.
// - GSK_RENDERER=cairo: the window composites with cairo. Software GL keeps a copy of every
//   texture of the window in the shell's own heap (about 110 MiB with the map shown); cairo draws
//   the same pixels without that copy.
// - WEBKIT_SKIA_ENABLE_CPU_RENDERING=1: the web engine paints the page's layers with its CPU
//   rasteriser instead of through software GL, which took three times as long for the first
//   frame of the sign-in screen. WebGL (the map) is not affected.
std::vector<DrawingSetting> software_drawing(const std::function<const char*(const char*)>& current,
                                             const std::filesystem::path& dri_folder);

}  // namespace qv::platform
