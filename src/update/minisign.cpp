/*
 * Decodes minisign key and signature files and decides whether a signature vouches for the given
 * data and version. Both entry points start alike: outer Base64, then lines, then Base64 again for
 * the binary lines. verify_signature goes on through the key id, the data signature, the global
 * signature over the trusted comment and last the version in that comment, and returns at the
 * first step that fails.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace qv::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kVersionField = "version:";

bool sodium_ready() {
  // sodium_init returns 1 when the library was already set up, so only a negative result is a
  // failure. The static runs it once, and a failure is kept for later calls.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Strict Base64 (standard alphabet, padded, nothing else in the text).
std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Four characters make three bytes; the 3 extra cover a last incomplete group. For a key line of
  // 56 characters this gives room for 45 bytes, of which the key fills 42.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character and still succeeds; comparing
  // end with the end of the text is what refuses trailing characters.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// The lines of a decoded key or signature file; a final line break and carriage returns
// before line breaks are allowed.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into text, whose bytes must outlive them. A final line break adds no line, but
  // a blank line does, and the callers' exact line counts then fail.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The trusted comment is what binds a signature to one release: without a "version:" field
// (minisign's default comment has none) an old signed installer could be offered under any
// newer number.
bool trusted_version_matches(std::string_view comment, std::string_view version) {
  bool named = false;
  for (;;) {
    const auto tab = comment.find('\t');
    const std::string_view field = comment.substr(0, tab);
    if (field.starts_with(kVersionField)) {
      // Compared as text: 1.2.0 does not match v1.2.0. One wrong field fails the comment even
      // after a matching one.
      if (field.substr(kVersionField.size()) != version) return false;
      named = true;
    }
    if (tab == std::string_view::npos) return named;
    comment.remove_prefix(tab + 1);
  }
}

}  // namespace

std::optional<PublicKey> parse_public_key(std::string_view base64_key_file) {
  if (!sodium_ready()) return std::nullopt;
  const auto file = from_base64(base64_key_file);
  if (!file) return std::nullopt;
  const auto lines = lines_of(as_text(*file));
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return std::nullopt;
  const auto key = from_base64(lines[1]);
  // 2 bytes of algorithm, 8 of key id and 32 of key make 42; the size is tested first, so the
  // indexing stays in range.
  if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd') return std::nullopt;
  PublicKey result;
  std::copy_n(key->begin() + 2, 8, result.key_id.begin());
  std::copy_n(key->begin() + 10, 32, result.key.begin());
  return result;
}

SignatureCheck verify_signature(const PublicKey& key, std::string_view base64_signature_file, std::string_view data,
                                std::string_view version) {
  if (!sodium_ready()) return SignatureCheck::malformed;
  const auto file = from_base64(base64_signature_file);
  if (!file) return SignatureCheck::malformed;
  const auto lines = lines_of(as_text(*file));
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return SignatureCheck::malformed;

  // Algorithm "Ed" signs the data itself, "ED" its BLAKE2b-512 digest; then key id, signature.
  const auto signature = from_base64(lines[1]);
  if (!signature || signature->size() != 74 || (*signature)[0] != 'E') return SignatureCheck::malformed;
  const bool prehashed = (*signature)[1] == 'D';
  if (!prehashed && (*signature)[1] != 'd') return SignatureCheck::malformed;
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2)) return SignatureCheck::other_key;
  const std::uint8_t* sig = signature->data() + 10;

  const auto global = from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return SignatureCheck::malformed;

  int verified;
  if (prehashed) {
    // The digest length is an input of BLAKE2b, so the full 64 bytes are needed: a shorter digest
    // would not be a prefix of this one.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                       nullptr, 0);
    verified = crypto_sign_verify_detached(sig, digest.data(), digest.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                                           key.key.data());
  }
  if (verified != 0) return SignatureCheck::bad_signature;

  // The global signature covers the signature and the trusted comment.
  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  std::vector<std::uint8_t> signed_comment(sig, sig + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0)
    return SignatureCheck::bad_global_signature;

  // Asked last, because the comment's text is proved only by the global signature above.
  return trusted_version_matches(comment, version) ? SignatureCheck::valid : SignatureCheck::version_mismatch;
}

}  // namespace qv::update
