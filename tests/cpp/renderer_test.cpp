// How the window and the web view draw where no graphics processor can.
#include "platform/gtk/renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "update_support.h"

namespace qv::platform {
namespace {

TEST(SoftwareDrawing, OnlyWithoutARenderNodeAndNeverOverTheUsersChoice) {
  test::TempDir dri;
  const auto gone = dri.path() / "missing";
  std::ofstream(dri.path() / "card0");  // a display controller alone draws nothing
  const DrawingSetting cairo{"GSK_RENDERER", "cairo"}, cpu{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"};
  struct Case {
    std::map<std::string, std::string> set;  // what the user's environment holds
    std::filesystem::path folder;
    std::vector<DrawingSetting> settings;
  } cases[] = {
      {{}, gone, {cairo, cpu}},  // no /dev/dri at all (a virtual display, a container)
      {{}, dri.path(), {cairo, cpu}},
      {{{"GSK_RENDERER", "gl"}}, gone, {cpu}},  // the user's choice always stays
      {{{"GSK_RENDERER", ""}}, gone, {cpu}},
      {{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}}, gone, {cairo}},
      {{{"GSK_RENDERER", "ngl"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", ""}}, gone, {}},
  };
  for (const auto& c : cases) {
    const auto current = [&c](const char* name) -> const char* {
      const auto it = c.set.find(name);
      return it == c.set.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(software_drawing(current, c.folder), c.settings) << c.folder << ", " << c.set.size() << " set";
  }

  std::ofstream(dri.path() / "renderD128");
  EXPECT_EQ(software_drawing([](const char*) -> const char* { return nullptr; }, dri.path()),
            std::vector<DrawingSetting>{});
}

}  // namespace
}  // namespace qv::platform
