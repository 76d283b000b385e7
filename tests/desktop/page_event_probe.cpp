// The GTK backend's page events seen by a page: a window over the fixture page (the same
// backend and asset table as quarvel-fixture, without the application around it) that raises
// "qv-probe" twice whenever a page has loaded, once plain and once with a JSON detail whose text
// holds quotes, a backslash, a line break, a script end tag and letters beyond ASCII.
#include <filesystem>
#include <string>

#include "app/config.h"
#include "assets/asset_server.h"
#include "assets/embedded.h"
#include "platform/gtk/gtk_platform.h"

int main() {
  namespace platform = qv::platform;
  const qv::Config config = qv::build_config();
  platform::GtkPlatform gtk(config.app_id);
  const qv::AssetServer assets(qv::embedded_assets(), "quarvel://localhost", config.content_policy);

  platform::WindowOptions window;
  window.title = "Quarvel";
  window.width = 800;
  window.height = 600;
  window.data_dir = gtk.user_data_root() / config.app_id;
  std::filesystem::create_directories(window.data_dir);
  for (const auto& script : qv::injected_scripts()) (window.start_script += script.source) += '\n';
  window.asset_scheme = "quarvel";
  window.start_address = "quarvel://localhost/index.html";
  window.on_asset_request = [&assets](const std::string& address) { return assets.answer(address); };
  window.on_navigation = [](const std::string&) { return true; };
  window.on_new_window = [](const std::string&) {};
  window.on_message = [](const std::string&, const std::string&, const std::string&) {};
  window.on_page_event = [&gtk](platform::PageEvent event, const std::string&) {
    if (event != platform::PageEvent::loaded) return;
    gtk.raise_page_event("qv-probe");
    gtk.raise_page_event("qv-probe", R"({"text":"\"zitiert\" \\ Zeile\n</script> Grüße","zahlen":[1,2.5,null]})");
  };
  const auto error = gtk.run([&] { return !gtk.create_window(window); });
  return error ? 1 : 0;
}
