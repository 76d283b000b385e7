// Password hashes, tokens and codes, all from libsodium. Nothing here writes anything anywhere.
#pragma once

#include <string>
#include <string_view>

namespace demo {

// Call once before anything else below.
void init_secrets();

// Argon2id with libsodium's interactive limits; `minimal` uses the smallest limits and is only
// for unit tests, where hundreds of hashes would otherwise take minutes.
enum class HashCost { interactive, minimal };

// A crypto_pwhash_str string ("$argon2id$..."); it carries its own salt and limits.
std::string hash_password(std::string_view password, HashCost cost = HashCost::interactive);
bool verify_password(const std::string& hash, std::string_view password);

// 32 random bytes as URL-safe base64 without padding (43 characters).
std::string random_token();

// Six random decimal digits, uniformly distributed, leading zeros kept.
std::string random_code();

// Comparison whose time does not depend on where the texts differ.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace demo
