/*
 * Builds the message from the inside out, since a nested message must be preceded by its byte
 * length. Each glyph is encoded in its own buffer, appended to the font stack's buffer, and that
 * is wrapped last. Writer only appends, so call order is byte order.
 */
#include "glyph_pbf.hpp"

#include <cstdint>
#include <string_view>

namespace qv::glyphs {
namespace {

constexpr int kWireVarint = 0;
constexpr int kWireBytes = 2;

constexpr int kGlyphsStacks = 1;
constexpr int kStackName = 1;
constexpr int kStackRange = 2;
constexpr int kStackGlyphs = 3;
constexpr int kGlyphId = 1;
constexpr int kGlyphBitmap = 2;
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 4;
constexpr int kGlyphLeft = 5;
constexpr int kGlyphTop = 6;
constexpr int kGlyphAdvance = 7;

class Writer {
 public:
  // Low seven bits go first, with the high bit set on all but the last byte: 300 becomes AC 02.
  // Zero still yields one byte.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<char>((v & 0x7f) | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
  }
  void uint_field(int field, uint32_t v) {
    key(field, kWireVarint);
    varint(v);
  }
  void sint_field(int field, int32_t v) {
    key(field, kWireVarint);
    // Small negatives stay short: -3 becomes 5, and 3 becomes 6.
    varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31));  // zigzag
  }
  void bytes_field(int field, std::string_view bytes) {
    key(field, kWireBytes);
    varint(bytes.size());
    out_.append(bytes);
  }
  // Mutable so that callers can move the buffer out when finished.
  std::string& str() { return out_; }

 private:
  // Field 3 with wire type 2 gives 26.
  void key(int field, int wire) { varint(static_cast<uint64_t>(field) << 3 | wire); }
  std::string out_;
};

std::string encode_glyph(const Glyph& g) {
  Writer w;
  w.uint_field(kGlyphId, g.id);
  // Without ink the field is left out, not written with length zero.
  if (!g.bitmap.empty()) {
    w.bytes_field(kGlyphBitmap, {reinterpret_cast<const char*>(g.bitmap.data()), g.bitmap.size()});
  }
  w.uint_field(kGlyphWidth, g.width);
  w.uint_field(kGlyphHeight, g.height);
  w.sint_field(kGlyphLeft, g.left);
  w.sint_field(kGlyphTop, g.top);
  w.uint_field(kGlyphAdvance, g.advance);
  return std::move(w.str());
}

}  // namespace

std::string encode_range(const std::string& stack, const std::string& range, const std::vector<Glyph>& glyphs) {
  Writer fontstack;
  fontstack.bytes_field(kStackName, stack);
  fontstack.bytes_field(kStackRange, range);
  for (const Glyph& g : glyphs) fontstack.bytes_field(kStackGlyphs, encode_glyph(g));
  Writer file;
  file.bytes_field(kGlyphsStacks, fontstack.str());
  return std::move(file.str());
}

}  // namespace qv::glyphs
