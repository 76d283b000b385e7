// The page's position: only the page the shell allows gets it, and where the shell has a
// position source, that source answers the page's watch instead of the system's location service.
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

// How often a position source is asked while the page watches the position.
constexpr guint kPositionIntervalMs = 1000;

using PositionPtr = GHandle<WebKitGeolocationPosition, webkit_geolocation_position_free>;

// Every permission other than the position keeps WebKit's default answer.
gboolean permission_requested(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  if (!WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return FALSE;
  auto* state = static_cast<WindowState*>(data);
  const char* page = webkit_web_view_get_uri(view);
  if (state->options.on_position_request && state->options.on_position_request(page ? page : ""))
    webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  return TRUE;
}

gboolean feed_position(gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  const PositionFix fix = state->options.position_source();
  // Without a timestamp of its own the position carries the time it was made.
  PositionPtr position(webkit_geolocation_position_new(fix.latitude, fix.longitude, fix.accuracy));
  webkit_geolocation_position_set_speed(position.get(), fix.speed);
  webkit_geolocation_position_set_heading(position.get(), fix.heading);
  webkit_geolocation_manager_update_position(state->geolocation, position.get());
  return G_SOURCE_CONTINUE;
}

// The page started watching the position: answered from the position source instead of the
// system's location service.
gboolean start_positions(WebKitGeolocationManager*, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  stop_positions(*state);
  feed_position(state);
  state->position_timer = g_timeout_add(kPositionIntervalMs, feed_position, state);
  return TRUE;
}

}  // namespace

void stop_positions(WindowState& state) {
  if (state.position_timer) g_source_remove(state.position_timer);
  state.position_timer = 0;
}

void connect_geolocation(WebKitWebView* view, WebKitWebContext* context, WindowState& state) {
  g_signal_connect(view, "permission-request", G_CALLBACK(permission_requested), &state);
  if (!state.options.position_source) return;
  state.geolocation = webkit_web_context_get_geolocation_manager(context);
  g_signal_connect(state.geolocation, "start", G_CALLBACK(start_positions), &state);
  g_signal_connect(state.geolocation, "stop", G_CALLBACK(+[](WebKitGeolocationManager*, gpointer data) {
                     stop_positions(*static_cast<WindowState*>(data));
                   }),
                   &state);
}

}  // namespace qv::platform
