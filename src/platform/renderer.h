// How the window is composited where no graphics processor can draw.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv::platform {

// The renderer the window's toolkit is told to use: "cairo" when `dri_folder` holds no render
// node of a graphics processor, so that every GL drawing would be done in software, and the user
// has chosen no renderer (`chosen` is null); otherwise none, and the toolkit picks its own.
// Software GL keeps a copy of every texture of the window in the shell's own heap (about
// 110 MiB with the map shown); cairo draws the same pixels without that copy.
std::optional<std::string> software_window_renderer(const char* chosen, const std::filesystem::path& dri_folder);

}  // namespace qv::platform
