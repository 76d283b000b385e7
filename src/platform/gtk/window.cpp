// The window around the web view and its signal handlers: keys and the wheel offered to the
// shell first, the page's loads, the end of its process and the window's end.
#include <cctype>
#include <filesystem>

#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

void tell_page_event(WindowState& state, PageEvent event) {
  if (state.options.on_page_event) state.options.on_page_event(event, page_address(state));
}

// At the commit the view's address is already the new document's, so `replaced` reports the new
// page. The started and redirected stages are not passed on.
void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<WindowState*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) tell_page_event(state, PageEvent::replaced);
  else if (event == WEBKIT_LOAD_FINISHED) tell_page_event(state, PageEvent::loaded);
}

Modifiers modifiers_of(GdkModifierType mask) {
  return {.control = (mask & GDK_CONTROL_MASK) != 0,
          .shift = (mask & GDK_SHIFT_MASK) != 0,
          .alt = (mask & GDK_ALT_MASK) != 0};
}

// The key value is lowered first, so Shift+S arrives as "s" with the shift flag set. The name is
// then lowered as well, because symbol names have capitals of their own: "KP_Add" becomes
// "kp_add". A key without a name goes on to the page.
gboolean key_pressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType mask, gpointer data) {
  auto& state = *static_cast<WindowState*>(data);
  const char* name = gdk_keyval_name(gdk_keyval_to_lower(keyval));
  if (!name || !state.options.on_key) return FALSE;
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return state.options.on_key(KeyPress{key, modifiers_of(mask)});
}

// Discrete scrolling: a wheel notch, or a touchpad's movement gathered into notches by GTK.
gboolean scrolled(GtkEventControllerScroll* controller, double, double dy, gpointer data) {
  auto& state = *static_cast<WindowState*>(data);
  // The cast cuts towards zero: -1.0 gives one notch up, while 0.6 gives 0 and is left to the
  // page.
  const int notches = static_cast<int>(dy);
  if (notches == 0 || !state.options.on_wheel) return FALSE;
  // The scroll signal has no modifier argument, so the state comes from the event being handled.
  const auto mask = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  return state.options.on_wheel(notches, modifiers_of(mask));
}

}  // namespace

// Both checks come before any state is added, so these failures leave no window entry behind.
std::optional<Error> GtkPlatform::create_window(const WindowOptions& options) {
  if (!std::filesystem::exists(QV_WEBKIT_WEB_PROCESS))
    return Error{Error::Kind::web_view_runtime_missing, "could not find the web view runtime"};
  if (!impl_->app) return Error{Error::Kind::failed, "the application is not running"};

  // Every handler below receives the address of this state; holding it by unique_ptr keeps that
  // address fixed when the list of windows grows.
  auto& state = *impl_->windows.emplace_back(std::make_unique<WindowState>(WindowState{options}));
  WebKitWebView* view = new_web_view(*impl_, state);
  state.view = view;
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), &state);
  // The plus sign turns the captureless lambda into a plain function pointer, which G_CALLBACK can
  // cast.
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                     tell_page_event(*static_cast<WindowState*>(data), PageEvent::web_process_ended);
                   }),
                   &state);
  // The order matters: `closed` is told while state.view is still set, so that page_address can
  // read the last address. Only then are the pointers cleared, which keeps later calls from using
  // destroyed widgets.
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* state = static_cast<WindowState*>(data);
                     stop_positions(*state);
                     tell_page_event(*state, PageEvent::closed);
                     state->view = nullptr;
                     state->window = nullptr;
                   }),
                   &state);

  GtkWidget* window = gtk_application_window_new(impl_->app);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
  gtk_window_set_icon_name(GTK_WINDOW(window), options.icon_name.c_str());
  // The minimum is set on the view, not on the window: a window cannot shrink below what its child
  // requests, so the limit applies to the page's area without the title bar.
  gtk_widget_set_size_request(GTK_WIDGET(view), options.min_width, options.min_height);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  state.window = GTK_WINDOW(window);

  // Keys and the wheel are offered to the shell before the web view sees them.
  GtkEventController* keys = gtk_event_controller_key_new();
  // In the capture phase an event travels from the window down to the focused widget, so a TRUE
  // from the handler stops it before the view.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(key_pressed), &state);
  gtk_widget_add_controller(window, keys);  // takes ownership
  // With the discrete flag GTK reports whole steps, which `scrolled` needs for its notch count;
  // horizontal scrolling is not watched.
  GtkEventController* wheel = gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
      GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
  g_signal_connect(wheel, "scroll", G_CALLBACK(scrolled), &state);
  gtk_widget_add_controller(window, wheel);  // takes ownership

  // Loading starts only now, when state.view is stored and all handlers are connected, so the
  // first page's events, navigation question and asset requests find everything in place.
  webkit_web_view_load_uri(view, options.start_address.c_str());
  gtk_window_present(GTK_WINDOW(window));
  return std::nullopt;
}

void GtkPlatform::present_window() {
  if (WindowState* state = impl_->current()) gtk_window_present(state->window);
}

}  // namespace qv::platform
