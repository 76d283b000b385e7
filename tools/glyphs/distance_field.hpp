// Signed distance field glyphs in the map renderer's layout: 24 px per em, 3 px border,
// one byte per pixel, 255·(0.75 − d/8) with d the distance in pixels, positive outside the ink.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::glyphs {

inline constexpr int kEmPixels = 24;  // pixels per em in the files
inline constexpr int kBorder = 3;     // field pixels around the ink box on each side

struct Glyph {
  uint32_t id = 0;              // Unicode code point
  std::vector<uint8_t> bitmap;  // (width+6)·(height+6) bytes, rows top down; empty without ink
  uint32_t width = 0;           // ink box in pixels, without border
  uint32_t height = 0;
  int32_t left = 0;  // ink box left edge relative to the pen position
  int32_t top = 0;   // ink box top above the baseline, minus the rounded ascender
  uint32_t advance = 0;
};

// Renders the glyphs of one face. The face is resized for the renderer's own use.
class GlyphRenderer {
 public:
  explicit GlyphRenderer(FT_Face face);

  // nullopt when the font has no glyph for the code point.
  std::optional<Glyph> render(uint32_t codepoint);

  int ascender() const { return ascender_; }

 private:
  void compute_field(Glyph& glyph, int hi_width, int hi_height);

  FT_Face face_;
  int ascender_;
  std::vector<uint8_t> coverage_;  // scratch: high-resolution rendering of one glyph
  std::vector<double> column_in_;  // scratch: squared vertical distances per sampled row
  std::vector<double> column_out_;
};

}  // namespace qv::glyphs
