/* fake-inhibit-portal LOG: stands in for the desktop portal's inhibit service on a private
   session bus. It owns org.freedesktop.portal.Desktop and answers
   org.freedesktop.portal.Inhibit.Inhibit with a request object whose Close ends that request.
   Each call adds one line to LOG: "inhibit N FLAGS REASON" and "uninhibit N". It prints "ready"
   once it owns the name. Every other call is answered at once with an error. */
#include <gio/gio.h>
#include <stdio.h>

/* Serves two D-Bus interfaces from one GLib main loop and logs how inhibit requests begin and end.
   main parses this XML, then bus_acquired registers the inhibit object. inhibit_call numbers each
   request and registers an object for it, and request_call logs the same number and removes that
   object. The callbacks are dispatched by the main loop, one at a time, so the static state needs
   no lock. */
static const char* introspection =
    "<node>"
    "<interface name='org.freedesktop.portal.Inhibit'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface>"
    "<interface name='org.freedesktop.portal.Request'><method name='Close'/></interface>"
    "</node>";

/* Interfaces are taken by their position in the XML: 0 is Inhibit and 1 is Request. Reordering the
   XML would swap them. */
static GDBusNodeInfo* node;
static const char* log_path;
static guint next_request = 0;

/* Opening and closing the log for each line makes the line visible to a reader at once. If the log
   cannot be opened, the line is dropped. */
static void note(const char* line) {
  FILE* log = fopen(log_path, "a");
  if (!log) return;
  fputs(line, log);
  fclose(log);
}

static void request_call(GDBusConnection* connection, const char* sender, const char* path, const char* interface,
                         const char* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  (void)sender, (void)path, (void)interface, (void)method, (void)parameters;
  guint number = GPOINTER_TO_UINT(data);
  char* line = g_strdup_printf("uninhibit %u\n", number);
  note(line);
  g_free(line);
  g_dbus_method_invocation_return_value(invocation, NULL);
  /* The registration id was stored on the connection under the object's path. Once the object is
     gone, a second Close gets an error and adds no second line. */
  g_dbus_connection_unregister_object(connection, GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(connection), path)));
}

static const GDBusInterfaceVTable request_vtable = {request_call, NULL, NULL, {0}};

static void inhibit_call(GDBusConnection* connection, const char* sender, const char* path, const char* interface,
                         const char* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  (void)sender, (void)path, (void)interface, (void)method, (void)data;
  const char* window;
  guint32 flags;
  GVariant* options;
  /* "&s" borrows the string from parameters, while "@a{sv}" returns a new reference that must be
     released. */
  g_variant_get(parameters, "(&su@a{sv})", &window, &flags, &options);
  const char* reason = "";
  /* The reason stays "" if the option is absent or not a string. It points into options, so
     options is released only after the line is built. */
  g_variant_lookup(options, "reason", "&s", &reason);
  guint number = ++next_request;
  char* line = g_strdup_printf("inhibit %u %u %s\n", number, flags, reason);
  note(line);
  g_free(line);
  g_variant_unref(options);

  char* request = g_strdup_printf("/org/freedesktop/portal/desktop/request/qv/%u", number);
  /* The object exists before the reply names it, so a caller can close it as soon as it learns the
     path. The first request gets a path ending in "/qv/1". */
  guint id = g_dbus_connection_register_object(connection, request, node->interfaces[1], &request_vtable,
                                               GUINT_TO_POINTER(number), NULL, NULL);
  g_object_set_data(G_OBJECT(connection), g_intern_string(request), GUINT_TO_POINTER(id));
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request));
  g_free(request);
}

static const GDBusInterfaceVTable inhibit_vtable = {inhibit_call, NULL, NULL, {0}};

static void bus_acquired(GDBusConnection* connection, const char* name, gpointer data) {
  (void)name, (void)data;
  /* GLib calls this before it asks for the name, so the object is already in place when "ready" is
     printed. */
  g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", node->interfaces[0], &inhibit_vtable,
                                    NULL, NULL, NULL);
}

static void name_acquired(GDBusConnection* connection, const char* name, gpointer data) {
  (void)connection, (void)name, (void)data;
  printf("ready\n");
  /* Output to a pipe is buffered in blocks, so without the flush a waiting test would not see
     "ready". */
  fflush(stdout);
}

/* Also called when no bus connection can be made. data is the main loop, and quitting it lets main
   return. */
static void name_lost(GDBusConnection* connection, const char* name, gpointer data) {
  (void)connection, (void)name;
  fprintf(stderr, "fake-inhibit-portal: cannot own the name\n");
  g_main_loop_quit(data);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fake-inhibit-portal LOG\n");
    return 2;
  }
  log_path = argv[1];
  node = g_dbus_node_info_new_for_xml(introspection, NULL);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, bus_acquired,
                 name_acquired, name_lost, loop, NULL);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  /* Only name_lost quits the loop, so getting here means failure. */
  return 1;
}
