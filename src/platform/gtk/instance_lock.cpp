// One process per data folder. The owner holds an exclusive lock on a file in the folder for as
// long as it runs (the system drops it when the process ends, however it ends) and listens on a
// socket next to it; a later start that finds the lock taken knocks on the socket and leaves.
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

void knock_on(const sockaddr_un& address) {
  const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    (void)::write(fd.get(), "1", 1);
}

gboolean knocked(gint fd, GIOCondition, gpointer data) {
  const UniqueFd accepted(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
  auto* impl = static_cast<GtkPlatform::Impl*>(data);
  if (impl->on_second_start) impl->on_second_start();
  return G_SOURCE_CONTINUE;
}

}  // namespace

bool GtkPlatform::claim_folder(const std::filesystem::path& folder, std::function<void()> on_second_start) {
  const std::string lock_path = (folder / "instance.lock").string();
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  // Without a lock file nobody can be told apart: this start goes on as the owner.
  if (!lock) return true;

  const std::string socket_path = (folder / "instance.sock").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const bool socket_fits = socket_path.size() < sizeof address.sun_path;
  if (socket_fits) std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);

  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    lock.reset();
    if (socket_fits) knock_on(address);
    return false;
  }
  // The lock stays open (and held) as long as the platform object, which lives until the process ends.
  impl_->instance_lock = std::move(lock);
  if (!socket_fits) return true;
  ::unlink(socket_path.c_str());
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return true;
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 4) != 0)
    return true;
  impl_->on_second_start = std::move(on_second_start);
  impl_->knock_listener = std::move(listener);
  impl_->knock_watch = g_unix_fd_add(impl_->knock_listener.get(), G_IO_IN, knocked, impl_.get());
  return true;
}

}  // namespace qv::platform
