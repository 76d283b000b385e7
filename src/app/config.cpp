/*
 * Gathers the build constants into one Config and derives two fields: the user agent from the
 * version, and the content policy from the origins and script hashes, which therefore have to be
 * set first.
 */
#include "app/config.h"

#include <vector>

#include "app/build_config.h"
#include "assets/embedded.h"

namespace qv {

std::string user_agent_for(std::string_view version) {
  return "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/130.0.0.0 Safari/537.36 Edg/130.0.0.0 QuarvelApp/" +
         std::string(version) + " (Windows)";
}

Config build_config() {
  Config c;
  c.product_name = build::kProductName;
  c.version = build::kVersion;
  c.app_id = build::kAppId;
  c.user_agent = user_agent_for(c.version);
  c.origins = {build::kServerOrigin, build::kTileOrigin, build::kWikimediaUploadOrigin, build::kWikimediaCommonsOrigin};
  // Taken from the same table the window's start script is built from, so a script added there
  // enters the policy too.
  std::vector<std::string_view> hashes;
  for (const auto& script : injected_scripts()) hashes.push_back(script.hash_source);
  c.content_policy = content_policy(c.origins, hashes);
  c.update_endpoint = build::kUpdateEndpoint;
  c.update_public_key = build::kUpdatePublicKey;
  c.update_ca_file = build::kUpdateCaFile;
  c.update_target = build::kUpdateTarget;
  c.update_arch = build::kUpdateArch;
  c.installer_kind = build::kInstallerKind;
  return c;
}

}  // namespace qv
