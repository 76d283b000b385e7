#pragma once
// Owning pointers for GLib and GObject handles.
#include <glib-object.h>

#include <memory>

namespace qv::platform {

// Releases a handle with the function its library gives for it.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* handle) const {
    Free(handle);
  }
};
template <typename T, auto Free>
using GHandle = std::unique_ptr<T, FreeWith<Free>>;

template <typename T>
using GObjectPtr = GHandle<T, g_object_unref>;
using GCharPtr = GHandle<gchar, g_free>;
using GErrorPtr = GHandle<GError, g_error_free>;
using GBytesPtr = GHandle<GBytes, g_bytes_unref>;
using GMainLoopPtr = GHandle<GMainLoop, g_main_loop_unref>;

}  // namespace qv::platform
