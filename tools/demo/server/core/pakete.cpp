/*
 * Turns the authored JSON file into finished answers at load time: each chain is checked, then
 * each model and the index are serialised once and hashed into an entity tag. Lookups afterwards
 * hand out these stored bytes, so body and tag stay in step. The small helpers throw with the
 * place of the fault in the text, and the loader adds the file name.
 */
#include "pakete.hpp"

#include <sodium.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace demo {

namespace {

using ordered = nlohmann::ordered_json;

Package package_of(const ordered& value) {
  Package p;
  // Compact output without indentation. With `replace`, bytes that are not valid UTF-8 become the
  // replacement character instead of making dump throw. The tag must be taken from this very text.
  p.body = value.dump(-1, ' ', false, ordered::error_handler_t::replace);
  p.etag = entity_tag(p.body);
  return p;
}

// Returns a reference into the parsed document, so the document must outlive its use.
const ordered& member(const ordered& object, const char* name, const std::string& where) {
  const auto it = object.find(name);
  if (it == object.end()) throw std::runtime_error(where + ": \"" + name + "\" is missing");
  return *it;
}

std::string text(const ordered& object, const char* name, const std::string& where) {
  const ordered& v = member(object, name, where);
  if (!v.is_string() || v.get<std::string>().empty())
    throw std::runtime_error(where + ": \"" + name + "\" must be a non-empty string");
  return v.get<std::string>();
}

const ordered& list(const ordered& object, const char* name, const std::string& where) {
  const ordered& v = member(object, name, where);
  if (!v.is_array()) throw std::runtime_error(where + ": \"" + name + "\" must be a list");
  return v;
}

// The authored data is checked once at start, so that the app never gets a half-written package.
void check_chain(const ordered& k, const std::string& where) {
  // Each `where` grows on the way down, so a message reads like: model "x", chain 2, cause: "name"
  // is missing. "titel", "fragen", "optionen", "ursachen", "stufe" and "name" are required; "kurz"
  // and "pruefung" may be absent.
  if (!k.is_object()) throw std::runtime_error(where + " must be an object");
  text(k, "titel", where);
  if (k.contains("kurz") && !k["kurz"].is_string()) throw std::runtime_error(where + ": \"kurz\" must be a string");
  for (const ordered& f : list(k, "fragen", where)) {
    text(f, "text", where + ", question");
    for (const ordered& o : list(f, "optionen", where + ", question"))
      if (!o.is_string()) throw std::runtime_error(where + ": answer options must be strings");
  }
  for (const ordered& u : list(k, "ursachen", where)) {
    const std::string stufe = text(u, "stufe", where + ", cause");
    if (stufe != "S1" && stufe != "S2" && stufe != "S3")
      throw std::runtime_error(where + ": \"stufe\" must be S1, S2 or S3");
    text(u, "name", where + ", cause");
    if (u.contains("pruefung") && !u["pruefung"].is_string())
      throw std::runtime_error(where + ": \"pruefung\" must be a string");
  }
}

}  // namespace

Packages Packages::load(const std::filesystem::path& data_dir) {
  const auto file = data_dir / "fehlersuche.json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  Packages packages;
  try {
    // The ordered JSON type keeps keys as inserted, which carries the order of the file into the
    // index and the packages.
    const ordered doc = ordered::parse(in);
    ordered index = {{"modelle", ordered::object()}};
    std::set<std::string> slugs;
    for (const ordered& m : list(doc, "modelle", "the file")) {
      const std::string slug = text(m, "slug", "a model");
      const std::string where = "model \"" + slug + "\"";
      // The slug is the key in both the index and the map, where a second entry would overwrite
      // one and be dropped by the other.
      if (!slugs.insert(slug).second) throw std::runtime_error(where + " appears twice");
      const ordered& ketten = list(m, "ketten", where);
      // Chains are counted from 1 in messages.
      for (std::size_t i = 0; i < ketten.size(); ++i)
        check_chain(ketten[i], where + ", chain " + std::to_string(i + 1));
      index["modelle"][slug] = {{"titel", text(m, "titel", where)}, {"ketten", ketten.size()}};
      packages.models_.emplace(slug, package_of({{"ketten", ketten}}));
    }
    packages.index_ = package_of(index);
  } catch (const std::exception& e) {
    // Parse errors and failed checks alike leave as one exception type with the file name in
    // front.
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  return packages;
}

const Package* Packages::model(std::string_view slug) const {
  const auto it = models_.find(slug);
  return it == models_.end() ? nullptr : &it->second;
}

std::string entity_tag(std::string_view body) {
  // 16 hash bytes give 32 hex digits, plus one byte for the closing NUL; with the quotes the tag
  // has 34 characters.
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(body.data()), body.size(), nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return std::string("\"") + hex + "\"";
}

bool none_match(std::string_view header, std::string_view etag) {
  const auto weakless = [](std::string_view t) { return t.substr(0, 2) == "W/" ? t.substr(2) : t; };
  etag = weakless(etag);
  // Takes one tag per round off the front. For W/"a", "b" the first round compares "a" and leaves
  // the rest after the comma; without a comma the rest becomes empty and the loop ends.
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view tag = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    // Empty items, as in a doubled comma, are skipped and match nothing.
    if (tag == "*" || (!tag.empty() && weakless(tag) == etag)) return true;
  }
  return false;
}

}  // namespace demo
