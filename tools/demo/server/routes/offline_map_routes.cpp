// The offline map catalogue and the package files, from the world folder's karten/: the
// catalogue with absolute addresses on the request's own origin, and the files with single byte
// ranges (206), whole (200) or refused (416 with the file size).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "byte_range.hpp"
#include "routes.hpp"

namespace demo {

namespace {

// Host header characters a loopback origin can have; anything else falls back to the socket.
bool plain_host(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

std::string origin_of(const httplib::Request& req) {
  const std::string host = req.get_header_value("Host");
  if (plain_host(host)) return "http://" + host;
  return "http://127.0.0.1:" + std::to_string(req.local_port);
}

std::optional<json> read_catalogue(const std::string& dir) {
  std::ifstream in(dir + "/karten/index.json", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  json catalogue = json::parse(text.str(), nullptr, false);
  if (!catalogue.is_object() || !catalogue["pakete"].is_array()) return std::nullopt;
  return catalogue;
}

Reply package(const Call& c, const std::string& dir) {
  const auto catalogue = read_catalogue(dir);
  if (!catalogue) return refused(refusal::catalogue_missing);
  const std::string& id = c.captures.at(0);
  const bool listed = std::any_of(catalogue->at("pakete").begin(), catalogue->at("pakete").end(),
                                  [&](const json& p) { return p.value("id", "") == id; });
  if (!listed) return refused(refusal::map_package_unknown);
  const std::string path = dir + "/karten/" + id + ".pmtiles";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refused(refusal::package_unreadable);
  const auto size = static_cast<std::uint64_t>(st.st_size);

  Reply reply{200, "", "application/vnd.pmtiles", {}, FileBody{path, 0, static_cast<std::size_t>(size)}};
  char etag[64];
  std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec));
  reply.headers = {{"Accept-Ranges", "bytes"}, {"ETag", etag}, {"Cache-Control", "no-cache"}};
  const std::string header = c.req.get_header_value("Range");
  if (header.empty() || c.transfer.whole_file) return reply;
  const auto range = parse_range(header, size);
  if (!range) {
    Reply r = refused(refusal::range_invalid);
    r.headers = {{"Content-Range", "bytes */" + std::to_string(size)}, {"Accept-Ranges", "bytes"}};
    return r;
  }
  reply.status = 206;
  reply.file->offset = range->first;
  reply.file->length = range->last - range->first + 1;
  reply.headers.emplace("Content-Range", "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) +
                                             "/" + std::to_string(size));
  return reply;
}

}  // namespace

void add_offline_map_routes(Router& router, Services&, const std::string& world_dir) {
  // The catalogue with each package's address made absolute on the origin the request came to.
  router.get("/karten/index\\.json", [world_dir](const Call& c) {
    auto catalogue = read_catalogue(world_dir);
    if (!catalogue) return refused(refusal::catalogue_missing);
    const std::string origin = origin_of(c.req);
    for (json& p : catalogue->at("pakete"))
      if (p.contains("url") && p["url"].is_string() && p["url"].get<std::string>().rfind("/", 0) == 0)
        p["url"] = origin + p["url"].get<std::string>();
    Reply r = json_reply(*catalogue);
    r.headers = {{"Cache-Control", "no-cache"}};
    return r;
  });

  router.get("/karten/([a-z0-9][a-z0-9_-]{0,63})\\.pmtiles",
             [world_dir](const Call& c) { return package(c, world_dir); });

  // Everything else under /karten/ (other names, "..", encoded slashes) is no package.
  router.get("/karten/.*", [](const Call&) { return refused(refusal::map_package_unknown); });
}

}  // namespace demo
