// The minisign public key and signature readers. Input: "key\nsignature\nversion\ndata" (the two
// Base64 texts, the release version, then the signed bytes). Properties: a key that parses,
// written out again, parses to the same key; a signature judged valid is valid only for exactly
// those bytes and that version.
#include <sodium.h>

#include <string>

#include "fuzz_check.h"
#include "update/minisign.h"

namespace {

using qv::update::PublicKey;
using qv::update::SignatureCheck;

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string key_file(const PublicKey& key) {
  std::string line = "Ed";
  line.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
  line.append(reinterpret_cast<const char*>(key.key.data()), key.key.size());
  return base64("untrusted comment: minisign public key\n" + base64(line) + "\n");
}

// The key of the seed corpus's signatures, so that valid signatures are reachable at all.
const PublicKey& seed_key() {
  static const PublicKey key = *qv::update::parse_public_key(
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgM0VBNTM0QUYxQTI2RTdBNwpSV1NuNXlZYXJ6U2xQaUpmakNwYTBHRjZrZEJ3"
      "OGt3QzB2c0FEM2YwWmZ0d3VRTWdPTnh4NW95Qwo=");
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (sodium_init() < 0) return 0;
  const auto [key_text, rest] = qv::fuzz::split(qv::fuzz::text(bytes, size), '\n');
  const auto [signature, rest2] = qv::fuzz::split(rest, '\n');
  const auto [version, data] = qv::fuzz::split(rest2, '\n');

  const auto parsed = qv::update::parse_public_key(key_text);
  if (parsed) {
    const auto again = qv::update::parse_public_key(key_file(*parsed));
    FUZZ_CHECK(again && again->key_id == parsed->key_id && again->key == parsed->key);
  }
  const PublicKey& key = parsed ? *parsed : seed_key();
  const SignatureCheck check = qv::update::verify_signature(key, signature, data, version);
  if (check == SignatureCheck::valid) {
    std::string changed(data);
    if (changed.empty()) changed.push_back('x');
    else changed.back() = static_cast<char>(changed.back() ^ 1);
    FUZZ_CHECK(qv::update::verify_signature(key, signature, changed, version) == SignatureCheck::bad_signature);
    FUZZ_CHECK(qv::update::verify_signature(key, signature, data.substr(0, data.size() / 2), version) !=
                   SignatureCheck::valid ||
               data.empty());
    PublicKey other = key;
    other.key_id[0] ^= 1;
    FUZZ_CHECK(qv::update::verify_signature(other, signature, data, version) == SignatureCheck::other_key);
  }
  return 0;
}
