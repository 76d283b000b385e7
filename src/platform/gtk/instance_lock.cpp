// The data folder is the user's alone, and one process runs on it. The owner holds an exclusive
// lock on a file in the folder for as long as it runs (the system drops it when the process ends,
// however it ends) and listens on a socket next to it; a later start that finds the lock taken
// knocks on the socket and leaves.
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "platform/gtk/gtk_impl.h"

namespace qv::platform {
namespace {

std::string last_error() {
  return std::strerror(errno);
}

// Asks the owner listening at `address` to show its window; the reason when nobody answered.
std::optional<std::string> knock_on(const sockaddr_un& address) {
  const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return last_error();
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return last_error();
  // The owner answers the connection itself and may have closed it already: the byte is a courtesy.
  (void)::send(fd.get(), "1", 1, MSG_NOSIGNAL);
  return std::nullopt;
}

gboolean knocked(gint fd, GIOCondition, gpointer data) {
  const UniqueFd accepted(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
  auto* impl = static_cast<GtkPlatform::Impl*>(data);
  if (impl->on_second_start) impl->on_second_start();
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::optional<Error> GtkPlatform::keep_private(const std::filesystem::path& folder) {
  // The folder's own mode shuts others out of everything below it, older files included.
  if (::chmod(folder.c_str(), 0700) == 0) return std::nullopt;
  const std::string why = last_error();
  return Error{Error::Kind::failed, "cannot make the data folder " + folder.string() + " private: " + why};
}

FolderClaim GtkPlatform::claim_folder(const std::filesystem::path& folder, std::function<void()> on_second_start) {
  const std::string lock_path = (folder / "instance.lock").string();
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock) {
    const std::string why = last_error();
    return {FolderClaim::Kind::refused, "cannot lock the data folder: cannot open " + lock_path + ": " + why};
  }

  const std::string socket_path = (folder / "instance.sock").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const bool socket_fits = socket_path.size() < sizeof address.sun_path;
  if (socket_fits) std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);

  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      const std::string why = last_error();
      return {FolderClaim::Kind::refused, "cannot lock the data folder: " + lock_path + ": " + why};
    }
    lock.reset();
    const auto unanswered =
        socket_fits ? knock_on(address) : std::optional<std::string>("the path is too long for a socket");
    if (!unanswered) return {FolderClaim::Kind::handed_over, ""};
    return {FolderClaim::Kind::refused, "another process owns the data folder " + folder.string() +
                                            " but cannot be reached at " + socket_path + ": " + *unanswered};
  }
  // The lock stays open (and held) as long as the platform object, which lives until the process ends.
  impl_->instance_lock = std::move(lock);
  // Without a socket this window goes on; a later start cannot reach it and says so.
  if (!socket_fits) return {};
  ::unlink(socket_path.c_str());
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return {};
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 4) != 0)
    return {};
  impl_->on_second_start = std::move(on_second_start);
  impl_->knock_listener = std::move(listener);
  impl_->knock_watch = g_unix_fd_add(impl_->knock_listener.get(), G_IO_IN, knocked, impl_.get());
  return {};
}

}  // namespace qv::platform
