// quarvel-assets PORT: serves the embedded front end over plain HTTP on loopback, through the
// same asset handler as the window, at http://quarvel.localhost:PORT/ (browsers resolve
// *.localhost to loopback). PORT 0 picks a free port. Prints "listening on <origin>/" when ready.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/config.h"
#include "assets/asset_server.h"
#include "assets/embedded.h"
#include "web/internal_origin.h"

namespace {

// The limit is tested before each read, not after it, so a head may end up longer by almost one
// buffer of 4096 bytes.
constexpr size_t kMaxRequestHead = 64 * 1024;

std::string status_line(int status) {
  switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 400: return "HTTP/1.1 400 Bad Request\r\n";
    case 405: return "HTTP/1.1 405 Method Not Allowed\r\n";
    default: return "HTTP/1.1 " + std::to_string(status) + " Internal Server Error\r\n";
  }
}

// send may take only part of the data, so the loop drops what went out and offers the rest.
// MSG_NOSIGNAL makes a connection closed by the peer an error return; without it SIGPIPE would end
// the whole server.
void send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// Handles one request per connection on its own thread, and owns fd: it must be closed here, since
// the accept loop forgets it.
void serve(int fd, const qv::AssetServer& assets) {
  std::string head;
  char buffer[4096];
  // The whole head is searched after every read because the blank line can be split across two
  // reads.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  const auto line_end = head.find("\r\n");
  const std::string line = head.substr(0, line_end);
  // For "GET /a HTTP/1.1" the first space is at 3 and the last at 6, so the target is the 2
  // characters from 4, "/a". With a single space both positions are equal, and the prepared 400
  // stands.
  const auto sp1 = line.find(' '), sp2 = line.rfind(' ');

  qv::HttpResponse response{400, "text/plain", {}, "bad request"};
  bool with_body = true;
  if (line_end != std::string::npos && sp1 != std::string::npos && sp2 > sp1) {
    const std::string method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (method == "GET" || method == "HEAD") {
      response = assets.answer(target);
      with_body = method == "GET";
    } else {
      response = {405, "text/plain", {}, "method not allowed"};
    }
  }

  std::string out = status_line(response.status);
  out += "Content-Type: " + response.content_type + "\r\n";
  // HEAD also reports the length of the full body, although only GET sends it.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const auto& h : response.headers) out += h.name + ": " + h.value + "\r\n";
  out += "Connection: close\r\n\r\n";
  send_all(fd, out);
  if (with_body) send_all(fd, response.body);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quarvel-assets PORT\n";
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // The range test has to come before bind: the cast to 16 bits above wraps, so 65536 would turn
  // into 0 and bind a free port.
  if (port < 0 || port > 65535 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0) {
    std::cerr << "quarvel-assets: cannot listen on 127.0.0.1:" << argv[1] << '\n';
    return 1;
  }
  // Reads the address back, since with PORT 0 the real port is known only after bind; the origin
  // below is built from it.
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  const std::string origin = "http://" + std::string(qv::kAssetHost) + ':' + std::to_string(ntohs(address.sin_port));
  const qv::AssetServer assets(qv::embedded_assets(), origin, qv::build_config().content_policy);
  // Printed once the socket listens, so whoever waits for this line can connect at once; endl
  // flushes it even into a pipe.
  std::cout << "listening on " << origin << '/' << std::endl;

  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    // The detached threads hold a reference to assets, which stays valid because this loop never
    // leaves main.
    std::thread(serve, fd, std::cref(assets)).detach();
  }
}
