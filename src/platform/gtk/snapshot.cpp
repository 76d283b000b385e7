// Pictures of the web view's visible content, as PNG bytes.
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

// The picture arrives here as a texture and leaves as PNG bytes.
void snapshot_ready(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  GObjectPtr<GdkTexture> texture(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
  GErrorPtr owned(error);
  if (!texture) return (*done)(std::nullopt);
  GBytesPtr png(gdk_texture_save_to_png_bytes(texture.get()));
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(png.get(), &size));
  (*done)(std::string(bytes, size));
}

}  // namespace

void GtkPlatform::snapshot(std::function<void(std::optional<std::string> png)> done) {
  WindowState* state = impl_->current();
  if (!state) return done(std::nullopt);
  webkit_web_view_get_snapshot(state->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               snapshot_ready, new Done(std::move(done)));
}

}  // namespace qv::platform
