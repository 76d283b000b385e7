/*
 * Turns the JSON text of a release manifest into checked values and picks the file for one
 * platform. parse_manifest accepts or refuses the text as a whole, so one bad platform entry
 * spoils the manifest for the other platforms too. choose_update_file then tries the names from
 * platform_keys in their order.
 */
#include "update/manifest.h"

#include <nlohmann/json.hpp>

#include "update/rfc3339.h"
#include "web/url.h"

namespace qv::update {
namespace {

using nlohmann::json;

// A field that may be missing or null reads as absent; present with another type it is an error.
enum class Field { absent, string, wrong };

// Writes out only when it returns Field::string; otherwise the old value stays, so callers must
// look at the result first.
Field string_field(const json& object, const char* name, std::string& out) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return Field::absent;
  if (!it->is_string()) return Field::wrong;
  out = it->get<std::string>();
  return Field::string;
}

// Serves both an entry of platforms and the document's top level. The signature only has to be a
// string here.
std::optional<UpdateFile> update_file(const json& object) {
  if (!object.is_object()) return std::nullopt;
  UpdateFile file;
  if (string_field(object, "url", file.url) != Field::string) return std::nullopt;
  if (string_field(object, "signature", file.signature) != Field::string) return std::nullopt;
  if (!parse_url(file.url)) return std::nullopt;
  return file;
}

}  // namespace

std::optional<ReleaseManifest> parse_manifest(std::string_view text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;

  ReleaseManifest m;
  if (string_field(doc, "version", m.version) != Field::string) return std::nullopt;
  const auto version = parse_semver(m.version);
  if (!version) return std::nullopt;
  m.parsed_version = *version;

  std::string text_value;
  switch (string_field(doc, "notes", text_value)) {
    case Field::wrong: return std::nullopt;
    case Field::string: m.notes = text_value; break;
    case Field::absent: break;
  }
  switch (string_field(doc, "pub_date", text_value)) {
    case Field::wrong: return std::nullopt;
    case Field::string:
      if (!is_rfc3339_date_time(text_value)) return std::nullopt;
      m.pub_date = text_value;
      break;
    case Field::absent: break;
  }

  const auto platforms = doc.find("platforms");
  if (platforms != doc.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return std::nullopt;
    // Set before the loop so that an empty object stays different from a missing one: {} parses,
    // but choose_update_file then finds nothing.
    m.platforms.emplace();
    for (const auto& [key, value] : platforms->items()) {
      auto file = update_file(value);
      if (!file) return std::nullopt;
      m.platforms->emplace(key, std::move(*file));
    }
  } else {
    m.file = update_file(doc);
    if (!m.file) return std::nullopt;
  }
  return m;
}

std::vector<std::string> platform_keys(std::string_view target, std::string_view arch,
                                       std::string_view installer_kind) {
  // For linux, x86_64 and elf this gives linux-x86_64-elf, then linux-x86_64: the narrower key
  // comes first because the first hit wins.
  const std::string base = std::string(target) + "-" + std::string(arch);
  return {base + "-" + std::string(installer_kind), base};
}

std::optional<UpdateFile> choose_update_file(const ReleaseManifest& manifest, const std::vector<std::string>& keys) {
  if (!manifest.platforms) return manifest.file;
  for (const auto& key : keys)
    if (const auto it = manifest.platforms->find(key); it != manifest.platforms->end()) return it->second;
  return std::nullopt;
}

}  // namespace qv::update
