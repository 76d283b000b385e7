// The endpoints of the demo server, one file per area. Each add_* function registers its routes;
// adding an endpoint is one more router.get/post in the file of its area.
#pragma once

#include "clock.hpp"
#include "community.hpp"
#include "console.hpp"
#include "control.hpp"
#include "hazards.hpp"
#include "http.hpp"
#include "pakete.hpp"
#include "popups.hpp"
#include "reports.hpp"
#include "store.hpp"

namespace demo {

// What route handlers may use.
struct Services {
  Store& store;
  DemoClock& clock;
  Control& control;
  Console& console;
  const Packages& packages;
  Community& community;
  Popups& popups;
  ProblemReports& reports;
  HazardReports& hazards;
};

// The namespace of the app's own REST routes.
inline const std::string kV1 = "/wp-json/quarvel/v1/";
// The namespaces of the pin tiles and of geocoding, routes and hazard reports.
inline const std::string kPoiV1 = "/wp-json/qvp-poi/v1/";
inline const std::string kCommunityV1 = "/wp-json/tarnholm-community/v1/";
// The namespace of the problem reports.
inline const std::string kKnowledgeV1 = "/wp-json/tarnholm-knowledge-webapp/v1/";

class MapService;

// Sign-in, registration, codes, password reset, renewal, sign-out, and "me" (auth_routes.cpp).
void add_auth_routes(Router& router, Services& services);
// The offline map catalogue and package files under /karten/, from world_dir/karten (offline_map_routes.cpp).
void add_offline_map_routes(Router& router, Services& services, const std::string& world_dir);
// The test control API under /__control/ (control_routes.cpp).
void add_control_routes(Router& router, Services& services);
// The fault-finder packages with entity tags (pakete_routes.cpp).
void add_package_routes(Router& router, Services& services);
// The member's data, account deletion, the app configuration and the legal pages (konto_routes.cpp).
void add_account_routes(Router& router, Services& services);
// Beta test and participation terms (beta_routes.cpp); their control routes go to `control`.
void add_beta_routes(Router& router, Router& control, Services& services);
// Pop-ups for testers and their answers, and problem reports (tester_routes.cpp); their control
// routes go to `control`.
void add_tester_routes(Router& router, Router& control, Services& services);

// The current time on the wall, moved like the server's clock, and a time of the server's clock
// on the wall; "2026-05-04T12:00:00Z".
WallTime wall_now(const DemoClock& clock);
WallTime on_wall(const DemoClock& clock, Time t);
std::string iso_time(WallTime t);
// {"id", "art", "aktion", "zeit", "satz" (feedback only)}: a pop-up answer as its member gave it.
json popup_answer_json(const PopupAnswer& a);
// The server's own origin as the app reaches it: "http://127.0.0.1:<port>".
std::string own_origin(const httplib::Request& req);
// Pin tiles, geocoding, routes and hazard reports (map_service_routes.cpp).
void add_map_service_routes(Router& router, Services& services, MapService& map);
// The control API's view of the map: hazard reports and raster tile counts (map_service_routes.cpp).
void add_map_service_control_routes(Router& router, Services& services, MapService& map);

}  // namespace demo
