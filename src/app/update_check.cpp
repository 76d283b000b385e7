/*
 * Prepares an update on the calling worker and, when one is ready, leaves a last step to run once
 * the windows are closed, which starts the installer and ends the process.
 */
#include "app/update_check.h"

#include <filesystem>

namespace qv {

update::UpdaterConfig updater_config(const Config& config) {
  update::UpdaterConfig u;
  u.endpoints = {config.update_endpoint};
  u.public_key = config.update_public_key;
  u.current_version = config.version;
  u.target = config.update_target;
  u.arch = config.update_arch;
  u.installer_kind = config.installer_kind;
  u.startable = update::startable_installers(config.update_target);
  u.passive = true;
  u.extra_ca_file = config.update_ca_file;
  return u;
}

void run_update_check(AppHandle app) {
  // Silent whatever happens: nothing may escape this worker.
  try {
    const auto updater = update::Updater::create(updater_config(app.config()));
    if (!updater) return;
    std::error_code ec;
    const auto temp_root = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    auto attempt = updater->prepare(temp_root);
    if (attempt.status != update::UpdateStatus::ready) return;

    // The callback owns the installer and its own handle, so it does not depend on this function's
    // locals. end_process does not return, so the folder is removed only when the installer failed
    // to start.
    app.platform().close_windows_then([app, installer = std::move(*attempt.installer)] {
      if (app.platform().start_program(installer.command.program, installer.command.arguments)) end_process(0);
      std::error_code ignored;
      std::filesystem::remove_all(installer.folder, ignored);
    });
  } catch (...) {
  }
}

}  // namespace qv
