/*
 * Maps a request address to an embedded file and answers with its unpacked bytes. answer() takes
 * the key from asset_path(), tries it and its fallbacks through find(), then decompresses the
 * entry and sets the headers. Nothing changes after construction, so requests are independent of
 * each other.
 */
#include "assets/asset_server.h"

#include <array>

#include "assets/brotli.h"
#include "assets/content_type.h"
#include "web/percent.h"

namespace qv {
namespace {

// "scheme://authority" at the start of an address, or nothing when it has none.
std::string_view origin_part(std::string_view address) {
  const auto sep = address.find("://");
  // A "/" before "://" marks a bare path that merely contains those characters; nothing is cut
  // from it.
  if (sep == std::string_view::npos || address.substr(0, sep).find('/') != std::string_view::npos) return {};
  const auto path_start = address.find('/', sep + 3);
  return address.substr(0, path_start == std::string_view::npos ? address.size() : path_start);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string asset_path(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  address.remove_prefix(origin_part(address).size());
  if (!address.empty() && address.back() == '/') address.remove_suffix(1);
  std::string path = utf8_with_replacement(percent_decode_bytes(address));
  if (path.empty()) return "index.html";
  // The first character, whole: a bare path may begin with a multi-byte one.
  std::size_t first = 1;
  while (first < path.size() && (static_cast<unsigned char>(path[first]) & 0xC0) == 0x80) ++first;
  return path.substr(first);
}

// The span is kept, not copied, so the table must outlive the server.
AssetServer::AssetServer(std::span<const EmbeddedAsset> table, std::string origin, std::string policy)
    : table_(table), origin_(std::move(origin)), policy_(std::move(policy)) {}

const EmbeddedAsset* AssetServer::find(std::string_view key_without_slash) const {
  for (const auto& entry : table_)
    if (entry.key.size() == key_without_slash.size() + 1 && entry.key.front() == '/' &&
        entry.key.substr(1) == key_without_slash)
      return &entry;
  return nullptr;
}

HttpResponse AssetServer::answer(std::string_view address) const {
  const std::string path = asset_path(address);

  // A request for "karte" tries "karte", "karte.html", "karte/index.html", then the start page.
  const std::array candidates{path, path + ".html", path + "/index.html", std::string("index.html")};
  const EmbeddedAsset* found = nullptr;
  for (const auto& candidate : candidates)
    if ((found = find(candidate))) break;

  // Stays empty when no candidate is found or decompression fails; both end in the 500.
  std::optional<std::string> body;
  if (found) body = brotli_decompress(found->brotli);
  if (!body) return {500, "text/plain", {}, "asset not found: " + path};

  HttpResponse response;
  response.status = 200;
  response.headers.push_back({"Access-Control-Allow-Origin", origin_});
  if (ends_with(found->key, ".html")) response.headers.push_back({"Content-Security-Policy", policy_});
  // The type follows the requested path, not the key that answered it.
  response.content_type = std::string(content_type_for("/" + path, *body));
  // Moved only now, since content_type_for above still reads the bytes.
  response.body = std::move(*body);
  return response;
}

}  // namespace qv
