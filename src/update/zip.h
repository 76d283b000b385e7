// Reading zip archives held in memory: the central directory, and entries that are stored or
// deflated. Multi-disk archives, ZIP64 and encrypted entries are not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::update {

struct ZipEntry {
  std::string name;  // as written in the archive; never used as a path
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;
  std::uint32_t local_header_offset = 0;

  bool is_directory() const { return name.ends_with('/'); }
};

// The entries of the central directory, in archive order; nothing when the archive is damaged
// or of a kind not read here.
std::optional<std::vector<ZipEntry>> read_zip_directory(std::string_view archive);

// The uncompressed bytes of one entry, checked against its size and CRC-32.
std::optional<std::string> read_zip_entry(std::string_view archive, const ZipEntry& entry);

// False for names that would lead out of an extraction folder: absolute paths ("/x", "\x",
// "C:x"), ".." segments (with '/' or '\' as separator), empty names and NUL characters.
bool is_contained_zip_name(std::string_view name);

}  // namespace qv::update
