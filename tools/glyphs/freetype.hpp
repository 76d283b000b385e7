// Owning wrappers for the FreeType handles the glyph tool uses.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <stdexcept>
#include <string>

namespace qv::glyphs {

struct LibraryDeleter {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

using Library = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

inline void check(FT_Error err, const std::string& what) {
  if (err != 0) throw std::runtime_error(what + " failed (FreeType error " + std::to_string(err) + ")");
}

inline Library open_library() {
  FT_Library lib = nullptr;
  check(FT_Init_FreeType(&lib), "FT_Init_FreeType");
  return Library(lib);
}

// The face must not outlive the library; declare the Library first so it is destroyed last.
inline Face open_face(const Library& lib, const std::string& path) {
  FT_Face face = nullptr;
  check(FT_New_Face(lib.get(), path.c_str(), 0, &face), "opening font " + path);
  return Face(face);
}

}  // namespace qv::glyphs
