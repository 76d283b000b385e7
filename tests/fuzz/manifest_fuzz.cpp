// The release manifest. Properties: whatever is accepted keeps the field rules (a semantic
// version, an RFC 3339 date, absolute URLs, a file to download); written back as JSON it reads
// to the same manifest; the update file chosen is the one the platform keys name.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "update/manifest.h"
#include "update/rfc3339.h"
#include "web/url.h"

namespace {

using qv::update::ReleaseManifest;
using qv::update::UpdateFile;

// Feeds arbitrary bytes to the manifest parser and checks what it accepts. The helpers turn an
// accepted manifest back into JSON, which must parse to equal fields. The last part works out the
// expected update file on its own and compares it with the parser's choice. Input that is refused
// ends the run early without a failure.
nlohmann::json file_json(const UpdateFile& f) {
  return {{"url", f.url}, {"signature", f.signature}};
}

nlohmann::json to_json(const ReleaseManifest& m) {
  nlohmann::json j = {{"version", m.version}};
  // Absent fields are left out instead of written as null, so the second parse sees them as absent
  // too.
  if (m.notes) j["notes"] = *m.notes;
  if (m.pub_date) j["pub_date"] = *m.pub_date;
  if (m.platforms) {
    // Creating the object first writes an empty map as {} instead of losing the key.
    j["platforms"] = nlohmann::json::object();
    for (const auto& [key, file] : *m.platforms) j["platforms"][key] = file_json(file);
  }
  if (m.file) {
    j["url"] = m.file->url;
    j["signature"] = m.file->signature;
  }
  return j;
}

bool same(const UpdateFile& a, const UpdateFile& b) {
  return a.url == b.url && a.signature == b.signature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto manifest = qv::update::parse_manifest(qv::fuzz::text(data, size));
  if (!manifest) return 0;
  const auto version = qv::update::parse_semver(manifest->version);
  // Precedence ignores build metadata, so this compares the order of the two versions and not
  // their text.
  FUZZ_CHECK(version && qv::update::precedence(*version, manifest->parsed_version) == std::strong_ordering::equal);
  FUZZ_CHECK(!manifest->pub_date || qv::update::is_rfc3339_date_time(*manifest->pub_date));
  // Exactly one form may be present: a map of platforms or a single file. The branches below rely
  // on this when they read manifest->file.
  FUZZ_CHECK(manifest->platforms.has_value() != manifest->file.has_value());
  if (manifest->platforms)
    for (const auto& [key, file] : *manifest->platforms) FUZZ_CHECK(qv::parse_url(file.url));

  // dump() throws on strings that are not UTF-8, so accepting such text would also stop the run.
  const auto again = qv::update::parse_manifest(to_json(*manifest).dump());
  FUZZ_CHECK(again);
  FUZZ_CHECK(again->version == manifest->version && again->notes == manifest->notes &&
             again->pub_date == manifest->pub_date);
  FUZZ_CHECK(again->platforms.has_value() == manifest->platforms.has_value());
  if (manifest->platforms) {
    FUZZ_CHECK(again->platforms->size() == manifest->platforms->size());
    for (const auto& [key, file] : *manifest->platforms)
      FUZZ_CHECK(again->platforms->contains(key) && same(again->platforms->at(key), file));
  } else {
    FUZZ_CHECK(same(*again->file, *manifest->file));
  }

  const auto keys = qv::update::platform_keys("linux", "x86_64", "elf");
  const auto chosen = qv::update::choose_update_file(*manifest, keys);
  // A single-file manifest names no platform, so its file is chosen whatever the keys are.
  if (!manifest->platforms) {
    FUZZ_CHECK(chosen && same(*chosen, *manifest->file));
  } else {
    const UpdateFile* expected = nullptr;
    // The keys are in order of preference. If the map holds both the first and the second key, the
    // first one wins.
    for (const auto& key : keys)
      if (!expected && manifest->platforms->contains(key)) expected = &manifest->platforms->at(key);
    FUZZ_CHECK(chosen.has_value() == (expected != nullptr));
    if (expected) FUZZ_CHECK(same(*chosen, *expected));
  }
  return 0;
}
