/*
 * Loads the accounts from the JSON file in the data folder and stops at the first entry that
 * breaks a rule, so a caller gets the complete list or an exception.
 */
#include "seed.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "input.hpp"

namespace demo {

std::vector<Account> load_accounts(const std::filesystem::path& data_dir) {
  const auto file = data_dir / "konten.json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<Account> accounts;
  std::set<int> ids;
  try {
    const auto doc = nlohmann::json::parse(in);
    for (const auto& k : doc.at("konten")) {
      Account a;
      a.id = k.at("id").get<int>();
      // Stored in normalised form because the store looks accounts up by exact comparison with a
      // normalised address.
      a.email = normalise_email(k.at("email").get<std::string>());
      // Name and confirmation may be left out; the other fields are required, and at throws
      // without them.
      a.name = k.value("name", "");
      a.password_hash = k.at("passwort_hash").get<std::string>();
      a.confirmed = k.value("bestaetigt", false);
      if (a.id <= 0 || !ids.insert(a.id).second) throw std::runtime_error("account ids must be positive and unique");
      if (!valid_email(a.email)) throw std::runtime_error("invalid e-mail address " + a.email);
      accounts.push_back(std::move(a));
    }
  } catch (const std::exception& e) {
    // Puts the file's path before parse errors and the checks above alike.
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  return accounts;
}

}  // namespace demo
