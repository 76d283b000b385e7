#include "update/zip.h"

#include <zlib.h>

#include "memory/owned.h"

namespace qv::update {
namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndSize = 22, kEntrySize = 46, kLocalSize = 30;
constexpr std::uint16_t kEncrypted = 1;
constexpr std::uint16_t kStored = 0, kDeflated = 8;

// Little-endian: the bytes 50 4B give 0x4B50. No bounds are checked, so callers must have made
// sure that `at + 1` lies inside. The unsigned casts keep bytes from 0x80 up from turning
// negative.
std::uint16_t u16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t u32(std::string_view s, std::size_t at) {
  return static_cast<std::uint32_t>(u16(s, at)) | static_cast<std::uint32_t>(u16(s, at + 2)) << 16;
}

// The end-of-central-directory record is the last thing in the archive, followed only by its
// comment (at most 65535 bytes).
std::optional<std::size_t> find_end_record(std::string_view a) {
  if (a.size() < kEndSize) return std::nullopt;
  const std::size_t lowest = a.size() > kEndSize + 0xFFFF ? a.size() - kEndSize - 0xFFFF : 0;
  // Starts one too high because `at--` lowers the index before the body runs: for 22 bytes `at` is
  // 1, the body sees 0, and the loop ends. The comment length must reach exactly to the end, which
  // passes over most chance signatures inside a comment.
  for (std::size_t at = a.size() - kEndSize + 1; at-- > lowest;)
    if (u32(a, at) == kEndOfDirectory && at + kEndSize + u16(a, at + 20) == a.size()) return at;
  return std::nullopt;
}

// Deflate turns at most 1032 bytes into one compressed byte; a declared size beyond that is a
// lie, and believing it would reserve up to 4 GiB for a few bytes of archive.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::optional<std::string> inflate_raw(std::string_view input, std::uint32_t size) {
  if (size > (static_cast<std::uint64_t>(input.size()) + 1) * kMaxDeflateRatio) return std::nullopt;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  // Owns the stream's inflate state (not `z` itself), ended on every path out.
  const Owned<z_stream, inflateEnd> stream(&z);
  std::string out(size, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  if (status != Z_STREAM_END || z.total_out != size) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<ZipEntry>> read_zip_directory(std::string_view a) {
  const auto end = find_end_record(a);
  if (!end) return std::nullopt;
  const std::uint16_t disk = u16(a, *end + 4), directory_disk = u16(a, *end + 6);
  const std::uint16_t on_disk = u16(a, *end + 8), count = u16(a, *end + 10);
  const std::uint32_t directory_size = u32(a, *end + 12), directory_offset = u32(a, *end + 16);
  if (disk != 0 || directory_disk != 0 || on_disk != count) return std::nullopt;
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) return std::nullopt;  // ZIP64
  // Added in 64 bits: in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
  if (static_cast<std::uint64_t>(directory_offset) + directory_size > *end) return std::nullopt;

  std::vector<ZipEntry> entries;
  std::size_t at = directory_offset;
  const std::size_t directory_end = directory_offset + directory_size;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at + kEntrySize > directory_end || u32(a, at) != kDirectoryEntry) return std::nullopt;
    const std::size_t name_length = u16(a, at + 28), extra_length = u16(a, at + 30), comment_length = u16(a, at + 32);
    const std::size_t next = at + kEntrySize + name_length + extra_length + comment_length;
    if (next > directory_end) return std::nullopt;
    ZipEntry e;
    e.flags = u16(a, at + 8);
    e.method = u16(a, at + 10);
    e.crc32 = u32(a, at + 16);
    e.compressed_size = u32(a, at + 20);
    e.size = u32(a, at + 24);
    e.local_header_offset = u32(a, at + 42);
    if (e.compressed_size == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.local_header_offset == 0xFFFFFFFF)
      return std::nullopt;  // ZIP64
    e.name = std::string(a.substr(at + kEntrySize, name_length));
    entries.push_back(std::move(e));
    at = next;
  }
  // The entries must fill the declared directory size exactly.
  if (at != directory_end) return std::nullopt;
  return entries;
}

std::optional<std::string> read_zip_entry(std::string_view a, const ZipEntry& e) {
  if (e.flags & kEncrypted) return std::nullopt;
  const std::size_t at = e.local_header_offset;
  if (at + kLocalSize > a.size() || u32(a, at) != kLocalHeader) return std::nullopt;
  // Name and extra lengths come from the local header, as its extra field may differ from the
  // directory's.
  const std::size_t data = at + kLocalSize + u16(a, at + 26) + u16(a, at + 28);
  // The first test keeps the subtraction from wrapping below zero.
  if (data > a.size() || a.size() - data < e.compressed_size) return std::nullopt;
  const std::string_view packed = a.substr(data, e.compressed_size);

  std::optional<std::string> bytes;
  if (e.method == kStored && e.compressed_size == e.size) bytes = std::string(packed);
  else if (e.method == kDeflated) bytes = inflate_raw(packed, e.size);
  if (!bytes) return std::nullopt;

  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uInt>(bytes->size()));
  if (crc != e.crc32) return std::nullopt;
  return bytes;
}

bool is_contained_zip_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  for (;;) {
    const auto sep = name.find_first_of("/\\");
    // Whole segments are compared, so "a/../b" fails in the second round while "a..b" passes.
    if (name.substr(0, sep) == "..") return false;
    if (sep == std::string_view::npos) return true;
    name.remove_prefix(sep + 1);
  }
}

}  // namespace qv::update
