// quarvel-demo-server: a stand-in for the community server on 127.0.0.1, for the demo build and
// the tests. State lives in memory, seeded from the data folder; see tools/demo/README.md.
//
//   quarvel-demo-server [--port N] [--data DIR] [--world DIR] [--tile-port N] [--quiet]
//   quarvel-demo-server --hash-password < file-with-password   (prints a hash for konten.json)
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "map_service.hpp"
#include "routes.hpp"
#include "secrets.hpp"
#include "seed.hpp"
#include "server.hpp"
#include "tile_server.hpp"

namespace {

// One option a line, as it is printed.
// clang-format off
constexpr const char* kUsage =
    "usage: quarvel-demo-server [--port N] [--data DIR] [--world DIR] [--tile-port N] [--quiet]\n"
    "       quarvel-demo-server --hash-password   (reads one password from stdin)\n"
    "  --port N    listen on 127.0.0.1:N (default 8787; 0 picks a free port)\n"
    "  --data DIR  seed data folder (default " QV_DEMO_DATA_DIR ")\n"
    "  --world DIR generated demo world: roads, places, map packages (default " QV_DEMO_WORLD_DIR ")\n"
    "  --tile-port N  raster tiles on 127.0.0.1:N (default 8789, or a free port with --port 0;\n"
    "              0 picks a free port)\n"
    "  --quiet     print only the listening line and errors\n";
// clang-format on

struct Options {
  int port = 8787;
  std::string data = QV_DEMO_DATA_DIR;
  std::string world = QV_DEMO_WORLD_DIR;
  std::optional<int> tile_port;  // default: 8789, or a free one when the port is free too
  bool quiet = false;
  bool hash_password = false;
};

int parse_port(const char* text) {
  // strtol leaves `end` at the first character it could not use, so "80x" stops at the x and is
  // refused. A number too large for a long comes back as LONG_MAX, which the upper bound catches.
  // 0 passes, since it asks for a free port.
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) throw std::invalid_argument("bad port");
  return static_cast<int>(port);
}

// An option that takes a value matches only when another argument follows. A trailing "--port"
// therefore falls through to the last branch and throws like an unknown option; main answers
// either with the usage text. When an option is repeated, the last one wins.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--port" && has_value) {
      o.port = parse_port(argv[++i]);
    } else if (a == "--tile-port" && has_value) {
      o.tile_port = parse_port(argv[++i]);
    } else if (a == "--world" && has_value) {
      o.world = argv[++i];
    } else if (a == "--data" && has_value) {
      o.data = argv[++i];
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--hash-password") {
      o.hash_password = true;
    } else {
      throw std::invalid_argument(a);
    }
  }
  // Settled after the loop because it depends on --port, which may come after other options.
  // "--port 0" alone gives 0, "--port 9000" alone gives 8789. From here on tile_port holds a
  // value, and main dereferences it without a check.
  if (!o.tile_port) o.tile_port = o.port == 0 ? 0 : 8789;
  return o;
}

// The demo world; what is missing is named on stderr, and the map answers 503 without it.
demo::World load_world(const std::string& dir) {
  std::vector<std::string> problems;
  demo::World world = demo::load_world(dir, problems);
  // Without the folder, this single line replaces the list of problems.
  if (!std::filesystem::is_directory(dir))
    std::cerr << "quarvel-demo-server: no demo world in " << dir << "; the map endpoints answer 503\n";
  else
    for (const auto& p : problems) std::cerr << "quarvel-demo-server: " << p << '\n';
  return world;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception&) {
    std::cerr << kUsage;
    return 2;
  }
  demo::init_secrets();

  // This mode ends before any seed data is read or a port is bound. getline takes the first line
  // without its newline, so the line break at the end of a password file does not become part of
  // the hash.
  if (options.hash_password) {
    std::string password;
    std::getline(std::cin, password);
    std::cout << demo::hash_password(password) << '\n';
    return 0;
  }

  // Writing to a connection the client has closed raises SIGPIPE, which would end the process by
  // default. Ignored, it turns into a failed write.
  std::signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM are taken by one thread that stops the server; block them everywhere else.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Threads inherit the mask of the thread that creates them, so this has to run before the first
  // one starts. A thread with these signals unblocked could receive one and end the process before
  // sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  demo::Console console(options.quiet);
  std::vector<demo::Account> accounts;
  // Optional so that they can be filled inside the try block and used after it. A failed load
  // returns 1, so the dereferences below are reached only when all of them hold a value.
  std::optional<demo::Packages> packages;
  std::optional<demo::BetaSeed> beta;
  std::optional<demo::PopupSeed> popup_seed;
  try {
    accounts = demo::load_accounts(options.data);
    packages = demo::Packages::load(options.data);
    beta = demo::BetaSeed::load(options.data);
    popup_seed = demo::PopupSeed::load(options.data);
  } catch (const std::exception& e) {
    std::cerr << "quarvel-demo-server: " << e.what() << '\n';
    return 1;
  }
  // The callback keeps a reference to console, which is declared earlier and so outlives the
  // store. Whole minutes are printed: the default 900 seconds give 15.
  demo::Store store(
      std::move(accounts), [&console](const std::string& email, const std::string& code, demo::Seconds valid) {
        console.line("code for " + email + ": " + code + " (valid " + std::to_string(valid.count() / 60) + " min)");
      });
  demo::DemoClock clock;
  demo::Control control;
  demo::Community community(std::move(*beta));
  demo::Popups popups(std::move(*popup_seed));
  demo::ProblemReports reports;
  demo::HazardReports hazards;
  // Route handlers hold references to this object. It and what it bundles are declared before the
  // server, and are therefore destroyed after it.
  demo::Services services{store, clock, control, console, *packages, community, popups, reports, hazards};

  // Unlike the seed data, a missing or damaged world does not stop the start.
  demo::MapService map(load_world(options.world));

  demo::Router routes, control_routes;
  demo::add_auth_routes(routes, services);
  demo::add_map_service_routes(routes, services, map);
  demo::add_offline_map_routes(routes, services, options.world);
  demo::add_control_routes(control_routes, services);
  demo::add_package_routes(routes, services);
  demo::add_account_routes(routes, services);
  demo::add_beta_routes(routes, control_routes, services);
  demo::add_tester_routes(routes, control_routes, services);
  demo::add_map_service_control_routes(control_routes, services, map);
  demo::DemoServer server(services, std::move(routes), std::move(control_routes));
  demo::TileServer tiles(map);

  // The result is the port to announce, which differs from the option when that was 0; a negative
  // one means failure. Both ports are bound before anything is announced.
  const int port = server.bind(options.port);
  if (port < 0) {
    std::cerr << "quarvel-demo-server: cannot listen on 127.0.0.1:" << options.port << '\n';
    return 1;
  }
  const int tile_port = tiles.bind(*options.tile_port);
  if (tile_port < 0) {
    std::cerr << "quarvel-demo-server: cannot serve tiles on 127.0.0.1:" << *options.tile_port << '\n';
    return 1;
  }
  tiles.start();
  // sigwait picks up the blocked signal in ordinary thread code, so stop() is not bound by the
  // narrow limits on what a signal handler may call. The set is copied into the thread. Once
  // stop() ends server.run(), main goes on to stop the tiles.
  std::thread([&server, stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  }).detach();

  console.always("listening on http://127.0.0.1:" + std::to_string(port));
  console.always("tiles on http://127.0.0.1:" + std::to_string(tile_port));
  server.run();
  tiles.stop();
  return 0;
}
