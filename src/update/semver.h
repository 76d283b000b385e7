// Semantic versions (Semantic Versioning 2.0.0): strict parsing and precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::update {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // identifiers between '-' and '+'
  std::vector<std::string> build;        // identifiers after '+'; no part in precedence
};

// The whole text must be one version: no leading "v", no spaces, no leading zeros in
// numeric identifiers, no empty identifiers. Numbers must fit 64 bits.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: major, minor, patch numerically; then a pre-release is lower than the release;
// then pre-release identifiers left to right (numeric ones numerically and below alphanumeric
// ones, alphanumeric ones in ASCII order, a shorter list lower). Build metadata is ignored,
// so versions that differ only there are equivalent.
std::strong_ordering precedence(const SemVer& a, const SemVer& b);

}  // namespace qv::update
