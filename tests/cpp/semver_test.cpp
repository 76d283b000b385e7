// Semantic versions: the examples and rules of Semantic Versioning 2.0.0.
#include "update/semver.h"

#include <gtest/gtest.h>

namespace qv::update {
namespace {

// Checks parse_semver and precedence on literal version texts: first the fields it reads, then
// which texts it accepts, then the order of versions. A text that does not parse gives an empty
// optional, and cmp() dereferences without a check, so the ordering tests may use valid versions
// only. The three main numbers must fit 64 bits: 18446744073709551615 is read, one more is
// refused. Pre-release identifiers are kept as text and may be longer numbers.
TEST(SemVer, ReadsTheGrammar) {
  const auto v = parse_semver("1.0.0-alpha.1+exp.sha.5114f85");
  ASSERT_TRUE(v);
  EXPECT_EQ(std::tuple(v->major, v->minor, v->patch), std::tuple(1u, 0u, 0u));
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"alpha", "1"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"exp", "sha", "5114f85"}));
  EXPECT_EQ(parse_semver("18446744073709551615.0.0")->major, UINT64_MAX);
}

TEST(SemVer, AcceptsAndRejects) {
  // The leading-zero rule covers the main numbers and purely numeric pre-release identifiers:
  // "1.2.3-01" fails, but "0A" holds a letter and "+001" is build metadata, so both pass. The
  // whole text must match, so a space at either end is refused.
  const std::pair<const char*, bool> cases[] = {
      {"0.1.1", true},
      {"1.9.0", true},
      {"1.10.0", true},
      {"1.0.0-alpha", true},
      {"1.0.0-alpha.1", true},
      {"1.0.0-0.3.7", true},
      {"1.0.0-x.7.z.92", true},
      {"1.0.0-x-y-z.--", true},
      {"1.0.0-alpha+001", true},
      {"1.0.0+20130313144700", true},
      {"1.0.0-beta+exp.sha.5114f85", true},
      {"1.0.0+21AF26D3----117B344092BD", true},
      {"1.0.0-0A.is.legal", true},
      {"1.0.0+0.build.1-rc.10000aaa-kk-0.1", true},
      {"", false},
      {"1", false},
      {"1.2", false},
      {"1.2.3.4", false},
      {"01.1.1", false},
      {"1.01.1", false},
      {"1.1.01", false},
      {"1.2.3-01", false},  // numeric pre-release identifier with a leading zero
      {"1.2.3-0123.4", false},
      {"1.2.3-", false},
      {"1.2.3+", false},
      {"1.2.3-alpha..1", false},
      {"1.2.3-alpha.", false},
      {"1.2.3+build..x", false},
      {"1.2.3-a_b", false},
      {"1.2.3-\xce\xb1", false},  // only ASCII letters, digits and '-'
      {"v1.2.3", false},
      {" 1.2.3", false},
      {"1.2.3 ", false},
      {"=1.2.3", false},
      {"-1.2.3", false},
      {"1.2.-3", false},
      {"1.2.3-beta+exp+x", false},
      {"18446744073709551616.0.0", false},  // does not fit 64 bits
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(parse_semver(text).has_value(), valid) << text;
}

std::strong_ordering cmp(const char* a, const char* b) {
  return precedence(*parse_semver(a), *parse_semver(b));
}

TEST(SemVer, PrecedenceFollowsTheStandardsExamples) {
  // Each list is in ascending order; every earlier entry is lower than every later one.
  const std::vector<std::vector<const char*>> chains = {
      {"1.0.0", "2.0.0", "2.1.0", "2.1.1"},
      {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
       "1.0.0"},
      {"0.1.0", "0.1.1-beta.1", "0.1.1", "0.1.2-beta.1", "0.1.2", "0.1.3"},
      {"1.9.0", "1.10.0", "1.11.0"},
      {"1.0.0-1", "1.0.0-2", "1.0.0-10", "1.0.0-99999999999999999999999", "1.0.0-a"},
      {"1.0.0-A", "1.0.0-B", "1.0.0-a"},  // ASCII order
  };
  // Every pair is compared both ways and with itself, and the positions give the expected order:
  // the chain of eight makes 64 comparisons. "beta.2" before "beta.11" shows that numeric
  // identifiers compare as numbers, since as text "11" would come first.
  for (const auto& chain : chains)
    for (std::size_t i = 0; i < chain.size(); ++i)
      for (std::size_t j = 0; j < chain.size(); ++j)
        EXPECT_EQ(cmp(chain[i], chain[j]), i <=> j) << chain[i] << " vs " << chain[j];
}

TEST(SemVer, BuildMetadataHasNoPrecedence) {
  EXPECT_EQ(cmp("1.0.0+a", "1.0.0+b"), std::strong_ordering::equal);
  EXPECT_EQ(cmp("1.0.0-rc.1+x", "1.0.0-rc.1"), std::strong_ordering::equal);
  // The patch number decides here, however high the build text would sort.
  EXPECT_EQ(cmp("1.0.0+zzz", "1.0.1"), std::strong_ordering::less);
}

}  // namespace
}  // namespace qv::update
