#pragma once
// The desktop backend over GTK 4 and WebKitGTK 6.0, one file per concern: application.cpp (the
// application and its loop), window.cpp (the window and its signal handlers), web_view.cpp (the
// web view and the page's scripts), scheme.cpp (the asset scheme), geolocation.cpp, dialogs.cpp,
// snapshot.cpp, keep_awake.cpp and instance_lock.cpp (the data folder: private to the user, one
// process on it); what they share is in gtk_impl.h.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace qv::platform {

class GtkPlatform final : public Platform {
 public:
  // Also makes everything the process and its children create from now on private to the user.
  explicit GtkPlatform(std::string app_id);
  // Has to be defined where Impl is complete, because impl_ deletes it; defaulted in this header,
  // it would not compile wherever Impl is unknown.
  ~GtkPlatform() override;
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  RuntimeInfo web_view_runtime() override;
  std::optional<Error> run(const std::function<bool()>& setup) override;
  std::optional<Error> create_window(const WindowOptions& options) override;
  std::filesystem::path user_data_root() override;
  bool open_with_system(const std::string& address) override;
  void show_message_dialog(const MessageDialog& dialog) override;
  void run_in_background(std::function<void()> task) override;
  void close_windows_then(std::function<void()> then) override;
  bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
  void snapshot(std::function<void(std::optional<std::string> png)> done) override;
  void raise_page_event(const std::string& name, const std::string& detail_json = "") override;
  void run_page_script(const std::string& script) override;
  void choose_file_to_save(const FileDialog& dialog, FileChoice done) override;
  void choose_file_to_open(const FileDialog& dialog, FileChoice done) override;
  void set_page_zoom(double level) override;
  bool keep_awake(const std::string& reason) override;
  void allow_sleep() override;
  void present_window() override;
  std::filesystem::path pictures_folder() override;
  std::optional<Error> save_picture(const std::string& folder, const std::function<std::string(int n)>& name,
                                    std::string_view bytes) override;
  std::optional<Error> keep_private(const std::filesystem::path& folder) override;
  FolderClaim claim_folder(const std::filesystem::path& folder, std::function<void()> on_second_start) override;

  // The backend's own state; public only to the backend's files (gtk_impl.h).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::platform
