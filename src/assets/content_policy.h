#pragma once
#include <span>
#include <string>
#include <string_view>

namespace qv {

// The outside hosts the page may reach (https origins in production).
struct PolicyOrigins {
  std::string community_server;
  std::string tile_service;
  std::string wikimedia_upload;
  std::string wikimedia_commons;
};

// The Content-Security-Policy of every HTML answer. The hash sources of the scripts the
// shell places into pages go to the end of script-src; with hashes present the browser
// ignores 'unsafe-inline' there, so inline scripts and handler attributes never run.
std::string content_policy(const PolicyOrigins& origins, std::span<const std::string_view> script_hash_sources);

}  // namespace qv
