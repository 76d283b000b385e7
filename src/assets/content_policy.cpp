/*
 * Builds the policy as one string, with script-src put together first because it depends on the
 * hashes.
 */
#include "assets/content_policy.h"

namespace qv {

std::string content_policy(const PolicyOrigins& o, std::span<const std::string_view> script_hash_sources) {
  std::string script_src = "script-src 'self' 'unsafe-inline' blob:";
  // Without a hash the browser would honour 'unsafe-inline', so it is left out and inline scripts
  // stay blocked.
  if (script_hash_sources.empty()) script_src = "script-src 'self' blob:";
  for (const auto hash : script_hash_sources) (script_src += ' ') += hash;

  // The origins go in as they are, so none may contain a ";", which would end the directive.
  return "default-src 'self'; "
         "img-src 'self' data: blob: " +
         o.tile_service + ' ' + o.community_server + ' ' + o.wikimedia_upload + ' ' + o.wikimedia_commons +
         "; "
         "style-src 'self' 'unsafe-inline'; " +
         script_src +
         "; "
         "worker-src blob:; "
         "connect-src 'self' " +
         o.community_server + ' ' + o.tile_service +
         " blob: data:; "
         "font-src 'self' data:; "
         "frame-src 'none'; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "form-action 'none'";
}

}  // namespace qv
