// minisign verification against keys and signatures made by the minisign tool itself.
#include "update/minisign.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "update_support.h"

namespace qv::update {
namespace {

namespace fs = std::filesystem;

using test::base64;
using test::unbase64;

// Members are built in declaration order, so dir has to come before the two keys, whose
// constructors make the minisign tool write key files into it. Files signed later land in the same
// folder and go with it. The verifier's key is parsed from ours, which makes a signature by theirs
// one from a key it does not hold. Each test gets its own fixture and with it fresh key pairs.
class Minisign : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::MinisignKey ours{dir.path(), "ours"}, theirs{dir.path(), "theirs"};
  PublicKey key = *parse_public_key(ours.configured_text());
  const std::string data = "the update file\n";
};

TEST_F(Minisign, ReadsTheKeyFileText) {
  const std::string text = ours.configured_text();
  // The whole key file: the comment line, then the key (algorithm, id and key, 42 bytes) in Base64.
  const std::string file = unbase64(text);
  // The length of the comment line varies, so the key line is found by the newline and not at a
  // fixed offset.
  const auto zeilenende = file.find('\n');
  ASSERT_NE(zeilenende, std::string::npos) << file;
  std::string zeile = file.substr(zeilenende + 1);
  zeile.erase(zeile.find_last_not_of('\n') + 1);
  EXPECT_EQ(unbase64(zeile).size(), 42u) << file;
  // The key id is printed in the comment line, most significant byte first, as a hexadecimal
  // number without leading zeros (so the file's length varies with the id).
  char digits[17];
  // Each call writes two digits and a NUL, and the next call overwrites that NUL; the last one
  // fills positions 14 to 16 of the 17. Reading key_id from index 7 down to 0 puts the most
  // significant byte first.
  for (int i = 0; i < 8; ++i) std::snprintf(digits + 2 * i, 3, "%02X", key.key_id[7 - i]);
  std::string id = digits;
  // For an id of sixteen zeros find_first_not_of gives npos, and the minimum with 15 leaves a
  // single "0" instead of an empty string.
  id.erase(0, std::min(id.find_first_not_of('0'), id.size() - 1));
  EXPECT_NE(file.find("minisign public key " + id + "\n"), std::string::npos) << file;
}

TEST_F(Minisign, RejectsKeysThatAreNotKeyFiles) {
  const std::string file = unbase64(ours.configured_text());
  const std::string key_line = file.substr(file.find('\n') + 1, 56);
  std::string other_algorithm = unbase64(key_line);
  other_algorithm[1] = 'D';
  const std::string cases[] = {
      "",
      "not base64!",
      base64(key_line),  // the key line alone
      base64("untrusted comment: x\n" + key_line + "\nextra\n"),
      base64("comment: x\n" + key_line + "\n"),
      base64("untrusted comment: x\n" + base64(other_algorithm) + "\n"),
      base64("untrusted comment: x\n" + key_line.substr(0, 52) + "\n"),
      ours.configured_text().substr(4),
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_public_key(text)) << text;
}

TEST_F(Minisign, VerifiesBothSignatureKinds) {
  // Pre-hashed, the default kind, then the legacy kind.
  EXPECT_EQ(verify_signature(key, ours.sign(data, "version:0.1.2"), data, "0.1.2"), SignatureCheck::valid);
  EXPECT_EQ(verify_signature(key, ours.sign(data, "version:0.1.2", true), data, "0.1.2"), SignatureCheck::valid);
  EXPECT_EQ(verify_signature(key, ours.sign(data, "version:0.1.2\tfile:x"), data, "0.1.2"), SignatureCheck::valid);
  EXPECT_EQ(verify_signature(key, ours.sign(data, "file:x\tversion:0.1.2", true), data, "0.1.2"),
            SignatureCheck::valid);
  EXPECT_EQ(verify_signature(key, ours.sign("", "version:0.1.2"), "", "0.1.2"), SignatureCheck::valid);
}

// Replaces line `n` (0-based) of a Base64 signature file.
std::string with_line(const std::string& signature, int n, const std::string& line) {
  std::string file = unbase64(signature);
  std::size_t start = 0;
  // Line n must exist and end in a newline, because npos + 1 wraps to 0 and would start again at
  // the top. The replaced span stops before the newline, so the number of lines stays the same.
  for (int i = 0; i < n; ++i) start = file.find('\n', start) + 1;
  file.replace(start, file.find('\n', start) - start, line);
  return base64(file);
}

std::string line_of(const std::string& signature, int n) {
  std::istringstream in(unbase64(signature));
  std::string line;
  for (int i = 0; i <= n; ++i) std::getline(in, line);
  return line;
}

TEST_F(Minisign, RefusesEveryForgery) {
  const std::string good = ours.sign(data, "version:0.1.2");
  const std::string legacy = ours.sign(data, "version:0.1.2", true);
  std::string other_kind = unbase64(line_of(good, 1));
  other_kind[1] = 'd';  // claims the legacy kind for a pre-hashed signature
  std::string unknown_kind = other_kind;
  unknown_kind[1] = 'x';
  const struct {
    const char* what;
    std::string signature, data, version;
    SignatureCheck expected;
  } cases[] = {
      {"another key", theirs.sign(data, "version:0.1.2"), data, "0.1.2", SignatureCheck::other_key},
      {"another key, legacy", theirs.sign(data, "version:0.1.2", true), data, "0.1.2", SignatureCheck::other_key},
      {"tampered file", good, data + "!", "0.1.2", SignatureCheck::bad_signature},
      {"tampered file, legacy", legacy, "The update file\n", "0.1.2", SignatureCheck::bad_signature},
      {"kind switched", with_line(good, 1, base64(other_kind)), data, "0.1.2", SignatureCheck::bad_signature},
      {"unknown kind", with_line(good, 1, base64(unknown_kind)), data, "0.1.2", SignatureCheck::malformed},
      {"tampered trusted comment", with_line(good, 2, "trusted comment: version:0.1.3"), data, "0.1.3",
       SignatureCheck::bad_global_signature},
      {"trusted comment removed", with_line(good, 2, "trusted comment: "), data, "0.1.2",
       SignatureCheck::bad_global_signature},
      {"other version in the trusted comment", ours.sign(data, "version:0.1.3"), data, "0.1.2",
       SignatureCheck::version_mismatch},
      {"one of two version fields differs", ours.sign(data, "version:0.1.2\tversion:0.1.3"), data, "0.1.2",
       SignatureCheck::version_mismatch},
      {"version field is a prefix", ours.sign(data, "version:0.1.2-beta.1"), data, "0.1.2",
       SignatureCheck::version_mismatch},
      // A signature that names no version could be replayed under any newer one.
      {"minisign's default trusted comment", ours.sign(data), data, "0.1.2", SignatureCheck::version_mismatch},
      {"default trusted comment, legacy", ours.sign(data, "", true), data, "0.1.2", SignatureCheck::version_mismatch},
      {"trusted comment without a version field", ours.sign(data, "file:x\tversions:0.1.2"), data, "0.1.2",
       SignatureCheck::version_mismatch},
      {"empty version field", ours.sign(data, "version:"), data, "0.1.2", SignatureCheck::version_mismatch},
      {"not base64", "%%%", data, "0.1.2", SignatureCheck::malformed},
      {"three lines", base64(unbase64(good).substr(0, unbase64(good).rfind('\n', unbase64(good).size() - 2) + 1)), data,
       "0.1.2", SignatureCheck::malformed},
      {"global signature cut", with_line(good, 3, line_of(good, 3).substr(0, 40)), data, "0.1.2",
       SignatureCheck::malformed},
      {"no trusted comment line", with_line(good, 2, "comment: version:0.1.2"), data, "0.1.2",
       SignatureCheck::malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(verify_signature(key, c.signature, c.data, c.version), c.expected) << c.what;
}

}  // namespace
}  // namespace qv::update
