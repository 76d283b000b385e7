/*
 * Picks the content type of an answer from its bytes and requested path. content_type_for() asks
 * sniff_content_type() for a file signature, then looks the path's extension up in a second table,
 * and falls back to HTML. Both tables are constant, and the returned views point at string
 * literals, so they stay valid after the bytes are gone.
 */
#include "assets/content_type.h"

#include <array>

namespace qv {
namespace {

struct Signature {
  size_t offset;
  // Given as sv literals, since several signatures hold zero bytes at which a plain C string would
  // end.
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// Checked in order; the first match wins. A literal is split where a hex escape would
// otherwise swallow the next letter; the table keeps one signature a line.
// clang-format off
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{8, "WEBP"sv, "image/webp"},  // after "RIFF" and the size
    Signature{0, "BM"sv, "image/bmp"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/x-icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{4, "ftypheic"sv, "image/heic"},
    Signature{0, "wOFF"sv, "application/font-woff"},
    Signature{0, "wOF2"sv, "application/font-woff"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    Signature{0, "OTTO"sv, "application/font-sfnt"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "\xFD" "7zXZ\x00"sv, "application/x-xz"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "\x00" "asm"sv, "application/wasm"},
    Signature{0, "SQLite format 3\x00"sv, "application/vnd.sqlite3"},
    Signature{0, "\x7F" "ELF"sv, "application/x-executable"},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    Signature{4, "ftypisom"sv, "video/mp4"},
    Signature{4, "ftypmp4"sv, "video/mp4"},
    Signature{4, "ftypM4A"sv, "audio/m4a"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{8, "WAVE"sv, "audio/x-wav"},
};
// clang-format on

struct Extension {
  std::string_view ext;
  std::string_view type;
};

// Compared with case and without the dot, so "JS" does not match "js".
constexpr std::array kExtensions{
    Extension{"html", "text/html"},
    Extension{"css", "text/css"},
    Extension{"less", "text/css"},
    Extension{"sass", "text/css"},
    Extension{"styl", "text/css"},
    Extension{"js", "text/javascript"},
    Extension{"mjs", "text/javascript"},
    Extension{"json", "application/json"},
    Extension{"jsonld", "application/ld+json"},
    Extension{"csv", "text/csv"},
    Extension{"svg", "image/svg+xml"},
    Extension{"ico", "image/vnd.microsoft.icon"},
    Extension{"txt", "text/plain"},
    Extension{"rtf", "application/rtf"},
    Extension{"mp4", "video/mp4"},
    Extension{"bin", "application/octet-stream"},
};

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap around for a string shorter than
  // the suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string_view sniff_content_type(std::string_view bytes) {
  for (const auto& sig : kSignatures) {
    // The size test keeps substr() within the data: "WEBP" at offset 8 needs at least 12 bytes,
    // and shorter input moves on to the next signature.
    if (bytes.size() >= sig.offset + sig.magic.size() && bytes.substr(sig.offset, sig.magic.size()) == sig.magic) {
      // RIFF containers carry their kind at offset 8.
      if (sig.offset == 8 && bytes.substr(0, 4) != "RIFF") continue;
      return sig.type;
    }
  }
  // Also the result for empty bytes, since every signature is at least two bytes long.
  return {};
}

std::string_view content_type_for(std::string_view requested_path, std::string_view bytes) {
  // An .svg path skips the signatures, so its type comes from the extension whatever the bytes
  // hold.
  if (!ends_with(requested_path, ".svg")) {
    const auto sniffed = sniff_content_type(bytes);
    if (!sniffed.empty() && sniffed != "text/plain") return sniffed;
  }
  // The last dot decides: "/data.min.js" gives "js". A dot in a folder name does not matter here,
  // as "/v1.2/app" gives "2/app", which matches no entry.
  const auto dot = requested_path.rfind('.');
  if (dot != std::string_view::npos) {
    const auto ext = requested_path.substr(dot + 1);
    for (const auto& e : kExtensions)
      if (e.ext == ext) return e.type;
  }
  // Reached by paths without a dot, such as "/karte", and by unlisted extensions.
  return "text/html";
}

}  // namespace qv
