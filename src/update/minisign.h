// Verification of minisign signatures (Ed25519; BLAKE2b-512 for pre-hashed signatures).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// `base64_key_file` is the Base64 text of a public key file: its untrusted-comment line and
// its Base64 key line ("Ed", key id, Ed25519 key).
std::optional<PublicKey> parse_public_key(std::string_view base64_key_file);

enum class SignatureCheck {
  valid,
  malformed,             // not a signature file, or an unknown algorithm
  other_key,             // made with a key of another id
  bad_signature,         // does not match the data
  bad_global_signature,  // the trusted comment was changed
  version_mismatch,      // the trusted comment names another version, or none
};

// Checks `base64_signature_file` (the Base64 text of a whole signature file: untrusted
// comment, signature, trusted comment, global signature) over `data`. The trusted comment must
// hold a tab-separated field "version:X", and every such field must name exactly `version`.
SignatureCheck verify_signature(const PublicKey& key, std::string_view base64_signature_file, std::string_view data,
                                std::string_view version);

}  // namespace qv::update
