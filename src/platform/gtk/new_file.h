#pragma once
// A new file in a folder of the user's, written so that links and folders planted by other users
// never carry it elsewhere nor over an existing file. Plain POSIX, no toolkit.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qv::platform {

// Why the folder with this owner and mode is not one to write into for `user`, as a German
// sentence that follows the folder's name; nothing when it is.
std::optional<std::string> folder_refusal(uid_t owner, mode_t mode, uid_t user);

// Writes `bytes` to a new file in `parent`/`folder` (a single name), creating `parent` when it is
// missing and `folder` in it (0755). `folder` is never a link, and it belongs to this process's
// user and only they may change it. The file takes the first of name(1), name(2), … that no
// entry of the folder has, link or not, and is created there and then (0644): no existing file is
// ever opened. The error's message is a German sentence that names the folder or file.
std::optional<Error> write_new_file(const std::filesystem::path& parent, const std::string& folder,
                                    const std::function<std::string(int n)>& name, std::string_view bytes);

}  // namespace qv::platform
