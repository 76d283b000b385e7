// HTTP helpers of the demo server: JSON answers, the request as route handlers see it, a small
// router, the cross-origin rules for the app's origins, and cutting a connection short.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "refusals.hpp"

namespace demo {

using json = nlohmann::json;

// A stretch of a file sent as the body, read while it is sent (never held in memory whole).
struct FileBody {
  std::string path;
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json; charset=UTF-8";
  httplib::Headers headers;      // further response headers
  std::optional<FileBody> file;  // when set, the body is this stretch of a file instead of `body`
};

// How a file body travels, as a test rule shapes it (control.hpp); the defaults send it plainly.
struct Transfer {
  bool whole_file = false;               // a range request gets the whole file with 200
  std::size_t short_by = 0;              // send this many bytes less than announced, then close
  std::optional<std::size_t> cut_after;  // drop the connection after this many body bytes
  std::size_t bytes_per_s = 0;           // throttle to this rate; 0 is full speed
};

// JSON text; bytes that are not UTF-8 (they may come from a request) are replaced, never thrown at.
std::string to_text(const json& value);
Reply json_reply(const json& value, int status = 200);
// The error answer: {"code", "message", "data": {"status"}}.
Reply refused(const Refusal& refusal);
void send(httplib::Response& res, const Reply& reply);

// A request as a route handler sees it.
struct Call {
  const httplib::Request& req;
  json body;                          // the JSON object sent, or an empty object
  std::vector<std::string> captures;  // groups of the route pattern
  Transfer transfer{};                // how a file answer is to travel (planted by a rule)

  // A string field of the body; "" when absent or not a string.
  std::string text(const char* field) const;
  // The token of "Authorization: Bearer <token>"; "" without one.
  std::string bearer() const;
};

using Handler = std::function<Reply(const Call&)>;

// Routes by method and path. A pattern is an ECMAScript regular expression that must match the
// whole path, e.g. "/wp-json/quarvel/v1/auth/login" or "/wp-json/quarvel/v1/pakete/ketten/([^/]+)".
// HEAD requests are answered by GET routes.
class Router {
 public:
  void get(const std::string& pattern, Handler handler);
  void post(const std::string& pattern, Handler handler);

  // The answer of the first matching route; nothing when no route matches. A body sent as JSON
  // that does not parse is answered with rest_invalid_json before any handler runs.
  std::optional<Reply> dispatch(const httplib::Request& req, const Transfer& transfer = {}) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  std::vector<Route> routes_;
};

// The app's origins: "quarvel://localhost" (desktop) and "http://quarvel.localhost[:port]"
// (the asset server of the browser tests). No other origin gets cross-origin access.
bool allowed_origin(std::string_view origin);
// Access-Control-Allow-Origin (the origin echoed) and Vary, for an allowed origin only.
void add_cors(const httplib::Request& req, httplib::Response& res);
// The answer to a preflight OPTIONS request: 204, and the allowed methods and headers.
void answer_preflight(const httplib::Request& req, httplib::Response& res);

// A Host header that names this machine's loopback: "127.0.0.1", "localhost" or "[::1]" (any
// case), alone or with `port`. A page elsewhere that resolves its own name to 127.0.0.1 sends its
// own name here, so this keeps web pages away from what only local tools may do.
bool loopback_host(std::string_view host, int port);
// A Content-Type of application/json, parameters such as charset allowed. A web page can send
// this type across origins only after a preflight, unlike forms and text/plain.
bool json_content_type(std::string_view content_type);
// The refusals of the HTTP layer itself (a body too large, a request line too long) get the same
// error shape as the routes' refusals.
void use_error_shape(httplib::Server& server);

// Binds the server to 127.0.0.1:port (0: a free port); the port, or -1 when it cannot be had.
int bind_loopback(httplib::Server& server, int port);
// Sends a reply whose body is a file stretch, shaped by `transfer`; `wait` pauses a throttled
// download and returns false when the server is stopping.
void send_file(const httplib::Request& req, httplib::Response& res, const Reply& reply, const Transfer& transfer,
               std::function<bool(std::chrono::milliseconds)> wait);

// Closes the request's connection without an answer (both directions shut down). The
// connection's socket is found by its two loopback ports.
void drop_connection(const httplib::Request& req);
void drop_connection(int remote_port, int local_port);

}  // namespace demo
