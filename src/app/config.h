#pragma once
// Everything the shell is configured with. It is fixed when the program is built: there is
// no command line, environment variable or configuration file.
#include <string>

#include "assets/content_policy.h"

namespace qv {

struct Config {
  std::string product_name;       // window title
  std::string version;            // semantic version of this release
  std::string app_id;             // names the web view's data folder; never changes
  std::string user_agent;         // sent with every request of the web view
  PolicyOrigins origins;          // hosts the page may reach
  std::string content_policy;     // header of every HTML answer
  std::string update_endpoint;    // release manifest (https)
  std::string update_public_key;  // Base64 text of the minisign public key file; empty: no updates
  std::string update_ca_file;     // trusted for the update check besides the system's store
  std::string update_target;      // with arch and installer kind: the manifest's platform keys
  std::string update_arch;
  std::string installer_kind;  // marker of the installer kind that delivered this build
};

// The configuration this executable was built with.
Config build_config();

std::string user_agent_for(std::string_view version);

}  // namespace qv
