// GET requests for the updater, over libcurl: https only, also after redirects, with limits on
// size and time, and no proxy; certificates are checked against the system's trust store and,
// when configured, one extra CA file.
#pragma once

#include <chrono>
#include <cstddef>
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

// What one request may take, so that a hostile or broken server cannot hold the updater or
// fill the memory.
struct TransferLimits {
  std::size_t max_body_bytes = 0;
  std::chrono::seconds stall{0};       // no byte for this long ends the request
  std::chrono::milliseconds total{0};  // the whole request, connecting included
};

// The answer's status and whole body, read into memory; nothing on a transport error, on a
// scheme other than https (redirects are followed, up to 10) or when a limit is reached.
std::optional<HttpAnswer> https_get(const HttpsClientOptions& options, const std::string& url, std::string_view accept,
                                    const TransferLimits& limits);

}  // namespace qv::update
