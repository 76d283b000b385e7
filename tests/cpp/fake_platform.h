#pragma once
// The one stand-in for the desktop in the C++ tests: every operation does nothing or the least it
// can, and what the core asks of the desktop is logged in order in `calls`, one line per call.
// The fields below the log let a test set what the desktop answers; a test that needs an
// operation to act otherwise derives from it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gtk/new_file.h"
#include "platform/platform.h"

namespace qv {

struct FakePlatform : platform::Platform {
  std::vector<std::string> calls;

  std::filesystem::path data_root;              // user_data_root()
  std::filesystem::path pictures;               // pictures_folder()
  std::optional<platform::Error> run_error;     // run() fails with it, before setup
  std::optional<platform::Error> window_error;  // create_window() fails with it
  bool can_keep_awake = true;
  bool folder_free = true;                     // false: another process owns the folder claim_folder is asked for
  std::optional<std::string> claim_refused;    // claim_folder can have neither lock nor owner, for this reason
  std::optional<std::string> private_refused;  // keep_private fails for this reason

  // What the core handed over, for the tests to look at or to run.
  std::optional<bool> setup_result;
  std::optional<platform::WindowOptions> window;
  std::vector<platform::MessageDialog> dialogs;
  std::vector<std::function<void()>> background;  // kept, not run
  std::function<void()> on_second_start;
  std::vector<platform::FileDialog> file_dialogs;

  // A snapshot and a file dialog are answered later, as the desktop does: by the test.
  std::optional<std::string> picture = std::string("\x89PNG fake", 9);
  std::function<void(std::optional<std::string>)> pending_snapshot;
  platform::FileChoice pending_file_choice;
  void deliver_snapshot() { std::exchange(pending_snapshot, nullptr)(picture); }
  void choose(std::optional<std::filesystem::path> path) {
    std::exchange(pending_file_choice, nullptr)(std::move(path));
  }

  // The rest of the log lines that begin with `verb` and a space, in order.
  std::vector<std::string> calls_to(std::string_view verb) const {
    std::vector<std::string> found;
    for (const auto& call : calls)
      if (call.size() > verb.size() && call.starts_with(verb) && call[verb.size()] == ' ')
        found.push_back(call.substr(verb.size() + 1));
    return found;
  }
  std::vector<std::string> take_calls() { return std::exchange(calls, {}); }

  platform::RuntimeInfo web_view_runtime() override { return {"Test", "https://runtime.example/get"}; }
  std::optional<platform::Error> run(const std::function<bool()>& setup) override {
    if (run_error) return run_error;
    setup_result = setup();
    return std::nullopt;
  }
  std::optional<platform::Error> create_window(const platform::WindowOptions& options) override {
    calls.push_back("create window");
    if (window_error) return window_error;
    window = options;
    return std::nullopt;
  }
  std::filesystem::path user_data_root() override { return data_root; }
  bool open_with_system(const std::string& address) override {
    calls.push_back("open " + address);
    return true;
  }
  void show_message_dialog(const platform::MessageDialog& dialog) override {
    calls.push_back("message dialog " + dialog.title);
    dialogs.push_back(dialog);
  }
  void run_in_background(std::function<void()> task) override {
    calls.push_back("background task");
    background.push_back(std::move(task));
  }
  // There are no windows to close: `then` runs at once, and the loop ends when it returns.
  void close_windows_then(std::function<void()> then) override {
    calls.push_back("close windows");
    then();
    calls.push_back("loop ends");
  }
  bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
    std::string call = "start " + program.string();
    for (const auto& a : arguments) call += " " + a;
    calls.push_back(call);
    return false;
  }
  void snapshot(std::function<void(std::optional<std::string>)> done) override {
    calls.push_back("snapshot");
    pending_snapshot = std::move(done);
  }
  void raise_page_event(const std::string& name, const std::string& detail_json = "") override {
    calls.push_back("event " + name + (detail_json.empty() ? "" : " " + detail_json));
  }
  void run_page_script(const std::string& script) override { calls.push_back("script " + script); }
  void choose_file_to_save(const platform::FileDialog& dialog, platform::FileChoice done) override {
    calls.push_back("file dialog to save " + dialog.title);
    file_dialogs.push_back(dialog);
    pending_file_choice = std::move(done);
  }
  void choose_file_to_open(const platform::FileDialog& dialog, platform::FileChoice done) override {
    calls.push_back("file dialog to open " + dialog.title);
    file_dialogs.push_back(dialog);
    pending_file_choice = std::move(done);
  }
  void set_page_zoom(double level) override { calls.push_back("zoom " + std::to_string(level).substr(0, 4)); }
  bool keep_awake(const std::string& reason) override {
    calls.push_back("keep awake: " + reason);
    return can_keep_awake;
  }
  void allow_sleep() override { calls.push_back("allow sleep"); }
  void present_window() override { calls.push_back("present window"); }
  std::filesystem::path pictures_folder() override { return pictures; }
  // Saves below `pictures` with the desktop backend's own routine.
  std::optional<platform::Error> save_picture(const std::string& folder, const std::function<std::string(int n)>& name,
                                              std::string_view bytes) override {
    calls.push_back("save picture " + folder);
    return platform::write_new_file(pictures, folder, name, bytes);
  }
  std::optional<platform::Error> keep_private(const std::filesystem::path& folder) override {
    calls.push_back("private " + folder.string());
    if (private_refused) return platform::Error{platform::Error::Kind::failed, *private_refused};
    return std::nullopt;
  }
  platform::FolderClaim claim_folder(const std::filesystem::path& folder, std::function<void()> second) override {
    calls.push_back("claim " + folder.string());
    using Kind = platform::FolderClaim::Kind;
    if (claim_refused) return {Kind::refused, *claim_refused};
    on_second_start = std::move(second);
    return {folder_free ? Kind::owned : Kind::handed_over, ""};
  }
};

}  // namespace qv
