// The zip reader of the update installer: listing, entries, and taking the installer out into a
// temporary folder. Properties: an entry never yields other than its declared size, and never
// more than deflate can make of its compressed bytes; a name judged contained stays inside the
// extraction folder (with '/' or '\' as separator); the installer is written inside the
// temporary folder only, with its own name and exactly its bytes.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_check.h"
#include "update/installer.h"
#include "update/zip.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::update;

bool inside(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != "." && !relative.is_absolute();
}

// The temporary folder of this run; removed when the run ends.
struct TempRoot {
  fs::path path = fs::temp_directory_path() / ("qv-fuzz-zip-" + std::to_string(::getpid()));
  TempRoot() { fs::create_directories(path); }
  ~TempRoot() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& temp_root() {
  static const TempRoot root;
  return root.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view archive = qv::fuzz::text(data, size);
  if (const auto entries = read_zip_directory(archive)) {
    for (const ZipEntry& entry : *entries) {
      if (const auto bytes = read_zip_entry(archive, entry)) {
        FUZZ_CHECK(bytes->size() == entry.size);
        FUZZ_CHECK(bytes->size() <= (static_cast<std::uint64_t>(entry.compressed_size) + 1) * 1032);
      }
      if (is_contained_zip_name(entry.name)) {
        std::string name = entry.name;
        for (char& c : name)
          if (c == '\\') c = '/';
        const fs::path folder = "/extract/here";
        FUZZ_CHECK(inside(folder, folder / name) || fs::path(name).lexically_normal() == ".");
      }
    }
  }

  constexpr std::array kinds{InstallerKind::nsis, InstallerKind::msi, InstallerKind::elf};
  const auto installer = take_installer(archive, kinds);
  if (!installer) return 0;
  const auto before = std::distance(fs::directory_iterator(temp_root()), fs::directory_iterator());
  const auto prepared = write_installer(*installer, temp_root(), true);
  if (prepared) {
    FUZZ_CHECK(prepared->folder.parent_path() == temp_root());
    FUZZ_CHECK(prepared->file.parent_path() == prepared->folder);
    FUZZ_CHECK(prepared->file.filename() == installer_file_name(installer->kind));
    std::ifstream in(prepared->file, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    FUZZ_CHECK(written == installer->bytes);
    FUZZ_CHECK(std::distance(fs::directory_iterator(prepared->folder), fs::directory_iterator()) == 1);
    fs::remove_all(prepared->folder);
  }
  FUZZ_CHECK(std::distance(fs::directory_iterator(temp_root()), fs::directory_iterator()) == before);
  return 0;
}
