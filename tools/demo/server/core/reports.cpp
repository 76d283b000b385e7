/*
 * Reads multipart/form-data uploads strictly and keeps problem reports in memory. The boundary
 * that multipart_boundary takes out of the Content-Type header is what parse_multipart needs to
 * cut the body into parts, and such parts make up the content of a stored report. Input that
 * breaks the expected form yields nothing rather than a partial result. ProblemReports guards its
 * list and its id counter with one mutex and hands out copies, so callers never hold references
 * into the list.
 */
#include "reports.hpp"

#include <strings.h>
#include <algorithm>
#include <cctype>

namespace demo {

namespace {

constexpr std::string_view kCrlf = "\r\n";

// Strips only spaces and tabs; line ends separate the headers and are cut off before this is
// called.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Ignores letter case. The sizes are compared first because a view need not end in a zero byte and
// strncasecmp gets one length for both.
bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The value of parameter `key` in "type; a=1; b=\"x\"" (the parameters after the first ';'),
// without quotes; nothing when absent or when the parameters cannot be read.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  constexpr auto npos = std::string_view::npos;
  std::size_t i = header.find(';');
  while (i != npos) {
    const auto eq = header.find('=', i + 1);
    if (eq == npos) return std::nullopt;
    const std::string_view name = trim(header.substr(i + 1, eq - i - 1));
    std::size_t j = eq + 1;
    while (j < header.size() && header[j] == ' ') ++j;
    std::string_view value;
    // A quoted value runs to the next quote and the search for ';' resumes behind it: in
    // name="a;b"; filename="c" the first value is a;b, not split.
    if (j < header.size() && header[j] == '"') {
      const auto close = header.find('"', j + 1);
      if (close == npos) return std::nullopt;
      value = header.substr(j + 1, close - j - 1);
      j = close + 1;
    } else {
      const auto stop = std::min(header.find(';', j), header.size());
      value = trim(header.substr(j, stop - j));
      j = stop;
    }
    if (same_word(name, key)) return std::string(value);
    i = header.find(';', j);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
  const std::string_view media = trim(content_type.substr(0, content_type.find(';')));
  if (!same_word(media, "multipart/form-data")) return std::nullopt;
  auto boundary = parameter(content_type, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  return boundary;
}

std::optional<std::vector<FormPart>> parse_multipart(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  const std::string next_delimiter = std::string(kCrlf) + delimiter;
  // The body has to open with the delimiter itself; later delimiters are searched for together
  // with the line end before them.
  if (!body.starts_with(delimiter)) return std::nullopt;
  std::size_t at = delimiter.size();
  std::vector<FormPart> parts;
  for (;;) {
    if (body.substr(at, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(at, 2) != kCrlf) return std::nullopt;
    at += 2;
    const auto headers_end = body.find("\r\n\r\n", at);
    if (headers_end == std::string_view::npos) return std::nullopt;
    FormPart part;
    bool named = false;
    std::string_view headers = body.substr(at, headers_end - at);
    while (!headers.empty()) {
      const auto line_end = std::min(headers.find(kCrlf), headers.size());
      const std::string_view line = headers.substr(0, line_end);
      // The last line has no line end of its own: for "A: 1" line_end is 4, and 4 + 2 is cut to
      // the 4 characters left, since remove_prefix must not pass the end.
      headers.remove_prefix(std::min(line_end + 2, headers.size()));
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string_view name = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
      if (same_word(name, "Content-Disposition")) {
        if (!same_word(trim(value.substr(0, value.find(';'))), "form-data")) return std::nullopt;
        const auto field = parameter(value, "name");
        if (!field || field->empty()) return std::nullopt;
        part.name = *field;
        part.filename = parameter(value, "filename");
        named = true;
      } else if (same_word(name, "Content-Type")) {
        part.content_type = std::string(value);
      }
    }
    if (!named) return std::nullopt;
    at = headers_end + 4;
    // The line end before a delimiter belongs to the delimiter, so it stays out of the value;
    // other line breaks are kept.
    const auto end = body.find(next_delimiter, at);
    if (end == std::string_view::npos) return std::nullopt;
    part.value = std::string(body.substr(at, end - at));
    parts.push_back(std::move(part));
    at = end + next_delimiter.size();
  }
}

// Overwrites whatever id the caller set. Ids of forgotten reports are not given out again until
// clear() restarts the count at 1.
int ProblemReports::add(ProblemReport report) {
  std::lock_guard lock(mutex_);
  report.id = next_id_++;
  reports_.push_back(std::move(report));
  return reports_.back().id;
}

std::vector<ProblemReport> ProblemReports::list() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

void ProblemReports::clear() {
  std::lock_guard lock(mutex_);
  reports_.clear();
  next_id_ = 1;
}

void ProblemReports::forget(int account) {
  std::lock_guard lock(mutex_);
  std::erase_if(reports_, [account](const ProblemReport& r) { return r.account == account; });
}

}  // namespace demo
