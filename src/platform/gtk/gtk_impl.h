#pragma once
// What the concerns of the GTK backend share: the state of a window, the platform's own state,
// and the pieces one concern hands another. Only the backend's own files include this.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/unique_fd.h"

namespace qv::platform {

// What a window's signal handlers need; lives as long as the platform object.
struct WindowState {
  WindowOptions options;
  GtkWindow* window = nullptr;                      // owned by the application until it is destroyed
  WebKitWebView* view = nullptr;                    // owned by its window
  WebKitGeolocationManager* geolocation = nullptr;  // owned by the view's context
  guint position_timer = 0;                         // feeds the position source's fixes while the page watches
};

// One per message channel: the signal does not say which channel it came from.
struct Channel {
  WindowState* state;
  std::string name;
};

struct GtkPlatform::Impl {
  ~Impl();

  std::string app_id;
  GtkApplication* app = nullptr;  // owned while run() runs
  std::vector<std::unique_ptr<WindowState>> windows;
  std::vector<std::unique_ptr<Channel>> channels;
  std::function<bool()> setup;
  guint inhibit_cookie = 0;
  // The single-instance lock: held for as long as this object lives, and the socket on which a
  // later start knocks, watched by `knock_watch`.
  UniqueFd instance_lock, knock_listener;
  guint knock_watch = 0;
  std::function<void()> on_second_start;

  // The window of create_window, while it has its web view.
  WindowState* current() const { return !windows.empty() && windows.back()->view ? windows.back().get() : nullptr; }
};

// web_view.cpp: the web view of `state` with its context, storage, settings, start script and
// channels, its navigation rules connected.
WebKitWebView* new_web_view(GtkPlatform::Impl& impl, WindowState& state);
// The address shown in the window's web view right now; empty without one.
std::string page_address(const WindowState& state);

// scheme.cpp: requests to the asset scheme of `state` go to its on_asset_request.
void serve_assets(WebKitWebContext* context, WindowState& state);

// geolocation.cpp: the position permission, and the position source feeding the page's watch.
void connect_geolocation(WebKitWebView* view, WebKitWebContext* context, WindowState& state);
void stop_positions(WindowState& state);

}  // namespace qv::platform
