// The window's web view: its context (memory, the asset scheme, the position), storage,
// settings, start script and message channels, the navigation rules, and the scripts the shell
// runs in the page.
#include <cstring>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

// Features WebKitGTK keeps off by default that the page needs (navigator.storage).
constexpr const char* kEnabledFeatures[] = {"StorageAPI", "StorageAPIEstimate"};

using UserScriptPtr = GHandle<WebKitUserScript, webkit_user_script_unref>;
using FeatureListPtr = GHandle<WebKitFeatureList, webkit_feature_list_unref>;
using MemoryPressurePtr = GHandle<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>;

// A missing request or URI becomes an empty string, since a std::string cannot be built from null;
// the shell's handlers must expect that.
std::string action_address(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

// TRUE tells WebKit that the decision was made here, by use or ignore; FALSE leaves it to the
// default handler.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  // This has to come before the cast below: a response decision is not a navigation decision and
  // carries no navigation action.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's default
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  const std::string address = action_address(webkit_navigation_policy_decision_get_navigation_action(navigation));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    state->options.on_new_window(address);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (state->options.on_navigation(address)) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open arrives here rather than at decide-policy; returning no view refuses it.
GtkWidget* create_web_view(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  static_cast<WindowState*>(data)->options.on_new_window(action_address(action));
  return nullptr;
}

// The signal's arguments do not name the channel, so each channel connects with its own Channel
// record, which supplies the name and the window's state. Messages that are not strings are
// dropped rather than converted.
void message_received(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  const auto* channel = static_cast<Channel*>(data);
  if (!jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  channel->state->options.on_message(channel->name, page_address(*channel->state), text.get());
}

// A JavaScript string literal holding `text`.
std::string script_string(const std::string& text) {
  // Quotes and backslashes get a backslash, so {"a":1} becomes "{\"a\":1}". Control characters are
  // dropped, as a raw line break would end the literal; in JSON text they can only be whitespace
  // between tokens, and an escaped \n survives because its backslash is doubled. The unsigned cast
  // keeps UTF-8 bytes from 0x80 up from looking negative and being dropped too.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

// Empty while there is no view: before create_window has stored it, and again after the view's
// destroy handler has cleared it.
std::string page_address(const WindowState& state) {
  const char* page = state.view ? webkit_web_view_get_uri(state.view) : nullptr;
  return page ? page : "";
}

// Builds everything the view depends on first, then the view, then its signals. The smart pointers
// give up their references on return, while the view holds its own to what it was constructed
// with. Handlers keep the address of `state`, so it must not move or die before the view. The
// caller stores the returned view in state.view and puts it in a window.
WebKitWebView* new_web_view(GtkPlatform::Impl& impl, WindowState& state) {
  const WindowOptions& options = state.options;

  // Memory: one page that never navigates keeps no back/forward pages and only a small memory
  // cache, and the web process frees its caches earlier, from 40 % of a 1 GiB limit, without ever
  // being killed for its size.
  MemoryPressurePtr pressure(webkit_memory_pressure_settings_new());
  // The limit is in MiB and the thresholds are fractions of it: 0.4 starts conservative freeing at
  // about 410 MiB, 0.6 strict freeing at about 614 MiB. The conservative threshold has to stay
  // below the strict one.
  webkit_memory_pressure_settings_set_memory_limit(pressure.get(), 1024);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure.get(), 0.4);
  webkit_memory_pressure_settings_set_strict_threshold(pressure.get(), 0.6);
  // The pressure settings can only be given when the context is constructed, hence g_object_new
  // with a property.
  GObjectPtr<WebKitWebContext> context(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure.get(), nullptr)));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  serve_assets(context.get(), state);

  const std::string data_dir = options.data_dir.string();
  const std::string cache_dir = (options.data_dir / "cache").string();
  GObjectPtr<WebKitNetworkSession> session(webkit_network_session_new(data_dir.c_str(), cache_dir.c_str()));

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_user_agent(settings.get(), options.user_agent.c_str());
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), !options.autoplay_without_gesture);
  FeatureListPtr features(webkit_settings_get_all_features());
  // Features are found by identifier in the list of the running WebKit; a wanted name that it does
  // not list is passed over silently.
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    for (const char* wanted : kEnabledFeatures)
      if (std::strcmp(webkit_feature_get_identifier(feature), wanted) == 0)
        webkit_settings_set_feature_enabled(settings.get(), feature, TRUE);
  }

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The script also runs in subframes, and the two nulls (no allow list, no block list) make it
  // run at every address.
  UserScriptPtr script(webkit_user_script_new(options.start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content.get(), script.get());
  for (const auto& name : options.message_channels) {
    webkit_user_content_manager_register_script_message_handler(content.get(), name.c_str(), nullptr);
    // The record is allocated on its own, so the pointer handed to the signal stays valid when
    // further channels are added.
    auto* channel = impl.channels.emplace_back(std::make_unique<Channel>(Channel{&state, name})).get();
    // The part after :: is the signal's detail: the handler connected here hears this channel's
    // messages and no other's.
    const std::string signal = "script-message-received::" + name;
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(message_received), channel);
  }

  // Context, network session and content manager are fixed once the view is constructed, so they
  // must be complete objects by now.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "network-session", session.get(),
                                   "settings", settings.get(), "user-content-manager", content.get(), nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &state);
  g_signal_connect(view, "create", G_CALLBACK(create_web_view), &state);
  connect_geolocation(view, context.get(), state);
  return view;
}

void GtkPlatform::raise_page_event(const std::string& name, const std::string& detail_json) {
  // The detail goes in as a string the page parses, so that no text of it can run as script.
  const std::string event = detail_json.empty() ? "new Event(" + script_string(name) + ")"
                                                : "new CustomEvent(" + script_string(name) + ", {detail: JSON.parse(" +
                                                      script_string(detail_json) + ")})";
  // For the name "x" and the detail {"a":1} the page runs window.dispatchEvent(new
  // CustomEvent("x", {detail: JSON.parse("{\"a\":1}")})); a detail that is not valid JSON makes
  // the parse throw in the page, and no event is raised.
  run_page_script("window.dispatchEvent(" + event + ");");
}

void GtkPlatform::run_page_script(const std::string& script) {
  WindowState* state = impl_->current();
  if (!state) return;
  // The -1 means the script ends at its null character. No world name selects the page's own
  // world, and without a callback the result and any exception go unreported.
  webkit_web_view_evaluate_javascript(state->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkPlatform::set_page_zoom(double level) {
  if (WindowState* state = impl_->current()) webkit_web_view_set_zoom_level(state->view, level);
}

}  // namespace qv::platform
