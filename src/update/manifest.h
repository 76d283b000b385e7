// The release manifest served at the update endpoint.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/semver.h"

namespace qv::update {

struct UpdateFile {
  std::string url;        // absolute URL
  std::string signature;  // Base64 text of the whole minisign signature file
};

struct ReleaseManifest {
  std::string version;  // as written
  SemVer parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // valid RFC 3339 when present
  std::optional<std::map<std::string, UpdateFile>> platforms;
  std::optional<UpdateFile> file;  // top-level url and signature, only without platforms
};

// Reads a manifest. Nothing when the text is not JSON or breaks a field rule: "version" a
// semantic version; "notes" a string; "pub_date" an RFC 3339 date-time; "platforms" an object
// whose every value has a "url" (an absolute URL) and a "signature" (strings); without
// "platforms", top-level "url" and "signature" are required. Optional fields may be null;
// unknown fields are ignored.
std::optional<ReleaseManifest> parse_manifest(std::string_view json);

// "target-arch-kind", then "target-arch".
std::vector<std::string> platform_keys(std::string_view target, std::string_view arch, std::string_view installer_kind);

// The update file for the first of `keys` present in "platforms", or the top-level one when
// there are no platforms.
std::optional<UpdateFile> choose_update_file(const ReleaseManifest& manifest, const std::vector<std::string>& keys);

}  // namespace qv::update
