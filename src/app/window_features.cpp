/*
 * Handles zoom, screenshots and keeping the computer awake for one window. Keys and wheel turns
 * both end in apply, whose result says whether the window used the input or leaves it to the page.
 * Page events record the current address and whether it has loaded, which decides if the page
 * hears of a saved picture, and they end the wake hold as soon as the document changes.
 */
#include "app/window_features.h"

#include <chrono>
#include <iostream>

#include "app/shortcuts.h"
#include "navigation/navigation_policy.h"

namespace qv {

namespace fs = std::filesystem;

std::tm local_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

WindowFeatures::WindowFeatures(platform::Platform& platform, std::function<std::tm()> now)
    : platform_(platform), now_(std::move(now)) {}

void WindowFeatures::page_event(platform::PageEvent event, const std::string& page_address) {
  page_ = page_address;
  loaded_ = event == platform::PageEvent::loaded;
  // The page that asked for the trip is gone (or is being replaced).
  if (event != platform::PageEvent::loaded) release();
}

void WindowFeatures::trip_message(const std::string& page_address, const std::string& text) {
  if (!is_internal_address(page_address)) return;
  // A repeated start changes nothing, so one allow_sleep ends the hold however often the page
  // asked. If keep_awake yields false, the next start tries again.
  if (text == "start" && !awake_) awake_ = platform_.keep_awake(kAwakeReason);
  else if (text == "stop") release();
}

void WindowFeatures::release() {
  if (awake_) platform_.allow_sleep();
  awake_ = false;
}

bool WindowFeatures::key(const platform::KeyPress& key) {
  return apply(shortcut_for(key));
}

bool WindowFeatures::wheel(int notches, const platform::Modifiers& modifiers) {
  return apply(wheel_shortcut(notches, modifiers));
}

bool WindowFeatures::apply(Shortcut shortcut) {
  switch (shortcut) {
    case Shortcut::none: return false;
    case Shortcut::screenshot: take_screenshot(); return true;
    default:
      // Only the zoom shortcuts get here; the level is kept so that the next step counts from it.
      zoom_ = next_zoom(zoom_, shortcut);
      platform_.set_page_zoom(zoom_);
      return true;
  }
}

void WindowFeatures::take_screenshot() {
  // The callback shares ownership, so this object lives until the picture arrives.
  platform_.snapshot([self = shared_from_this()](std::optional<std::string> png) { self->saved(png); });
}

std::string numbered_file_name(const std::string& name, int n) {
  // With n = 2, "a.png" becomes "a (2).png"; 1 or less keeps the plain name.
  if (n <= 1) return name;
  const fs::path file(name);
  return file.stem().string() + " (" + std::to_string(n) + ")" + file.extension().string();
}

// Saved next to earlier pictures, never over one of them; the page hears of it only when the
// picture is on disk, as its card and hint say so.
void WindowFeatures::saved(const std::optional<std::string>& png) {
  if (!png) {
    std::cerr << "Bildschirmfoto: die Ansicht konnte nicht aufgenommen werden\n";
    return;
  }
  const std::string name = screenshot_file_name(now_());
  // The naming function borrows the local name, so it is valid only until this method returns.
  const auto error = platform_.save_picture(
      kPictureFolder, [&name](int n) { return numbered_file_name(name, n); }, *png);
  if (error) {
    std::cerr << "Bildschirmfoto: " << error->message << '\n';
    return;
  }
  // Checked only now, since the page may have changed while the picture was being taken.
  if (own_page_loaded()) platform_.raise_page_event(kScreenshotEvent);
}

bool WindowFeatures::own_page_loaded() const {
  return loaded_ && is_internal_address(page_);
}

}  // namespace qv
