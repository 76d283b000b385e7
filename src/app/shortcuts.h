#pragma once
// What the window does with keys and the mouse wheel before the page sees them, the zoom steps,
// and the names of saved screenshots.
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace qv {

enum class Shortcut { none, screenshot, zoom_in, zoom_out, zoom_reset };

// Ctrl+Shift+S and Print take a screenshot; Ctrl with plus, minus or 0 (main keys or keypad)
// zooms the page. Everything else belongs to the page.
Shortcut shortcut_for(const platform::KeyPress& key);

// Ctrl with the wheel zooms: away from the user in, towards the user out.
Shortcut wheel_shortcut(int notches, const platform::Modifiers& modifiers);

// The page zoom after `shortcut` from `level`: the steps desktop browsers use, 50 % to 200 %.
double next_zoom(double level, Shortcut shortcut);

// "Quarvel 2026-12-13 14-03-07.png" for that local time.
std::string screenshot_file_name(const std::tm& local_time);

}  // namespace qv
