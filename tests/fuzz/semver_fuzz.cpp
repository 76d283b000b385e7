// Semantic versions. Input: up to three versions separated by newlines. Properties: a parsed
// version written out again is the same text and parses to the same version; precedence is
// reflexive, antisymmetric and transitive and ignores build metadata.
#include <string>

#include "fuzz_check.h"
#include "update/semver.h"

namespace {

using qv::update::SemVer;

// Parses up to three versions and checks each alone, then in pairs, then all three together. This
// helper rebuilds the text from the parsed fields, so comparing it with the input shows whether
// parsing lost or changed anything. Only versions that parse take part, and later checks skip the
// missing ones.
std::string write(const SemVer& v) {
  std::string s = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  for (std::size_t i = 0; i < v.pre_release.size(); ++i) s += (i == 0 ? "-" : ".") + v.pre_release[i];
  for (std::size_t i = 0; i < v.build.size(); ++i) s += (i == 0 ? "+" : ".") + v.build[i];
  return s;
}

// Compares the build fields as well, because precedence treats 1.0.0+a and 1.0.0+b as equal.
bool same(const SemVer& a, const SemVer& b) {
  return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.pre_release == b.pre_release &&
         a.build == b.build;
}

// A plain -1, 0 or 1 can be negated, which the antisymmetry check needs.
int sign(std::strong_ordering o) {
  return o < 0 ? -1 : o > 0 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [first, rest] = qv::fuzz::split(qv::fuzz::text(data, size), '\n');
  auto [second, third] = qv::fuzz::split(rest, '\n');
  // Drops everything after a third newline, so the third text is a single line like the others.
  third = qv::fuzz::split(third, '\n').first;

  std::optional<SemVer> versions[3];
  const std::string_view texts[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    versions[i] = qv::update::parse_semver(texts[i]);
    if (!versions[i]) continue;
    const SemVer& v = *versions[i];
    // The text must match exactly, so "01.2.3" has to be refused: it would be written back as
    // "1.2.3".
    FUZZ_CHECK(write(v) == texts[i]);
    const auto again = qv::update::parse_semver(write(v));
    FUZZ_CHECK(again && same(*again, v));
    FUZZ_CHECK(qv::update::precedence(v, v) == std::strong_ordering::equal);
    SemVer without_build = v;
    without_build.build.clear();
    FUZZ_CHECK(qv::update::precedence(v, without_build) == std::strong_ordering::equal);
    if (!v.pre_release.empty()) {
      // A pre-release comes before its release, as 1.0.0-rc.1 comes before 1.0.0.
      SemVer release = without_build;
      release.pre_release.clear();
      FUZZ_CHECK(qv::update::precedence(v, release) == std::strong_ordering::less);
    }
  }
  // The pairs include each version with itself, where the sign can equal its own negation only if
  // it is 0.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (versions[i] && versions[j])
        FUZZ_CHECK(sign(qv::update::precedence(*versions[i], *versions[j])) ==
                   -sign(qv::update::precedence(*versions[j], *versions[i])));
  if (versions[0] && versions[1] && versions[2]) {
    const int ab = sign(qv::update::precedence(*versions[0], *versions[1]));
    const int bc = sign(qv::update::precedence(*versions[1], *versions[2]));
    const int ac = sign(qv::update::precedence(*versions[0], *versions[2]));
    if (ab <= 0 && bc <= 0) FUZZ_CHECK(ac <= 0);
    // The check above allows ac to be -1 here, but two equal steps must give an equal result.
    if (ab == 0 && bc == 0) FUZZ_CHECK(ac == 0);
  }
  return 0;
}
