// Protocol-buffer encoding of one glyph range file, written by hand:
//   glyphs    { repeated fontstack stacks = 1; }
//   fontstack { string name = 1; string range = 2; repeated glyph glyphs = 3; }
//   glyph     { uint32 id = 1; bytes bitmap = 2; uint32 width = 3; uint32 height = 4;
//               sint32 left = 5; sint32 top = 6; uint32 advance = 7; }
#pragma once

#include "distance_field.hpp"

#include <string>
#include <vector>

namespace qv::glyphs {

std::string encode_range(const std::string& stack, const std::string& range, const std::vector<Glyph>& glyphs);

}  // namespace qv::glyphs
