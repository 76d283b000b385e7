// The endpoints of the demo server, one file per area. Each add_* function registers its routes;
// adding an endpoint is one more router.get/post in the file of its area.
#pragma once

#include "clock.hpp"
#include "console.hpp"
#include "control.hpp"
#include "http.hpp"
#include "store.hpp"

namespace demo {

// What route handlers may use.
struct Services {
  Store& store;
  DemoClock& clock;
  Control& control;
  Console& console;
};

// The namespace of the app's own REST routes.
inline const std::string kV1 = "/wp-json/quarvel/v1/";

// Sign-in, registration, codes, password reset, renewal, sign-out, and "me" (auth_routes.cpp).
void add_auth_routes(Router& router, Services& services);
// The offline map catalogue and package files under /karten/, from world_dir/karten (karten_routes.cpp).
void add_karten_routes(Router& router, Services& services, const std::string& world_dir);
// The test control API under /__control/ (control_routes.cpp).
void add_control_routes(Router& router, Services& services);

}  // namespace demo
