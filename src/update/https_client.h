// GET requests for the updater, over libcurl. No time limits and no proxy; certificates are
// checked against the system's trust store and, when configured, one extra CA file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::update {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

struct HttpsClientOptions {
  std::string user_agent;
  std::string extra_ca_file;  // empty: the system's trust store only
};

enum class AllowedSchemes { https_only, http_and_https };

// The answer's status and whole body, read into memory; nothing on a transport error.
// Redirects are followed (up to 10), never to a scheme outside `schemes`.
std::optional<HttpAnswer> http_get(const HttpsClientOptions& options, const std::string& url, std::string_view accept,
                                   AllowedSchemes schemes);

}  // namespace qv::update
