#include "app/shell_requests.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace qv {
namespace {

using nlohmann::json;

const char* const kSaveTitle = "Speichern";
const char* const kOpenTitle = "Öffnen";

// A text member of `data`, or `fallback` when it is missing or no text.
std::string text_of(const json& data, const char* key, const std::string& fallback = "") {
  if (!data.is_object()) return fallback;
  const auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get<std::string>() : fallback;
}

platform::FileDialog file_dialog(const std::string& data, const char* default_title) {
  const json d = json::parse(data, nullptr, false);
  platform::FileDialog dialog;
  dialog.title = text_of(d, "titel", default_title);
  dialog.suggested_name = text_of(d, "name");
  const json filter = d.is_object() ? d.value("filter", json()) : json();
  dialog.filter_name = text_of(filter, "name");
  if (filter.is_object() && filter.contains("muster") && filter["muster"].is_array())
    for (const auto& pattern : filter["muster"])
      if (pattern.is_string()) dialog.patterns.push_back(pattern.get<std::string>());
  return dialog;
}

platform::FileChoice answer_choice(Reply reply) {
  return [reply = std::move(reply)](std::optional<std::filesystem::path> path) {
    reply(PageAnswer::result(path ? json{{"pfad", path->string()}}.dump() : json{{"abgebrochen", true}}.dump()));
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
         reply(PageAnswer::result(json{{"frei", space.available}, {"gesamt", space.capacity}}.dump()));
       }},
      {"speichern",
       [&platform](const std::string& data, Reply reply) {
         platform.choose_file_to_save(file_dialog(data, kSaveTitle), answer_choice(std::move(reply)));
       }},
      {"oeffnen",
       [&platform](const std::string& data, Reply reply) {
         auto dialog = file_dialog(data, kOpenTitle);
         dialog.suggested_name.clear();
         platform.choose_file_to_open(dialog, answer_choice(std::move(reply)));
       }},
  };
}

}  // namespace qv
