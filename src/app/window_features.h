#pragma once
// What the shell adds to the window beyond showing the front end: screenshots that the page's
// problem report hears of, keeping the computer awake during a trip, and page zoom. Lives on
// the event loop's thread.
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/shortcuts.h"
#include "platform/platform.h"

namespace qv {

class WindowFeatures : public std::enable_shared_from_this<WindowFeatures> {
 public:
  // Channel of the trip guidance's "start" and "stop" messages.
  static constexpr const char* kTripChannel = "qvFahrt";
  static constexpr const char* kScreenshotEvent = "qv-screenshot";
  static constexpr const char* kAwakeReason = "Navigation läuft";
  // The pictures folder's folder that holds the screenshots.
  static constexpr const char* kPictureFolder = "Quarvel";

  // `now` gives the local time that names a screenshot.
  WindowFeatures(platform::Platform& platform, std::function<std::tm()> now);

  void page_event(platform::PageEvent event, const std::string& page_address);
  void trip_message(const std::string& page_address, const std::string& text);
  bool key(const platform::KeyPress& key);
  bool wheel(int notches, const platform::Modifiers& modifiers);

 private:
  bool apply(Shortcut shortcut);
  void take_screenshot();
  void saved(const std::optional<std::string>& png);
  void release();
  bool own_page_loaded() const;

  platform::Platform& platform_;
  std::function<std::tm()> now_;
  std::string page_;
  bool loaded_ = false;
  bool awake_ = false;
  double zoom_ = 1.0;
};

// The local time right now.
std::tm local_now();

// The `n`th choice of a name for a file called `name`: the name itself, then "name (2).ext", …
std::string numbered_file_name(const std::string& name, int n);

}  // namespace qv
