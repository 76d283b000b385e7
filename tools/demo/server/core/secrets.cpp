/*
 * Wraps libsodium for password hashes, random tokens, codes and comparisons of secrets.
 * init_secrets has to succeed before the other functions are used; failures to initialise or to
 * hash are thrown.
 */
#include "secrets.hpp"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

namespace demo {

void init_secrets() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string hash_password(std::string_view password, HashCost cost) {
  const bool minimal = cost == HashCost::minimal;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(),
                        minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verify_password(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // The length includes the terminating zero: 43 characters and one more.
  char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // Clears the raw bytes from the stack; unlike a plain memset, this call is not optimised away.
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

std::string random_code() {
  char text[8];
  // Draws from 0 to 999999; a draw of 42 becomes 000042.
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
  return text;
}

bool same_secret(std::string_view a, std::string_view b) {
  // sodium_memcmp needs equal lengths, so texts of different length are answered beforehand.
  if (a.size() != b.size()) return false;
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace demo
