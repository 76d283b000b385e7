#include "platform/gtk/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/gtk/unique_fd.h"

namespace qv::platform {
namespace fs = std::filesystem;

namespace {

// More names than anybody takes pictures in one second; beyond them the folder is stuffed.
constexpr int kMaxNames = 1000;

std::string reason(int error) {
  return std::error_code(error, std::system_category()).message();
}

Error failed(std::string message) {
  return Error{Error::Kind::failed, std::move(message)};
}

// Writes all of `bytes`, a piece at a time as the system takes them.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> folder_refusal(uid_t owner, mode_t mode, uid_t user) {
  if (owner != user) return "gehört einem anderen Benutzer; dort wird nichts gespeichert";
  if (mode & (S_IWGRP | S_IWOTH))
    return "ist auch für andere beschreibbar; dort wird nichts gespeichert (\"chmod go-w\" schützt ihn)";
  return std::nullopt;
}

std::optional<Error> write_new_file(const fs::path& parent, const std::string& folder,
                                    const std::function<std::string(int n)>& name, std::string_view bytes) {
  // The parent is the user's own setting and may well be a link to another disk; the folder below
  // it is where others may have put something.
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return failed(parent.string() + " kann nicht angelegt werden: " + ec.message());
  const UniqueFd top(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top) return failed(parent.string() + " kann nicht geöffnet werden: " + reason(errno));

  const fs::path where = parent / folder;
  if (::mkdirat(top.get(), folder.c_str(), 0755) != 0 && errno != EEXIST)
    return failed(where.string() + " kann nicht angelegt werden: " + reason(errno));
  const UniqueFd dir(::openat(top.get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir && (errno == ELOOP || errno == ENOTDIR))
    return failed(where.string() +
                  " ist kein Ordner, sondern ein Verweis oder eine Datei; dort wird nichts gespeichert");
  if (!dir) return failed(where.string() + " kann nicht geöffnet werden: " + reason(errno));
  struct stat st {};
  if (::fstat(dir.get(), &st) != 0) return failed(where.string() + " kann nicht geprüft werden: " + reason(errno));
  if (const auto refusal = folder_refusal(st.st_uid, st.st_mode, ::geteuid()))
    return failed(where.string() + " " + *refusal);

  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string file = name(n);
    // Exclusive: a name that is taken, even by a link to nowhere, is left alone.
    const UniqueFd out(::openat(dir.get(), file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out && errno == EEXIST) continue;
    if (!out) return failed((where / file).string() + " kann nicht angelegt werden: " + reason(errno));
    if (write_all(out.get(), bytes)) return std::nullopt;
    ::unlinkat(dir.get(), file.c_str(), 0);
    return failed((where / file).string() + " kann nicht geschrieben werden");
  }
  return failed(where.string() + " hat keinen freien Namen mehr für " + name(1));
}

}  // namespace qv::platform
