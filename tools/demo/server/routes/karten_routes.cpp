// The offline map catalogue and the package files, from the world folder's karten/: the
// catalogue with absolute addresses on the request's own origin, and the files with single byte
// ranges (206), whole (200) or refused (416 with the file size).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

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

// A number of at most 15 digits (beyond any file here).
std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty() || s.size() > 15) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (err != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

struct Range {
  std::uint64_t first = 0, last = 0;
};

// One range "bytes=a-b", "bytes=a-" or "bytes=-n" of a file of `size` bytes, cut at its end.
// Nothing for anything else: several ranges, other units, malformed numbers, ranges beyond the end.
std::optional<Range> parse_range(std::string_view header, std::uint64_t size) {
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) return std::nullopt;
  std::string_view spec = header.substr(unit.size());
  while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
  while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return std::nullopt;
  const std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  if (a.empty()) {  // the last n bytes
    const auto n = number(b);
    if (!n || *n == 0 || size == 0) return std::nullopt;
    return Range{size - std::min(*n, size), size - 1};
  }
  const auto first = number(a);
  if (!first || *first >= size) return std::nullopt;
  if (b.empty()) return Range{*first, size - 1};
  const auto last = number(b);
  if (!last || *last < *first) return std::nullopt;
  return Range{*first, std::min(*last, size - 1)};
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

void add_karten_routes(Router& router, Services&, const std::string& world_dir) {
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

  router.get("/karten/([a-z0-9][a-z0-9_-]{0,63})\\.pmtiles", [world_dir](const Call& c) { return package(c, world_dir); });

  // Everything else under /karten/ (other names, "..", encoded slashes) is no package.
  router.get("/karten/.*", [](const Call&) { return refused(refusal::map_package_unknown); });
}

}  // namespace demo
