// Fault-finder packages: GET pakete/ketten_index and pakete/ketten/{slug}, no token needed. Every
// answer carries its entity tag; a request whose If-None-Match names it is answered 304 without a body.
#include "routes.hpp"

namespace demo {

namespace {

Reply package_reply(const Call& c, const Package& p) {
  Reply r;
  if (none_match(c.req.get_header_value("If-None-Match"), p.etag)) {
    r.status = 304;
  } else {
    r.body = p.body;
  }
  r.headers.emplace("ETag", p.etag);
  // The app keeps its own copy with the tag; the browser's cache must not answer in its place.
  r.headers.emplace("Cache-Control", "no-cache");
  return r;
}

}  // namespace

void add_package_routes(Router& router, Services& s) {
  router.get(kV1 + "pakete/ketten_index", [&s](const Call& c) { return package_reply(c, s.packages.index()); });

  // The slug is one path component, percent-encoded; the path arrives decoded, so a slug with a
  // slash spans the rest of the path.
  router.get(kV1 + "pakete/ketten/(.+)", [&s](const Call& c) {
    const Package* p = s.packages.model(c.captures.at(0));
    return p ? package_reply(c, *p) : refused(refusal::package_unknown);
  });
}

}  // namespace demo
