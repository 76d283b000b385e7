// The seeded state of the demo server, read from its data folder (tools/demo/data/ in the repository).
#pragma once

#include <filesystem>
#include <vector>

#include "store.hpp"

namespace demo {

// konten.json: {"konten": [{"id", "email", "name", "passwort_hash", "bestaetigt"}]}.
// Throws std::runtime_error naming the file when it cannot be read or is malformed.
std::vector<Account> load_accounts(const std::filesystem::path& data_dir);

}  // namespace demo
