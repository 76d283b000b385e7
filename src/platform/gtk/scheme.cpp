// The asset scheme: every request to <scheme>:// is answered by the window's on_asset_request.
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

using HeadersPtr = GHandle<SoupMessageHeaders, soup_message_headers_unref>;

// Any other status goes out with an empty phrase; its number still reaches WebKit unchanged.
std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "";
  }
}

// Answers within the call: on_asset_request must be set and gives the whole body at once, and the
// request is finished before this returns.
void answer_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  const HttpResponse response = state->options.on_asset_request(webkit_uri_scheme_request_get_uri(request));

  // g_bytes_new copies the body, because WebKit may still read the stream after `response` is
  // gone.
  GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), response.status, reason_phrase(response.status).c_str());
  webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  HeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& header : response.headers)
    soup_message_headers_append(headers.get(), header.name.c_str(), header.value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers.release());  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}  // namespace

void serve_assets(WebKitWebContext* context, WindowState& state) {
  const char* scheme = state.options.asset_scheme.c_str();
  // The handler gets a bare pointer to `state` and no destroy callback, so the state must keep its
  // address and outlive the context.
  webkit_web_context_register_uri_scheme(context, scheme, answer_asset_request, &state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure keeps an https page's use of the scheme from counting as mixed content; CORS-enabled
  // lets pages of other origins request it, subject to the answer's headers.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace qv::platform
