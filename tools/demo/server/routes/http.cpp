/*
 * Carries a request from its path to bytes on the socket. Router::dispatch picks a route, packs
 * the request into a Call and hands back the handler's Reply, which is a value and touches no
 * connection; send or send_file then copies it into the library's response. A file reply is read
 * piece by piece after send_file has returned, so its callback owns what it needs. The origin,
 * host and content-type checks are pure functions of their text, and drop_connection works on the
 * process's open sockets rather than on the response.
 */
#include "http.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace demo {

std::string to_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Reply json_reply(const json& value, int status) {
  return Reply{status, to_text(value), "application/json; charset=UTF-8", {}, {}};
}

Reply refused(const Refusal& refusal) {
  return json_reply({{"code", refusal.code}, {"message", refusal.message}, {"data", {{"status", refusal.status}}}},
                    refusal.status);
}

void send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  // An empty 204 or 304 gets no content and so no Content-Type; other statuses get one even when
  // the body is empty.
  if (!reply.body.empty() || (reply.status != 204 && reply.status != 304))
    res.set_content(reply.body, reply.content_type);
}

std::string Call::text(const char* field) const {
  const auto it = body.find(field);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Call::bearer() const {
  const std::string value = req.get_header_value("Authorization");
  // "Bearer " is seven characters, so a value of that length or less holds no token. The scheme
  // matches in any case and extra spaces are skipped: "bearer   abc" gives "abc".
  if (value.size() <= 7 || strncasecmp(value.c_str(), "Bearer ", 7) != 0) return {};
  const auto start = value.find_first_not_of(' ', 7);
  return start == std::string::npos ? std::string() : value.substr(start);
}

void Router::get(const std::string& pattern, Handler handler) {
  routes_.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void Router::post(const std::string& pattern, Handler handler) {
  routes_.push_back({"POST", std::regex(pattern), std::move(handler)});
}

std::optional<Reply> Router::dispatch(const httplib::Request& req, const Transfer& transfer) const {
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  for (const Route& route : routes_) {
    std::smatch m;
    // Routes are tried in the order they were added, so a catch-all such as "/karten/.*" must be
    // registered after the specific patterns it overlaps.
    if (route.method != method || !std::regex_match(req.path, m, route.pattern)) continue;
    Call call{req, json::object(), {}, transfer};
    // m[0] is the whole path; starting at 1 makes captures[0] the pattern's first group.
    for (std::size_t i = 1; i < m.size(); ++i) call.captures.push_back(m[i].str());
    // Like WordPress, the body is read as JSON when it is declared as JSON.
    if (req.get_header_value("Content-Type").find("json") != std::string::npos && !req.body.empty()) {
      json parsed = json::parse(req.body, nullptr, false);
      if (parsed.is_discarded()) return refused(refusal::invalid_json);
      // Arrays and plain values leave the body an empty object, which keeps Call::text valid; a
      // handler that accepts them reads req.body itself.
      if (parsed.is_object()) call.body = std::move(parsed);
    }
    return route.handler(call);
  }
  return std::nullopt;
}

bool allowed_origin(std::string_view origin) {
  if (origin == "quarvel://localhost") return true;
  constexpr std::string_view host = "http://quarvel.localhost";
  if (origin.substr(0, host.size()) != host) return false;
  const std::string_view rest = origin.substr(host.size());
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest.size() > 6 || rest[0] != ':') return false;
  for (char c : rest.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

void add_cors(const httplib::Request& req, httplib::Response& res) {
  const std::string origin = req.get_header_value("Origin");
  if (!allowed_origin(origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Expose-Headers", "ETag");
  res.set_header("Vary", "Origin");
}

void answer_preflight(const httplib::Request& req, httplib::Response& res) {
  res.status = 204;
  add_cors(req, res);
  // A foreign origin still gets the 204, but without the allow headers the browser does not send
  // the actual request.
  if (!allowed_origin(req.get_header_value("Origin"))) return;
  res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, If-None-Match, X-TKW-Problem");
}

bool loopback_host(std::string_view host, int port) {
  std::string name(host);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string with_port = ":" + std::to_string(port);
  // With port 8080, "LOCALHOST:8080" shrinks to "localhost" and passes, while "localhost:9090"
  // keeps its port and matches none of the names.
  if (name.size() > with_port.size() && name.ends_with(with_port)) name.resize(name.size() - with_port.size());
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool json_content_type(std::string_view content_type) {
  constexpr std::string_view json_type = "application/json";
  const std::string_view media = content_type.substr(0, content_type.find(';'));
  const auto first = media.find_first_not_of(" \t"), last = media.find_last_not_of(" \t");
  // The length must match exactly because the comparison below reads only 16 characters:
  // "application/jsonp" would otherwise pass as a prefix.
  if (first == std::string_view::npos || last - first + 1 != json_type.size()) return false;
  return strncasecmp(media.data() + first, json_type.data(), json_type.size()) == 0;
}

namespace {

// An open file descriptor, closed with its last owner.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  // A copy would close the same descriptor number twice, so sharing goes through shared_ptr.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

void send_file(const httplib::Request& req, httplib::Response& res, const Reply& reply, const Transfer& transfer,
               std::function<bool(std::chrono::milliseconds)> wait) {
  const FileBody& file = *reply.file;
  // The content provider runs after this function has returned and is kept in a copyable
  // std::function, so shared ownership keeps the file open until the last copy is gone.
  auto fd = std::make_shared<Fd>(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd->fd < 0) {
    send(res, refused(refusal::package_unreadable));
    return;
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (allowed_origin(req.get_header_value("Origin")))
    res.set_header("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, ETag");
  const std::size_t announced = file.length;
  // An empty stretch needs no provider; cut_after and short_by have no effect on it.
  if (announced == 0) {
    res.set_content("", reply.content_type);
    return;
  }
  // The body offset where sending ends; cut_after wins over short_by. For 1000 announced bytes,
  // short_by 100 gives 900, and cut_after 5000 is capped at 1000. The client is still told the
  // full length.
  const std::size_t stop_at = transfer.cut_after ? std::min(*transfer.cut_after, announced)
                                                 : announced - std::min(transfer.short_by, announced);
  const bool cut = transfer.cut_after.has_value() || transfer.short_by > 0;
  // Throttled bodies go in pieces of a twentieth of a second.
  const std::size_t piece = transfer.bytes_per_s ? std::max<std::size_t>(1024, transfer.bytes_per_s / 20) : 64 * 1024;
  const auto remote_port = req.remote_port;
  const auto local_port = req.local_port;
  res.set_content_provider(
      announced, reply.content_type,
      [fd, file, transfer, stop_at, cut, piece, wait, remote_port, local_port](std::size_t offset, std::size_t length,
                                                                               httplib::DataSink& sink) {
        if (cut && offset >= stop_at) {
          if (transfer.cut_after) drop_connection(remote_port, local_port);
          return false;  // the connection closes with the body short
        }
        std::size_t n = std::min(length, piece);
        // Trimming the last piece makes the cut exact: with stop_at 100000 and 64 KiB pieces,
        // 65536 and then 34464 bytes go out, and the next call ends the body.
        if (cut) n = std::min(n, stop_at - offset);
        std::string buf(n, '\0');
        // The offset counts from the start of the body, so the stretch's own offset is added. A
        // short read is fine, as the next call continues from there; zero means the file ended
        // early.
        const ssize_t got = ::pread(fd->fd, buf.data(), n, static_cast<off_t>(file.offset + offset));
        if (got <= 0) return false;
        if (!sink.write(buf.data(), static_cast<std::size_t>(got))) return false;
        if (transfer.bytes_per_s) {
          // The pause follows the bytes actually read. At 100000 bytes per second a piece is 5000
          // bytes and waits 50 ms; at 1000 the 1024-byte minimum applies and waits 1024 ms.
          const auto ms = std::chrono::milliseconds(static_cast<long long>(got) * 1000 / transfer.bytes_per_s);
          if (!wait(ms)) return false;
        }
        return true;
      });
}

namespace {

int port_of(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  // No real port equals -1, so sockets of other families never match.
  return -1;
}

}  // namespace

void use_error_shape(httplib::Server& server) {
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        // Only the library's own refusals: a planted answer without body stays as it was planted.
        if (!res.body.empty() || (res.status != 413 && res.status != 414))
          return httplib::Server::HandlerResponse::Unhandled;
        const Refusal& kind = res.status == 413 ? refusal::request_too_large : refusal::request_too_long;
        send(res, refused(kind));
        // Lets a page on an allowed origin read the refusal.
        add_cors(req, res);
        return httplib::Server::HandlerResponse::Handled;
      }));
}

int bind_loopback(httplib::Server& server, int port) {
  // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, with which a second server
  // on the same port would silently share the connections instead of failing to start.
  server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (port == 0) return server.bind_to_any_port("127.0.0.1");
  return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

void drop_connection(const httplib::Request& req) {
  drop_connection(req.remote_port, req.local_port);
}

void drop_connection(int remote_port, int local_port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    // Skips the standard streams, and also "." and "..", which atoi turns into 0.
    if (fd <= 2) continue;
    sockaddr_storage peer{}, local{};
    socklen_t peer_len = sizeof peer, local_len = sizeof local;
    // Fails for files, pipes and the listening socket, leaving connected sockets to compare.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    // The direction matters: if the client lives in this same process, its end has the two ports
    // swapped and is not taken.
    if (port_of(peer) == remote_port && port_of(local) == local_port) {
      // Shut down, not closed: the library still owns the descriptor, and closing it here would
      // free the number for reuse before the library closes it again.
      shutdown(fd, SHUT_RDWR);
      break;
    }
  }
  closedir(dir);
}

}  // namespace demo
