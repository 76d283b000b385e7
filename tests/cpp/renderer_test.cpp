// The window's renderer where no graphics processor can draw.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "update_support.h"

namespace qv::platform {
namespace {

TEST(WindowRenderer, CairoOnlyWithoutARenderNodeAndWithoutTheUsersChoice) {
  test::TempDir dri;
  const auto gone = dri.path() / "missing";
  std::ofstream(dri.path() / "card0");  // a display controller alone draws nothing
  struct Case {
    const char* chosen;
    std::filesystem::path folder;
    std::optional<std::string> renderer;
  } cases[] = {
      {nullptr, gone, "cairo"},           // no /dev/dri at all (a virtual display, a container)
      {nullptr, dri.path(), "cairo"},
      {"gl", gone, std::nullopt},         // the user's choice always stays
      {"", gone, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(software_window_renderer(c.chosen, c.folder), c.renderer) << c.folder;

  std::ofstream(dri.path() / "renderD128");
  EXPECT_EQ(software_window_renderer(nullptr, dri.path()), std::nullopt);
}

}  // namespace
}  // namespace qv::platform
