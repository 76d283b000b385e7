#include "server.hpp"

#include <exception>

namespace demo {

namespace {

constexpr int kThreads = 64;                 // requests held open by rules each keep one
constexpr std::size_t kMaxBody = 32u << 20;  // larger bodies are refused before they are read

bool starts_with(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// What WordPress answers when a request ends in an uncaught error.
Reply internal_error() {
  return json_reply({{"code", "internal_server_error"},
                     {"message", "Es gab einen kritischen Fehler auf deiner Website."},
                     {"data", {{"status", 500}}}},
                    500);
}

void set_content_type(httplib::Request& req, const std::string& type) {
  req.headers.erase("Content-Type");
  req.headers.emplace("Content-Type", type);
}

Reply control_mistake(const std::string& what, int status) {
  return json_reply({{"error", what}}, status);
}

// Only local tools may use the control API, never a web page: a Host other than the loopback's is
// refused 403, a POST that is not JSON 415 (a page can post forms and text/plain anywhere without
// asking, and a page whose own name resolves to 127.0.0.1 sends that name as Host).
std::optional<Reply> control_refusal(const httplib::Request& req) {
  if (!loopback_host(req.get_header_value("Host"), req.local_port))
    return control_mistake("control requests are taken only for Host 127.0.0.1, localhost or [::1]", 403);
  if (req.method == "POST" && !json_content_type(req.get_header_value("Content-Type")))
    return control_mistake("control requests are posted with Content-Type: application/json", 415);
  return std::nullopt;
}

}  // namespace

DemoServer::DemoServer(Services& services, Router routes, Router control_routes)
    : s_(services), routes_(std::move(routes)), control_routes_(std::move(control_routes)) {
  http_.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  // One request per connection: a browser then never resends a request on a kept-alive
  // connection that a rule has cut, so a planted failure reaches the page exactly once.
  http_.set_keep_alive_max_count(1);
  const httplib::Server::Handler handler = [this](const httplib::Request& req, httplib::Response& res) {
    handle(req, res);
  };
  // The library would take a form upload apart into a map ordered by field name; read raw, such a
  // body reaches the routes with its fields in the order sent. The library still refuses a body
  // over the limit (413) while reading.
  const httplib::Server::HandlerWithContentReader post = [this](const httplib::Request& req, httplib::Response& res,
                                                                const httplib::ContentReader& read) {
    auto& raw = const_cast<httplib::Request&>(req);
    const std::string type = req.get_header_value("Content-Type");
    const bool form = req.is_multipart_form_data();
    if (form) set_content_type(raw, "application/octet-stream");
    const bool complete = read([&raw](const char* data, std::size_t n) {
      raw.body.append(data, n);
      return true;
    });
    if (form) set_content_type(raw, type);
    if (complete) handle(req, res);
  };
  http_.Get(".*", handler);
  http_.Post(".*", post);
  http_.Put(".*", handler);
  http_.Patch(".*", handler);
  http_.Delete(".*", handler);
  http_.Options(".*", handler);
  http_.set_payload_max_length(kMaxBody);
  use_error_shape(http_);
}

int DemoServer::bind(int port) {
  return bind_loopback(http_, port);
}

void DemoServer::run() {
  http_.listen_after_bind();
}

void DemoServer::stop() {
  s_.control.shutdown();
  http_.stop();
}

void DemoServer::handle(const httplib::Request& req, httplib::Response& res) {
  if (starts_with(req.path, "/__control/")) {
    auto reply = control_refusal(req);
    if (!reply) reply = control_routes_.dispatch(req);
    send(res, reply.value_or(control_mistake("unknown control request", 404)));
    return;
  }
  // Byte ranges are answered by the routes that serve files; httplib must not cut other answers
  // (a planted error body, a JSON answer) to the range a request asked for.
  const_cast<httplib::Request&>(req).ranges.clear();
  s_.control.record(req);
  Transfer transfer;
  if (apply_rule(req, res, transfer)) return;
  try {
    answer(req, res, transfer);
  } catch (const std::exception& e) {
    s_.console.always("error in " + req.method + " " + req.path + ": " + e.what());
    res = httplib::Response();
    send(res, internal_error());
    add_cors(req, res);
  }
  s_.console.line(req.method + " " + req.path + " " + std::to_string(res.status));
}

void DemoServer::answer(const httplib::Request& req, httplib::Response& res, const Transfer& transfer) {
  if (req.method == "OPTIONS") {
    answer_preflight(req, res);
    return;
  }
  auto reply = routes_.dispatch(req, transfer);
  if (!reply)
    reply = starts_with(req.path, "/wp-json/") ? refused(refusal::no_route)
                                               : Reply{404, "Nicht gefunden", "text/plain; charset=UTF-8", {}, {}};
  if (reply->file)
    send_file(req, res, *reply, transfer, [this](std::chrono::milliseconds d) { return s_.control.pause(d); });
  else send(res, *reply);
  add_cors(req, res);
}

bool DemoServer::apply_rule(const httplib::Request& req, httplib::Response& res, Transfer& transfer) {
  const auto taken = s_.control.take_rule(req.method, req.path);
  if (!taken) return false;
  const Rule& rule = taken->rule;
  const std::string what = req.method + " " + req.path;
  if (rule.hang) {
    s_.console.line(what + " held open by a rule");
    s_.control.hang(taken->generation);
    drop_connection(req);
    return true;
  }
  if (rule.delay.count() > 0) s_.control.pause(rule.delay);
  if (rule.drop) {
    s_.console.line(what + " dropped by a rule");
    drop_connection(req);
    return true;
  }
  if (!rule.replaces_answer()) {
    transfer = rule.transfer;
    return false;
  }
  send(res, Reply{rule.status.value_or(200), rule.body.value_or(""), rule.content_type, rule.headers, {}});
  add_cors(req, res);
  s_.console.line(what + " " + std::to_string(res.status) + " from a rule");
  return true;
}

}  // namespace demo
