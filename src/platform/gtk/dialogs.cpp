// The dialogs of the window: the modal error message, and the file dialogs for a file to write
// or to read.
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

constexpr const char* kSaveLabel = "Speichern";
constexpr const char* kOpenLabel = "Öffnen";
constexpr const char* kCancelLabel = "Abbrechen";

// Shows a file dialog, modal to the window where there is one. Without a desktop portal GTK
// shows its own dialog window under `dialog.title`.
void choose_file(GtkWindow* parent, GtkFileChooserAction action, const char* accept, const FileDialog& dialog,
                 FileChoice done) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(dialog.title.c_str(), parent, action, accept, kCancelLabel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  if (!dialog.suggested_name.empty())
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), dialog.suggested_name.c_str());
  if (!dialog.patterns.empty()) {
    GObjectPtr<GtkFileFilter> filter(gtk_file_filter_new());
    gtk_file_filter_set_name(filter.get(), dialog.filter_name.c_str());
    for (const auto& pattern : dialog.patterns) gtk_file_filter_add_pattern(filter.get(), pattern.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter.get());  // takes a reference of its own
  }
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* native, int response, gpointer data) {
        std::optional<std::filesystem::path> path;
        if (response == GTK_RESPONSE_ACCEPT) {
          GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native)));
          GCharPtr chosen(file ? g_file_get_path(file.get()) : nullptr);
          if (chosen) path = chosen.get();
        }
        // Ours is the dialog's last reference; the handler's data goes with the dialog.
        GObjectPtr<GtkNativeDialog> owned(native);
        (*static_cast<FileChoice*>(data))(path);
      }),
      new FileChoice(std::move(done)), +[](gpointer data, GClosure*) { delete static_cast<FileChoice*>(data); },
      G_CONNECT_DEFAULT);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

void GtkPlatform::choose_file_to_save(const FileDialog& dialog, FileChoice done) {
  WindowState* state = impl_->current();
  choose_file(state ? state->window : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, kSaveLabel, dialog, std::move(done));
}

void GtkPlatform::choose_file_to_open(const FileDialog& dialog, FileChoice done) {
  WindowState* state = impl_->current();
  choose_file(state ? state->window : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, kOpenLabel, dialog, std::move(done));
}

void GtkPlatform::show_message_dialog(const MessageDialog& dialog) {
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", dialog.text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), dialog.title.c_str());

  // The details as markup, with the link text turned into a link.
  std::string markup;
  std::string_view details = dialog.details;
  const auto at = dialog.link_text.empty() ? std::string_view::npos : details.find(dialog.link_text);
  const auto escaped = [](std::string_view text) {
    GCharPtr e(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return std::string(e.get());
  };
  if (at == std::string_view::npos) {
    markup = escaped(details);
  } else {
    markup = escaped(details.substr(0, at)) + "<a href=\"" + escaped(dialog.link_address) + "\">" +
             escaped(dialog.link_text) + "</a>" + escaped(details.substr(at + dialog.link_text.size()));
  }
  gtk_message_dialog_format_secondary_markup(GTK_MESSAGE_DIALOG(box), "%s", markup.c_str());

  // Links go to the system's handler like every other address.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  for (GtkWidget* child = gtk_widget_get_first_child(area); child; child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_LABEL(child)) continue;
    g_signal_connect(child, "activate-link", G_CALLBACK(+[](GtkLabel*, const char* uri, gpointer self) -> gboolean {
                       static_cast<GtkPlatform*>(self)->open_with_system(uri);
                       return TRUE;
                     }),
                     this);
  }

  GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  g_signal_connect(box, "response",
                   G_CALLBACK(+[](GtkDialog*, int, gpointer l) { g_main_loop_quit(static_cast<GMainLoop*>(l)); }),
                   loop.get());
  gtk_window_present(GTK_WINDOW(box));
  g_main_loop_run(loop.get());
  gtk_window_destroy(GTK_WINDOW(box));
}

}  // namespace qv::platform
