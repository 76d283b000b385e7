// Quarvel: one window whose whole client area is a web view showing the embedded front end.
#include "app/app.h"
#include "app/config.h"
#include "platform/gtk/gtk_platform.h"

int main() {
  auto config = qv::build_config();
  qv::platform::GtkPlatform platform(config.app_id);
  qv::end_process(qv::run_app(platform, std::move(config)));
}
