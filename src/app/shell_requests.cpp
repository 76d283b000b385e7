/*
 * Builds the table of handlers that PageRequests looks up by name: one reads the disk space at
 * once, two open a file dialog. The dialog handlers share file_dialog, which turns the request
 * into dialog settings, and answer_choice, which turns the chosen path into the answer. The reply
 * moves into that callback, so it can be given after the handler has returned. Members that are
 * missing or of the wrong type count as absent and do not fail the request. The table keeps a
 * reference to the platform, which must outlive it.
 */
#include "app/shell_requests.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace qv {
namespace {

using nlohmann::json;

const char* const kSaveTitle = "Speichern";
const char* const kOpenTitle = "Öffnen";
const char* const kWriteFailed = "Die Datei konnte nicht gespeichert werden.";

// A text member of `data`, or `fallback` when it is missing or no text.
std::string text_of(const json& data, const char* key, const std::string& fallback = "") {
  if (!data.is_object()) return fallback;
  const auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get<std::string>() : fallback;
}

platform::FileDialog file_dialog(const json& d, const char* default_title) {
  platform::FileDialog dialog;
  dialog.title = text_of(d, "titel", default_title);
  dialog.suggested_name = text_of(d, "name");
  // value() throws on anything but an object, hence the check first; without a filter this is
  // null, which leaves the filter name and the patterns empty.
  const json filter = d.is_object() ? d.value("filter", json()) : json();
  dialog.filter_name = text_of(filter, "name");
  if (filter.is_object() && filter.contains("muster") && filter["muster"].is_array())
    for (const auto& pattern : filter["muster"])
      if (pattern.is_string()) dialog.patterns.push_back(pattern.get<std::string>());
  return dialog;
}

// Writes `text` to `target` whole: into a new file beside it, then renamed over it, so that the
// target never holds part of it.
bool write_whole(const std::filesystem::path& target, const std::string& text) {
  namespace fs = std::filesystem;
  // The new file lies in the target's own folder because a rename cannot cross file systems. For
  // tour.gpx it is named like .tour.gpx.123, the random number keeping it apart from other such
  // files.
  const fs::path part =
      target.parent_path() / ("." + target.filename().string() + "." + std::to_string(std::random_device()()));
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes what is still buffered and marks the stream on failure, so the test of the
  // stream below covers opening, writing and closing, and a full disk never replaces the target.
  out.close();
  std::error_code ec;
  if (out) fs::rename(part, target, ec);
  if (!out || ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

// Answers the chosen path, after writing `text` there when there is one, or that the dialog was
// cancelled.
platform::FileChoice answer_choice(Reply reply, std::optional<std::string> text = std::nullopt) {
  return [reply = std::move(reply), text = std::move(text)](std::optional<std::filesystem::path> path) {
    if (!path) return reply(PageAnswer::result(json{{"abgebrochen", true}}.dump()));
    if (text && !write_whole(*path, *text)) return reply(PageAnswer::error(kWriteFailed));
    reply(PageAnswer::result(json{{"pfad", path->string()}}.dump()));
  };
}

}  // namespace

RequestTable shell_requests(platform::Platform& platform, std::filesystem::path data_dir) {
  return {
      {"platz",
       [data_dir = std::move(data_dir)](const std::string&, Reply reply) {
         std::error_code ec;
         const auto space = std::filesystem::space(data_dir, ec);
         if (ec) return reply(PageAnswer::error("Der freie Speicherplatz ist nicht bekannt."));
         // The available figure is what an unprivileged process may use, which can be less than
         // all free space.
         reply(PageAnswer::result(json{{"frei", space.available}, {"gesamt", space.capacity}}.dump()));
       }},
      {"speichern",
       [&platform](const std::string& data, Reply reply) {
         const json d = json::parse(data, nullptr, false);
         // An empty text still counts and writes an empty file; only a missing or non-string one
         // leaves this unset, and then just the path is answered.
         std::optional<std::string> text;
         if (d.is_object() && d.contains("text") && d["text"].is_string()) text = d["text"].get<std::string>();
         platform.choose_file_to_save(file_dialog(d, kSaveTitle), answer_choice(std::move(reply), std::move(text)));
       }},
      {"oeffnen",
       [&platform](const std::string& data, Reply reply) {
         auto dialog = file_dialog(json::parse(data, nullptr, false), kOpenTitle);
         dialog.suggested_name.clear();
         platform.choose_file_to_open(dialog, answer_choice(std::move(reply)));
       }},
  };
}

}  // namespace qv
