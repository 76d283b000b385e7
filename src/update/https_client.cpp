#include "update/https_client.h"

#include <curl/curl.h>

#include "memory/owned.h"

namespace qv::update {
namespace {

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

}  // namespace

std::optional<HttpAnswer> http_get(const HttpsClientOptions& options, const std::string& url, std::string_view accept,
                                   AllowedSchemes schemes) {
  const Owned<CURL, curl_easy_cleanup> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  const std::string accept_header = "Accept: " + std::string(accept);
  const Owned<curl_slist, curl_slist_free_all> headers(curl_slist_append(nullptr, accept_header.c_str()));
  if (!headers) return std::nullopt;
  const char* protocols = schemes == AllowedSchemes::https_only ? "https" : "http,https";

  HttpAnswer answer;
  CURL* c = curl.get();
  bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str()) == CURLE_OK &&
            // An empty proxy also turns off the proxy environment variables.
            curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK &&
            // Runs on a worker thread: no signals for name resolution.
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body) == CURLE_OK;
  // Added to the default trust store (the CA path stays in use).
  if (ok && !options.extra_ca_file.empty())
    ok = curl_easy_setopt(c, CURLOPT_CAINFO, options.extra_ca_file.c_str()) == CURLE_OK;
  if (!ok || curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status) != CURLE_OK) return std::nullopt;
  return answer;
}

}  // namespace qv::update
