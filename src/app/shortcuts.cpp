/*
 * Translates key presses and wheel turns into a Shortcut, and computes the zoom level or picture
 * name that follows from one. The functions keep no state: the caller holds the current zoom level
 * and passes it to next_zoom. Input that matches no shortcut gives none.
 */
#include "app/shortcuts.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qv {
namespace {

// Must stay in ascending order, as next_zoom takes the first step past the level from either end.
constexpr std::array kZoomSteps = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};

bool one_of(const std::string& key, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return key == n; });
}

}  // namespace

Shortcut shortcut_for(const platform::KeyPress& key) {
  const auto& m = key.modifiers;
  if (m.alt) return Shortcut::none;
  // Tested before Control is required, because Print counts without it; Ctrl+Print ends as none.
  if (key.key == "print" && !m.control) return Shortcut::screenshot;
  if (!m.control) return Shortcut::none;
  if (key.key == "s" && m.shift) return Shortcut::screenshot;
  // Plus needs Shift on many layouts, so Shift does not matter for it; "equal" is the same
  // key unshifted on US layouts.
  if (one_of(key.key, {"plus", "equal", "kp_add"})) return Shortcut::zoom_in;
  if (one_of(key.key, {"minus", "kp_subtract"}) && !m.shift) return Shortcut::zoom_out;
  if (one_of(key.key, {"0", "kp_0"}) && !m.shift) return Shortcut::zoom_reset;
  return Shortcut::none;
}

Shortcut wheel_shortcut(int notches, const platform::Modifiers& modifiers) {
  if (!modifiers.control || modifiers.alt || modifiers.shift || notches == 0) return Shortcut::none;
  return notches < 0 ? Shortcut::zoom_in : Shortcut::zoom_out;
}

double next_zoom(double level, Shortcut shortcut) {
  // Keeps a level that already sits on a step from matching that step again through rounding. From
  // 1.1, zooming in gives 1.25 and out gives 1.0; at 2.0, zooming in stays at 2.0.
  constexpr double kSame = 0.001;
  switch (shortcut) {
    case Shortcut::zoom_reset: return 1.0;
    case Shortcut::zoom_in:
      for (double step : kZoomSteps)
        if (step > level + kSame) return step;
      return kZoomSteps.back();
    case Shortcut::zoom_out:
      for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step)
        if (*step < level - kSame) return *step;
      return kZoomSteps.front();
    default: return level;
  }
}

// A tm counts years from 1900 and months from 0, so 126 and 11 become 2026-12. Hyphens separate
// the time because Windows file names cannot contain colons.
std::string screenshot_file_name(const std::tm& t) {
  char name[64];
  std::snprintf(name, sizeof name, "Quarvel %04d-%02d-%02d %02d-%02d-%02d.png", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

}  // namespace qv
