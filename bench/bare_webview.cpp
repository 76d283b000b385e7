// The yardstick for start-up: a bare GTK 4 + WebKitGTK 6.0 window showing a static page with
// nothing but a green square where Quarvel draws its logo.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

static const char* kPage =
    "<!doctype html><body style='margin:0;background:#f2efe9'>"
    "<div style='position:absolute;left:16px;top:24px;width:64px;height:64px;background:#1f5b47'></div>";

static void activate(GtkApplication* app, gpointer) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new();
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_window_present(GTK_WINDOW(window));
}

int main() {
  GtkApplication* app = gtk_application_new("app.quarvel.bench", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  char name[] = "bare";
  char* argv[] = {name, nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  return status;
}
