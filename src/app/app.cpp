#include "app/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <system_error>

#include "app/page_requests.h"
#include "app/shell_requests.h"
#include "app/update_check.h"
#include "app/window_features.h"
#include "assets/embedded.h"
#include "location/drive.h"
#include "location/embedded_drive.h"
#include "navigation/navigation_policy.h"
#include "web/internal_origin.h"

namespace qv {
namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kMinWidth = 900, kMinHeight = 600;
constexpr int kStartFailedStatus = 101;
// Page-to-shell channel of the link-click script (see navigation/link_click.js).
constexpr const char* kOpenChannel = "qvOpen";
// What the simulated position source claims for its fixes, in metres.
constexpr double kSimulatedAccuracy = 5;

std::string internal_origin() {
  return std::string(kAssetScheme) + "://" + std::string(kAssetSchemeHost);
}

std::string start_scripts() {
  // The newline after each script keeps a line comment at the end of one from swallowing the start
  // of the next.
  std::string all;
  for (const auto& script : injected_scripts()) (all += script.source) += '\n';
  return all;
}

// Positions along the built-in drive; the car set off when the shell started and keeps going
// whether or not the page watches.
std::function<platform::PositionFix()> drive_positions(Drive drive) {
  // The start time is captured once, when this closure is built, and not at each call. The steady
  // clock keeps the car from jumping when the system time is changed: a request 90 s later asks
  // for drive.at(90.0).
  return [drive = std::move(drive), started = std::chrono::steady_clock::now()] {
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started;
    const DriveFix fix = drive.at(since.count());
    return platform::PositionFix{fix.at.lat, fix.at.lng, kSimulatedAccuracy, fix.speed, fix.heading};
  };
}

}  // namespace

AppHandle::AppHandle(platform::Platform& platform, Config config)
    : state_(std::make_shared<const State>(
          State{platform, config, AssetServer(embedded_assets(), internal_origin(), config.content_policy)})) {}

void AppHandle::open_external(std::string_view address) const {
  if (const auto target = external_address(address)) state_->platform.open_with_system(*target);
}

platform::MessageDialog runtime_missing_dialog(const platform::RuntimeInfo& runtime) {
  return {
      .title = "Error",
      .text = "Could not find the " + runtime.name + " Runtime.",
      .details = "Make sure it is installed on this system. You can get it from " + runtime.download_address +
                 "\nYou may have it installed on another user account, but it is not available "
                 "for this one.",
      .link_text = runtime.download_address,
      .link_address = runtime.download_address,
  };
}

SetupResult setup(const AppHandle& app) {
  const AppHandle navigation_app = app, new_window_app = app;
  const Config& config = app.config();
  auto features = std::make_shared<WindowFeatures>(app.platform(), local_now);

  platform::WindowOptions window;
  window.title = config.product_name;
  window.width = kWidth;
  window.height = kHeight;
  window.min_width = kMinWidth;
  window.min_height = kMinHeight;
  window.icon_name = config.app_id;
  window.user_agent = config.user_agent;
  window.data_dir = app.platform().user_data_root() / config.app_id;
  window.start_script = start_scripts();
  window.asset_scheme = std::string(kAssetScheme);
  window.start_address = internal_origin() + "/index.html";
  window.on_asset_request = [app](const std::string& address) { return app.assets().answer(address); };
  window.on_navigation = [navigation_app](const std::string& address) {
    if (is_internal_address(address)) return true;
    navigation_app.open_external(address);
    return false;
  };
  window.on_new_window = [new_window_app](const std::string& address) { new_window_app.open_external(address); };
  // The page's channels to the shell. Only pages of the front end's own origin may hand addresses
  // over, hold the computer awake or ask the shell: any other sender is not heard.
  auto requests = std::make_shared<PageRequests>(app.platform(), shell_requests(app.platform(), window.data_dir));
  using Channel = std::function<void(const std::string& page_address, const std::string& message)>;
  const std::map<std::string, Channel> channels = {
      {kOpenChannel,
       [navigation_app](const std::string&, const std::string& message) { navigation_app.open_external(message); }},
      {WindowFeatures::kTripChannel,
       [features](const std::string& page_address, const std::string& message) {
         features->trip_message(page_address, message);
       }},
      {PageRequests::kChannel, [requests](const std::string& page_address,
                                          const std::string& message) { requests->message(page_address, message); }},
  };
  for (const auto& [name, handler] : channels) window.message_channels.push_back(name);
  window.on_message = [channels](const std::string& channel, const std::string& page_address,
                                 const std::string& message) {
    if (!is_asset_scheme_page(page_address)) return;
    if (const auto handler = channels.find(channel); handler != channels.end()) handler->second(page_address, message);
  };
  window.on_page_event = [features, requests](platform::PageEvent event, const std::string& page_address) {
    features->page_event(event, page_address);
    requests->page_event(event);
  };
  window.on_key = [features](const platform::KeyPress& key) { return features->key(key); };
  window.on_wheel = [features](int notches, const platform::Modifiers& modifiers) {
    return features->wheel(notches, modifiers);
  };
  window.on_position_request = [](const std::string& page_address) { return is_asset_scheme_page(page_address); };
  // Demo builds carry a drive over the demo world's roads; the others leave positions to the system.
  if (auto drive = Drive::from_json(embedded_drive())) window.position_source = drive_positions(std::move(*drive));

  std::error_code ec;
  std::filesystem::create_directories(window.data_dir, ec);
  if (ec) return {.error = "cannot create the data folder " + window.data_dir.string() + ": " + ec.message()};
  // The folder holds the member's tokens and data: no other user of the computer may read them.
  platform::Platform& platform = app.platform();
  if (auto error = platform.keep_private(window.data_dir)) return {.error = error->message};

  // One window per data folder: two pages would write the same settings and offline store.
  const auto claim = platform.claim_folder(window.data_dir, [&platform] { platform.present_window(); });
  if (claim.kind == platform::FolderClaim::Kind::handed_over) return {.handed_over = true, .error = std::nullopt};
  if (claim.kind == platform::FolderClaim::Kind::refused) return {.error = claim.reason};

  if (auto error = platform.create_window(window)) {
    if (error->kind == platform::Error::Kind::web_view_runtime_missing)
      platform.show_message_dialog(runtime_missing_dialog(platform.web_view_runtime()));
    return {.error = error->message};
  }

  // The background update check starts here, on its own worker, and is not awaited.
  platform.run_in_background([update_app = app] { run_update_check(update_app); });
  return {};
}

void end_process(int status) {
  // _Exit does not flush the C streams, so buffered output would be lost without this call.
  std::fflush(nullptr);
  std::_Exit(status);
}

int run_app(platform::Platform& platform, Config config) {
  const AppHandle app(platform, std::move(config));
  SetupResult result;
  // The start step returns false for a failure as well as for a hand-over; result, filled by
  // reference, tells the two apart once run has returned.
  const auto run_error = platform.run([&] {
    result = setup(app);
    return !result.error && !result.handed_over;
  });
  // Looked at before result, which still has its default values if the loop failed before calling
  // setup.
  if (run_error) {
    std::cerr << "Quarvel konnte nicht starten: " << run_error->message << '\n';
    return kStartFailedStatus;
  }
  if (result.error) {
    std::cerr << "Failed to setup app: " << *result.error << '\n';
    return kStartFailedStatus;
  }
  // A hand-over to a running instance also ends here with 0, because it sets no error.
  return 0;
}

}  // namespace qv
