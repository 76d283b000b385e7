#pragma once
// The questions the page may ask the shell, by name (see page_requests.h):
// - "platz": the free and whole space of the file system holding the data folder, in bytes:
//   {"frei": n, "gesamt": n};
// - "speichern" and "oeffnen": a file dialog for a file to write or to read, with the data
//   {"titel": "...", "name": "tour.gpx" (save only), "filter": {"name": "GPX-Dateien",
//   "muster": ["*.gpx"]}}, each optional; answered {"pfad": "..."} or {"abgebrochen": true}.
//   With "text": "..." (save only) the shell writes that text whole to the chosen path before it
//   answers, or answers the error "Die Datei konnte nicht gespeichert werden.".
#include <filesystem>

#include "app/page_requests.h"
#include "platform/platform.h"

namespace qv {

RequestTable shell_requests(platform::Platform& platform, std::filesystem::path data_dir);

}  // namespace qv
