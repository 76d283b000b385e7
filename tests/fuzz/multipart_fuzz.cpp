// The demo server's multipart/form-data reader (problem reports). Input: a Content-Type header
// line, then the body. Properties: the boundary read is 1 to 70 characters; every part read lies
// in the body; parts written back with the same boundary read to the same parts.
#include <string>

#include "fuzz_check.h"
#include "reports.hpp"

namespace {

bool same(const demo::FormPart& a, const demo::FormPart& b) {
  return a.name == b.name && a.filename == b.filename && a.content_type == b.content_type && a.value == b.value;
}

bool quotable(std::string_view s) {
  return s.find_first_of("\"\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [content_type, body] = qv::fuzz::split(qv::fuzz::text(data, size), '\n');
  const auto boundary = demo::multipart_boundary(content_type);
  if (!boundary) return 0;
  FUZZ_CHECK(!boundary->empty() && boundary->size() <= 70);
  const auto parts = demo::parse_multipart(body, *boundary);
  if (!parts) return 0;

  std::string written;
  bool writable = true;
  for (const auto& part : *parts) {
    FUZZ_CHECK(!part.name.empty());
    FUZZ_CHECK(body.find(part.value) != std::string_view::npos);
    writable =
        writable && quotable(part.name) && (!part.filename || quotable(*part.filename)) && quotable(part.content_type);
    written += "--" + *boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (part.filename) written += "; filename=\"" + *part.filename + "\"";
    written += "\r\n";
    if (!part.content_type.empty()) written += "Content-Type: " + part.content_type + "\r\n";
    written += "\r\n" + part.value + "\r\n";
  }
  written += "--" + *boundary + "--\r\n";
  if (!writable) return 0;
  const auto again = demo::parse_multipart(written, *boundary);
  FUZZ_CHECK(again && again->size() == parts->size());
  for (std::size_t i = 0; i < parts->size(); ++i) FUZZ_CHECK(same((*again)[i], (*parts)[i]));
  return 0;
}
