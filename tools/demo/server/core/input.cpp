/*
 * Puts addresses into one comparable form and judges addresses and passwords by plain byte rules,
 * without locale or regular expressions. Validation and the password check expect an address that
 * went through the normalisation first, because they neither trim it nor change its case.
 */
#include "input.hpp"

#include <algorithm>

namespace demo {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string normalise_email(std::string_view email) {
  while (!email.empty() && is_space(email.front())) email.remove_prefix(1);
  while (!email.empty() && is_space(email.back())) email.remove_suffix(1);
  return lower_ascii(email);
}

bool valid_email(std::string_view e) {
  if (e.size() < 5 || e.size() > 254) return false;
  if (std::any_of(e.begin(), e.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
    return false;
  const auto at = e.find('@');
  // The index of the "@" is also the length of the local part, hence the limits 0 and 64.
  if (at == std::string_view::npos || at == 0 || at > 64 || e.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = e.substr(at + 1);
  const auto dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size()) return false;
  if (domain.front() == '.' || domain.find("..") != std::string_view::npos) return false;
  return true;
}

// "ü" is the bytes C3 BC: BC & C0 is 80, so it is skipped and the letter counts once.
std::size_t characters(std::string_view text) {
  // Every byte that is not a UTF-8 continuation byte starts a character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<Refusal> password_problem(std::string_view password, std::string_view email) {
  const std::size_t n = characters(password);
  if (n < kPasswordMin) return refusal::password_short;
  if (n > kPasswordMax) return refusal::password_long;
  if (!email.empty() && normalise_email(password) == email) return refusal::password_is_email;
  return std::nullopt;
}

}  // namespace demo
