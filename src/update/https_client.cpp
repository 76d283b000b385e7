#include "update/https_client.h"

#include <curl/curl.h>

#include "memory/owned.h"

namespace qv::update {
namespace {

struct Body {
  std::string& bytes;
  std::size_t limit;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* sink) {
  auto& body = *static_cast<Body*>(sink);
  const std::size_t n = size * count;
  // A short count makes curl end the transfer, before the body outgrows its limit.
  if (n > body.limit - body.bytes.size()) return 0;
  body.bytes.append(data, n);
  return n;
}

}  // namespace

std::optional<HttpAnswer> https_get(const HttpsClientOptions& options, const std::string& url, std::string_view accept,
                                    const TransferLimits& limits) {
  const Owned<CURL, curl_easy_cleanup> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  const std::string accept_header = "Accept: " + std::string(accept);
  const Owned<curl_slist, curl_slist_free_all> headers(curl_slist_append(nullptr, accept_header.c_str()));
  if (!headers) return std::nullopt;

  HttpAnswer answer;
  Body body{answer.body, limits.max_body_bytes};
  CURL* c = curl.get();
  bool ok =
      curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str()) == CURLE_OK &&
      // A declared length above the limit ends the request before the body comes.
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes)) == CURLE_OK &&
      // Less than one byte a second over the stall time counts as a stall.
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count())) == CURLE_OK &&
      // An empty proxy also turns off the proxy environment variables.
      curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK &&
      // Runs on a worker thread: no signals for name resolution.
      curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &body) == CURLE_OK;
  // Added to the default trust store (the CA path stays in use).
  if (ok && !options.extra_ca_file.empty())
    ok = curl_easy_setopt(c, CURLOPT_CAINFO, options.extra_ca_file.c_str()) == CURLE_OK;
  if (!ok || curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status) != CURLE_OK) return std::nullopt;
  return answer;
}

}  // namespace qv::update
