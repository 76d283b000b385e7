// qv-glyphs: writes the map label glyph ranges of one font stack.
//
//   qv-glyphs FONT.ttf "STACK NAME" OUT_DIR
//
// writes OUT_DIR/STACK NAME/{0-255,256-511,512-767,8192-8447}.pbf. Every range file is
// written, also when the font has no glyph in that range.
#include "distance_field.hpp"
#include "freetype.hpp"
#include "glyph_pbf.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRangeSize = 256;
constexpr std::array<uint32_t, 4> kRangeStarts = {0, 256, 512, 8192};

// Format characters that text shaping normally hides (the default-ignorable code points inside
// our ranges: soft hyphen, zero-width and direction marks, invisible operators). The map
// renderer draws code points one by one, so where the font has a visible placeholder for one
// of them it would appear inside labels; they are written without ink and without advance.
struct CodeRange {
  uint32_t first, last;
};
constexpr std::array<CodeRange, 4> kInvisible = {
    {{0x00AD, 0x00AD}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}}};

bool invisible(uint32_t cp) {
  for (const CodeRange& r : kInvisible) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: qv-glyphs FONT.ttf \"STACK NAME\" OUT_DIR\n";
    return 2;
  }
  const std::string font = argv[1];
  const std::string stack = argv[2];
  const fs::path dir = fs::path(argv[3]) / stack;
  try {
    qv::glyphs::Library lib = qv::glyphs::open_library();
    qv::glyphs::Face face = qv::glyphs::open_face(lib, font);
    qv::glyphs::GlyphRenderer renderer(face.get());
    fs::create_directories(dir);
    for (uint32_t start : kRangeStarts) {
      const uint32_t end = start + kRangeSize - 1;
      std::vector<qv::glyphs::Glyph> glyphs;
      for (uint32_t cp = start; cp <= end; ++cp) {
        auto glyph = renderer.render(cp);
        if (!glyph) continue;
        if (invisible(cp)) {
          glyph = qv::glyphs::Glyph{};
          glyph->id = cp;
          glyph->top = -renderer.ascender();
        }
        glyphs.push_back(std::move(*glyph));
      }
      const std::string range = std::to_string(start) + "-" + std::to_string(end);
      write_file(dir / (range + ".pbf"), qv::glyphs::encode_range(stack, range, glyphs));
    }
  } catch (const std::exception& e) {
    std::cerr << "qv-glyphs: " << stack << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
