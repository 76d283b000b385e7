#include "update/updater.h"

#include "web/url.h"

namespace qv::update {
namespace {

// The search goes on behind the inserted text, so a value that contains `from` cannot loop
// forever. `from` must not be empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

UpdateAttempt ended(UpdateStatus status, std::string description) {
  return {status, std::move(description), std::nullopt};
}

}  // namespace

std::string replace_placeholders(std::string_view address, std::string_view current_version, std::string_view target,
                                 std::string_view arch, std::string_view installer_kind) {
  const std::pair<std::string_view, std::string_view> values[] = {
      {"current_version", current_version}, {"target", target}, {"arch", arch}, {"bundle_type", installer_kind}};
  std::string result(address);
  for (const auto& [name, value] : values) replace_all(result, "%7B%7B" + std::string(name) + "%7D%7D", value);
  for (const auto& [name, value] : values) replace_all(result, "{{" + std::string(name) + "}}", value);
  return result;
}

Updater::Updater(UpdaterConfig config, PublicKey key, SemVer current)
    : config_(std::move(config)), key_(key), current_(std::move(current)) {}

std::optional<Updater> Updater::create(UpdaterConfig config) {
  if (config.endpoints.empty()) return std::nullopt;
  for (auto& endpoint : config.endpoints) {
    const auto url = parse_url(endpoint);
    if (!url || url->scheme != "https") return std::nullopt;
    // Keeps the parsed form of the address, so check works with that rather than the configured
    // text.
    endpoint = url->href;
  }
  const auto key = parse_public_key(config.public_key);
  const auto current = parse_semver(config.current_version);
  if (!key || !current) return std::nullopt;
  return Updater(std::move(config), *key, *current);
}

std::string Updater::user_agent() const {
  return "quarvel-updater/" + config_.current_version;
}

std::optional<Updater::Offer> Updater::check(UpdateAttempt& attempt) const {
  const HttpsClientOptions client{user_agent(), config_.extra_ca_file};
  attempt = ended(UpdateStatus::check_failed, "no endpoint answered");
  for (const auto& endpoint : config_.endpoints) {
    const std::string address =
        replace_placeholders(endpoint, config_.current_version, config_.target, config_.arch, config_.installer_kind);
    const auto answer = https_get(client, address, "application/json", config_.limits.check);
    if (!answer) {
      attempt = ended(UpdateStatus::check_failed, "the release server could not be reached");
      continue;
    }
    if (answer->status == 204) {
      attempt = ended(UpdateStatus::no_update, "no update offered");
      return std::nullopt;
    }
    if (answer->status < 200 || answer->status > 299) {
      attempt = ended(UpdateStatus::check_failed, "check answered with status " + std::to_string(answer->status));
      continue;
    }
    const auto manifest = parse_manifest(answer->body);
    if (!manifest) {
      attempt = ended(UpdateStatus::check_failed, "invalid release manifest");
      continue;
    }
    if (precedence(manifest->parsed_version, current_) <= 0) {
      attempt = ended(UpdateStatus::no_update, "offered version " + manifest->version + " is not newer");
      return std::nullopt;
    }
    auto file = choose_update_file(*manifest, platform_keys(config_.target, config_.arch, config_.installer_kind));
    if (!file) {
      attempt = ended(UpdateStatus::check_failed, "no update file for this platform");
      return std::nullopt;
    }
    // Refused here already, so that the file is not even asked for over plain http.
    if (const auto url = parse_url(file->url); !url || url->scheme != "https") {
      attempt = ended(UpdateStatus::check_failed, "the update file is not offered over https");
      return std::nullopt;
    }
    return Offer{manifest->version, std::move(*file)};
  }
  return std::nullopt;
}

UpdateAttempt Updater::prepare(const std::filesystem::path& temp_root) const {
  UpdateAttempt attempt;
  const auto offer = check(attempt);
  if (!offer) return attempt;

  const auto download = https_get({user_agent(), config_.extra_ca_file}, offer->file.url, "application/octet-stream",
                                  config_.limits.download);
  if (!download) return ended(UpdateStatus::download_failed, "the update file could not be downloaded");
  if (download->status < 200 || download->status > 299)
    return ended(UpdateStatus::download_failed,
                 "Download request failed with status: " + std::to_string(download->status));

  if (verify_signature(key_, offer->file.signature, download->body, offer->version) != SignatureCheck::valid)
    return ended(UpdateStatus::verification_failed, "the signature does not hold");

  const auto installer = take_installer(download->body, config_.startable);
  if (!installer) return ended(UpdateStatus::installer_rejected, "no installer that can be started here");

  auto prepared = write_installer(*installer, temp_root, config_.passive);
  if (!prepared) return ended(UpdateStatus::write_failed, "the installer could not be written");
  return {UpdateStatus::ready, "installer ready", std::move(prepared)};
}

}  // namespace qv::update
