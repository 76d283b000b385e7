// The background update check, started once per run by setup.
#pragma once

#include "app/app.h"
#include "update/updater.h"

namespace qv {

// The updater's settings from the build configuration.
update::UpdaterConfig updater_config(const Config& config);

// Runs on a worker: checks for a newer release, downloads and verifies it and writes its
// installer into a private temporary folder; then has the application close its windows,
// starts the installer and ends the process with status 0. Every failure ends the task
// silently; when the installer cannot be started its folder is removed.
void run_update_check(AppHandle app);

}  // namespace qv
