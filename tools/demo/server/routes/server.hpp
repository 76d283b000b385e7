// The demo server's HTTP side: one loopback port, the control API under /__control/, and for
// every other request the log, the planted rules, the cross-origin rules and the routes.
#pragma once

#include <httplib.h>

#include "routes.hpp"

namespace demo {

class DemoServer {
 public:
  // `routes` answers the app's requests, `control_routes` the control API.
  DemoServer(Services& services, Router routes, Router control_routes);

  // Binds 127.0.0.1:port (0: a free port). Returns the port, or -1 when it cannot be had.
  int bind(int port);
  // Serves until stop().
  void run();
  // Safe from any thread: releases held requests and ends run().
  void stop();

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void answer(const httplib::Request& req, httplib::Response& res, const Transfer& transfer);
  // Applies a planted rule; true when it took the request over completely. Otherwise `transfer`
  // holds how the rule wants a file answer sent.
  bool apply_rule(const httplib::Request& req, httplib::Response& res, Transfer& transfer);

  Services& s_;
  const Router routes_;
  const Router control_routes_;
  httplib::Server http_;
};

}  // namespace demo
