// Checks on what members type: e-mail addresses and passwords.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "refusals.hpp"

namespace demo {

// The form an address is stored and looked up in: surrounding white space removed, lower case.
std::string normalise_email(std::string_view email);

// A plausible address: one "@", a local part, a domain with a dot, no spaces, at most 254 bytes.
bool valid_email(std::string_view normalised);

// Length in characters (UTF-8 code points), as the rules count it.
std::size_t characters(std::string_view text);

// Why a new password is refused, or nothing when it is acceptable. `email` is the normalised
// address of the account.
std::optional<Refusal> password_problem(std::string_view password, std::string_view email);

inline constexpr std::size_t kPasswordMin = 8;
inline constexpr std::size_t kPasswordMax = 128;

}  // namespace demo
