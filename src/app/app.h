#pragma once
// The running application: a cheaply copied, shared handle, and the start-up sequence.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/config.h"
#include "assets/asset_server.h"
#include "platform/platform.h"

namespace qv {

class AppHandle {
 public:
  AppHandle(platform::Platform& platform, Config config);

  const Config& config() const { return state_->config; }
  const AssetServer& assets() const { return state_->assets; }
  platform::Platform& platform() const { return state_->platform; }

  // The one way an address leaves the window: only http, https, mailto, tel, geo and maps
  // are handed to the system; anything else is dropped. Nothing is reported back.
  void open_external(std::string_view address) const;

 private:
  struct State {
    platform::Platform& platform;
    Config config;
    AssetServer assets;
  };
  std::shared_ptr<const State> state_;
};

// What setup did: opened the main window and started the background work, found the data
// folder owned by a running Quarvel and asked that one to show its window, or failed.
struct SetupResult {
  bool handed_over = false;
  std::optional<std::string> error;
};
SetupResult setup(const AppHandle& app);

// Runs the application until its window closes; returns the process exit status.
int run_app(platform::Platform& platform, Config config);

// Ends the process at once with `status`, without exit handlers or destructors: the update
// task may still be running on its worker (a download, say), and nothing it uses may be torn
// down under it.
[[noreturn]] void end_process(int status);

// The dialog shown when the web-view runtime is not installed.
platform::MessageDialog runtime_missing_dialog(const platform::RuntimeInfo& runtime);

}  // namespace qv
