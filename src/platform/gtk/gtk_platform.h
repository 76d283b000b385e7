#pragma once
// The desktop backend over GTK 4 and WebKitGTK 6.0.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace qv::platform {

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(std::string app_id);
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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::platform
