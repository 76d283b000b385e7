// The self-updater: asks the release server for a newer release, downloads it, verifies its
// signature and writes its installer into a private folder, ready to be started.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/https_client.h"
#include "update/installer.h"
#include "update/manifest.h"
#include "update/minisign.h"
#include "update/semver.h"

namespace qv::update {

// How much and how long a release server may send: the manifest is small, the update file has
// a ceiling, and a server that stalls or trickles is left behind.
inline constexpr std::size_t kManifestByteLimit = 64 * 1024;
inline constexpr std::size_t kDownloadByteLimit = 512 * 1024 * 1024;
inline constexpr std::chrono::seconds kStallLimit{30};
inline constexpr std::chrono::minutes kCheckTimeLimit{2};
inline constexpr std::chrono::minutes kDownloadTimeLimit{30};

struct UpdateLimits {
  TransferLimits check{kManifestByteLimit, kStallLimit, kCheckTimeLimit};
  TransferLimits download{kDownloadByteLimit, kStallLimit, kDownloadTimeLimit};
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // https only; placeholders below are replaced
  std::string public_key;              // Base64 text of the minisign public key file
  std::string current_version;
  std::string target;                    // e.g. "linux", "windows"
  std::string arch;                      // e.g. "x86_64"
  std::string installer_kind;            // marker of the installer kind that delivered this build
  std::vector<InstallerKind> startable;  // installer kinds this platform can start
  bool passive = true;                   // the installer shows progress and asks nothing
  std::string extra_ca_file;             // trusted besides the system's store; empty for none
  UpdateLimits limits;
};

// Replaces "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}" in an
// endpoint address, first in their percent-encoded form ("%7B%7Btarget%7D%7D", as URL
// parsing leaves them in a path), then in plain form.
std::string replace_placeholders(std::string_view address, std::string_view current_version, std::string_view target,
                                 std::string_view arch, std::string_view installer_kind);

enum class UpdateStatus {
  no_update,     // 204, or not newer than the current version
  check_failed,  // transport error, unexpected status, invalid manifest, no https entry for us
  download_failed,
  verification_failed,  // the signature does not hold, or is not for the offered version
  installer_rejected,   // no installer this platform can start, or a damaged archive
  write_failed,
  ready,  // the installer waits in its folder
};

struct UpdateAttempt {
  UpdateStatus status = UpdateStatus::check_failed;
  std::string description;                     // why it ended; shown and logged nowhere
  std::optional<PreparedInstaller> installer;  // when ready
};

class Updater {
 public:
  // Nothing when an endpoint is not an https URL, the public key or the current version is
  // invalid, or there is no endpoint.
  static std::optional<Updater> create(UpdaterConfig config);

  // Checks, downloads, verifies and writes the installer under `temp_root`. Nothing is written
  // unless the signature holds.
  UpdateAttempt prepare(const std::filesystem::path& temp_root) const;

  const UpdaterConfig& config() const { return config_; }
  std::string user_agent() const;

 private:
  Updater(UpdaterConfig config, PublicKey key, SemVer current);

  struct Offer {
    std::string version;
    UpdateFile file;
  };
  // The offer of the first endpoint that answers; `status` tells why there is none.
  std::optional<Offer> check(UpdateAttempt& attempt) const;

  UpdaterConfig config_;
  PublicKey key_;
  SemVer current_;
};

}  // namespace qv::update
