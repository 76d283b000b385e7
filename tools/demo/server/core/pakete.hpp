// The fault-finder packages of the demo server: the model index and one package per vehicle model,
// read once from fehlersuche.json and never changed. Each answer carries an entity tag, a hash of
// its exact bytes, so that a conditional request can be answered 304.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// One answer as sent: the JSON text and its entity tag (a quoted hash, stable across restarts).
struct Package {
  std::string body;
  std::string etag;
};

class Packages {
 public:
  // fehlersuche.json: {"modelle": [{"slug", "titel", "ketten": [...]}]}, in index order. Throws
  // std::runtime_error naming the file and the entry when it cannot be read or is malformed.
  static Packages load(const std::filesystem::path& data_dir);

  // {"modelle": {slug: {"titel", "ketten": count}}}, in the file's order.
  const Package& index() const { return index_; }
  // {"ketten": [...]} of one model; nothing for an unknown slug.
  const Package* model(std::string_view slug) const;

 private:
  Package index_;
  std::map<std::string, Package, std::less<>> models_;
};

// The entity tag of a body: a hash of its bytes, in quotes.
std::string entity_tag(std::string_view body);

// Whether an If-None-Match header names this entity tag ("*" names any). Tags are compared weakly,
// so W/"x" matches "x"; the header may list several, separated by commas.
bool none_match(std::string_view if_none_match, std::string_view etag);

}  // namespace demo
