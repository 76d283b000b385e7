// Checks the generated glyph ranges against FreeType's ordinary anti-aliased rendering of the
// same fonts at 24 px: same set of code points, ink box and baseline placement, and a
// distance field whose values agree with the rendered coverage.
//
// QV_GLYPH_DIR and QV_GLYPH_FONT_DIR are compile definitions set by the build.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include "freetype.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kEmPixels = 24;
constexpr int kBorder = 3;
// A byte stores distance falling from outside to inside, with the outline at 0.75 of the range.
// Over a radius of 8 px, byte 0 means 6 px outside and byte 255 means 2 px inside.
constexpr double kEdgeValue = 0.75;
constexpr double kFieldRadius = 8.0;
constexpr double kHalfDiagonal = 0.70711;  // farthest a point of a pixel lies from its centre
// The distance between two neighbouring byte values, about 0.03 px.
constexpr double kByteStep = kFieldRadius / 255.0;
// Tolerances of the comparison with the anti-aliased rendering.
constexpr double kBoundSlack = 0.1;          // px, beyond the geometric bound (rounding, 1/256 coverage)
constexpr double kMaxCoverageError = 0.5;    // per edge pixel
constexpr double kMeanCoverageError = 0.06;  // over all edge pixels of one range
// Limits only what is printed; one fault is enough to fail, and the full number is reported.
constexpr int kMaxReportedFaults = 20;

struct Stack {
  const char* name;
  const char* font;
};
// The name is also the directory of the generated files and the source of the test's name, see
// case_name.
constexpr Stack kStacks[] = {
    {"Noto Sans Regular", "NotoSans-Regular.ttf"},
    {"Noto Sans Medium", "NotoSans-Medium.ttf"},
    {"Noto Sans Italic", "NotoSans-Italic.ttf"},
};
// First code point of each file; with 256 code points apiece the last one covers 8192 to 8447.
constexpr uint32_t kRangeStarts[] = {0, 256, 512, 8192};
constexpr uint32_t kRangeSize = 256;
// Default-ignorable format characters: written without ink and without advance even where the
// font draws a placeholder for them.
constexpr std::pair<uint32_t, uint32_t> kInvisible[] = {
    {0x00AD, 0x00AD}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}};

bool invisible(uint32_t cp) {
  return std::any_of(std::begin(kInvisible), std::end(kInvisible),
                     [cp](auto r) { return cp >= r.first && cp <= r.second; });
}

// ---- Protocol-buffer reading, independent of the generator's writer -----------------------
struct Glyph {
  uint32_t id = 0;
  // Optional, so that a missing bitmap can be told from an empty one. The numeric fields read as 0
  // when the file omits them.
  std::optional<std::string> bitmap;
  uint32_t width = 0, height = 0, advance = 0;
  int32_t left = 0, top = 0;
};
struct RangeFile {
  std::string name, range;
  std::vector<Glyph> glyphs;
};

// A cursor over borrowed bytes, which must outlive it and the views that bytes() returns.
// Malformed input throws, which GoogleTest reports as a failure of the running test.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool done() const { return pos_ >= data_.size(); }
  // Seven bits per byte, lowest group first, the high bit marking that more follow: AC 02 is 0x2C
  // + (2 << 7) = 300. At most ten bytes are read, enough for 64 bits.
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= data_.size()) throw std::runtime_error("truncated varint");
      uint8_t b = static_cast<uint8_t>(data_[pos_++]);
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    throw std::runtime_error("overlong varint");
  }
  std::string_view bytes() {
    uint64_t n = varint();
    // Compared with what is left rather than by adding to pos_, since a huge n could wrap the sum.
    // pos_ never exceeds the size, so the subtraction cannot wrap.
    if (n > data_.size() - pos_) throw std::runtime_error("truncated field");
    std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

int32_t unzigzag(uint64_t v) {
  // Undoes the mapping that keeps small negative numbers short: 0, 1, 2, 3 become 0, -1, 1, -2.
  // The right-hand side is 0 for even v and all ones for odd v, which flips every bit.
  return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
}

Glyph parse_glyph(std::string_view data) {
  Glyph g;
  Reader r(data);
  while (!r.done()) {
    uint64_t key = r.varint();
    // The key packs the field number above three bits of wire type: 0x12 is field 2,
    // length-delimited. Unknown fields throw instead of being skipped, so anything extra in the
    // file is noticed.
    int field = static_cast<int>(key >> 3), wire = static_cast<int>(key & 7);
    if (field == 2 && wire == 2) {
      g.bitmap = std::string(r.bytes());
      continue;
    }
    if (wire != 0) throw std::runtime_error("unexpected wire type in glyph");
    uint64_t v = r.varint();
    switch (field) {
      case 1: g.id = static_cast<uint32_t>(v); break;
      case 3: g.width = static_cast<uint32_t>(v); break;
      case 4: g.height = static_cast<uint32_t>(v); break;
      case 5: g.left = unzigzag(v); break;
      case 6: g.top = unzigzag(v); break;
      case 7: g.advance = static_cast<uint32_t>(v); break;
      default: throw std::runtime_error("unexpected glyph field");
    }
  }
  return g;
}

std::vector<RangeFile> parse_file(const std::string& bytes) {
  std::vector<RangeFile> stacks;
  Reader file(bytes);
  while (!file.done()) {
    // Key 10 is field 1, length-delimited; nothing else may stand at the top level.
    if (file.varint() != (1 << 3 | 2)) throw std::runtime_error("expected fontstack");
    RangeFile stack;
    Reader r(file.bytes());
    while (!r.done()) {
      uint64_t key = r.varint();
      if ((key & 7) != 2) throw std::runtime_error("unexpected wire type in fontstack");
      std::string_view value = r.bytes();
      switch (key >> 3) {
        // Assigning to a string copies the view, so the result stays valid after the file's bytes
        // are gone. The caller passes a temporary and relies on that.
        case 1: stack.name = value; break;
        case 2: stack.range = value; break;
        case 3: stack.glyphs.push_back(parse_glyph(value)); break;
        default: throw std::runtime_error("unexpected fontstack field");
      }
    }
    stacks.push_back(std::move(stack));
  }
  return stacks;
}

std::string read_all(const std::filesystem::path& path) {
  // Binary, because newline translation would alter the data on some systems.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---- The comparison ---------------------------------------------------------------------
struct Case {
  Stack stack;
  uint32_t start;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.stack.name << " from " << c.start;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
  // Drops the ten characters of "Noto Sans ", giving names like Regular_8192; GoogleTest allows no
  // spaces in them. A stack name shorter than ten characters would make substr throw.
  std::string name = std::string(info.param.stack.name).substr(10) + "_" + std::to_string(info.param.start);
  return name;
}

class GlyphFieldTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    lib_ = qv::glyphs::open_library();
    face_ = qv::glyphs::open_face(lib_, std::string(QV_GLYPH_FONT_DIR) + "/" + GetParam().stack.font);
    // Width 0 means the same as the height.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face_.get(), 0, kEmPixels), 0);
    ascender_ = static_cast<int>(std::lround(double(face_->ascender) * kEmPixels / face_->units_per_EM));
  }

  // FreeType's anti-aliased coverage (0..1) of the glyph, unhinted, in the bordered box that
  // the file's metrics describe.
  std::vector<double> coverage(const Glyph& g) {
    const int cols = int(g.width) + 2 * kBorder, rows = int(g.height) + 2 * kBorder;
    // Loaded afresh for each call, because the translation below changes the outline in the face's
    // glyph slot in place.
    FT_Load_Char(face_.get(), g.id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_Outline* outline = &face_->glyph->outline;
    const long box_left = g.left - kBorder;
    // `top` counts from the ascender line, so adding ascender_ gives the ink's upper edge above
    // the baseline. With ascender_ 26, top -8 and height 18 the ink ends at 18 and the box, 24
    // rows high, begins at 18 + 3 - 24 = -3.
    const long box_bottom = (g.top + ascender_) + kBorder - rows;  // baseline-relative, y up
    // Outline coordinates are in 1/64 px. The shift puts the lower left corner of the box at the
    // origin, where the bitmap begins.
    FT_Outline_Translate(outline, -box_left * 64, -box_bottom * 64);
    std::vector<uint8_t> buffer(size_t(cols) * rows, 0);
    FT_Bitmap target{};
    target.rows = unsigned(rows);
    target.width = unsigned(cols);
    // A positive pitch means the top row comes first, so the same index addresses the same pixel
    // here and in the file's bitmap.
    target.pitch = cols;
    target.buffer = buffer.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    EXPECT_EQ(FT_Outline_Get_Bitmap(lib_.get(), outline, &target), 0);
    std::vector<double> out(buffer.size());
    // 0 and 255 become exactly 0.0 and 1.0; the test compares with == to find pixels wholly
    // outside or inside.
    std::transform(buffer.begin(), buffer.end(), out.begin(), [](uint8_t v) { return v / 255.0; });
    return out;
  }

  // Declared before face_ and so destroyed after it: a FreeType face must not be released once its
  // library is gone.
  qv::glyphs::Library lib_;
  qv::glyphs::Face face_;
  int ascender_ = 0;
};

// Compares one file with one font: first names and code points, then for each glyph the advance,
// the size and every pixel of the field.
TEST_P(GlyphFieldTest, MatchesAntiAliasedRendering) {
  const Case& c = GetParam();
  const std::string range = std::to_string(c.start) + "-" + std::to_string(c.start + kRangeSize - 1);
  const auto path = std::filesystem::path(QV_GLYPH_DIR) / c.stack.name / (range + ".pbf");
  const std::vector<RangeFile> stacks = parse_file(read_all(path));
  ASSERT_EQ(stacks.size(), 1u);
  EXPECT_EQ(stacks[0].name, c.stack.name);
  EXPECT_EQ(stacks[0].range, range);

  // Exactly the code points the font maps, in ascending order.
  std::vector<uint32_t> expected, actual;
  for (uint32_t cp = c.start; cp < c.start + kRangeSize; ++cp) {
    // Index 0 stands for the missing glyph, so the font does not map that code point.
    if (FT_Get_Char_Index(face_.get(), cp) != 0) expected.push_back(cp);
  }
  for (const Glyph& g : stacks[0].glyphs) actual.push_back(g.id);
  EXPECT_EQ(actual, expected);

  // Faults are collected rather than asserted one by one, so that a run examines every glyph and
  // ends in a single short report.
  std::vector<std::string> faults;
  auto fault = [&](const Glyph& g, const std::string& what) {
    std::ostringstream s;
    s << "U+" << std::hex << std::uppercase << g.id << std::dec << ": " << what;
    faults.push_back(s.str());
  };
  double error_sum = 0;
  long edge_pixels = 0;

  for (const Glyph& g : stacks[0].glyphs) {
    if (invisible(g.id)) {
      if (g.bitmap || g.width || g.height || g.advance) fault(g, "format character is not invisible");
      continue;
    }
    FT_Fixed units = 0;
    FT_Get_Advance(face_.get(), FT_Get_Char_Index(face_.get(), g.id), FT_LOAD_NO_SCALE, &units);
    // The advance is scaled from font units and rounded here: 600 of 1000 units are 14.4 px and
    // must be stored as 14.
    if (long(g.advance) != std::lround(double(units) * kEmPixels / face_->units_per_EM)) fault(g, "advance");

    FT_Load_Char(face_.get(), g.id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    const bool has_ink = face_->glyph->outline.n_contours > 0;
    // A space, for example, has an advance but no contours, and must carry neither bitmap nor
    // size.
    if (!has_ink) {
      if (g.bitmap || g.width || g.height) fault(g, "glyph without ink carries a bitmap or size");
      continue;
    }
    const int cols = int(g.width) + 2 * kBorder, rows = int(g.height) + 2 * kBorder;
    // Must come before the pixel loop, which indexes the bitmap and the coverage with the same i.
    if (!g.bitmap || g.bitmap->size() != size_t(cols) * rows) {
      fault(g, "bitmap missing or of the wrong size");
      continue;
    }
    const std::vector<double> cov = coverage(g);
    // Signed distance in px, positive outside the outline. The cast matters where char is signed:
    // bytes from 128 up would otherwise turn negative.
    auto distance = [&](int i) { return (kEdgeValue - uint8_t((*g.bitmap)[i]) / 255.0) * kFieldRadius; };

    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        const int i = y * cols + x;
        const bool in_ink_box = x >= kBorder && x < cols - kBorder && y >= kBorder && y < rows - kBorder;
        if (cov[i] > 0 && !in_ink_box) fault(g, "ink outside the ink box");

        const double d = distance(i);
        // A pixel fully on one side: the distance to the outline is bounded by the distances
        // to the nearest pixel centres of the other kind, give or take half a diagonal.
        const bool outside = cov[i] == 0, inside = cov[i] == 1;
        const uint8_t byte = uint8_t((*g.bitmap)[i]);
        // Bytes 0 and 255 are the ends of the range, where the true distance may lie further out,
        // so they are not compared.
        if ((outside || inside) && byte != 0 && byte != 255) {
          double nearest = 1e9;
          for (int v = 0; v < rows; ++v) {
            for (int u = 0; u < cols; ++u) {
              const double other = cov[v * cols + u];
              // Partly covered pixels count as the other kind for both sides, since the outline
              // runs through them.
              if (outside ? other > 0 : other < 1) nearest = std::min(nearest, std::hypot(u - x, v - y));
            }
          }
          const double magnitude = outside ? d : -d;
          // With the nearest such pixel 2 px away, the field may say anything from about 1.19 to
          // 2.81.
          if (magnitude < nearest - kHalfDiagonal - kBoundSlack || magnitude > nearest + kHalfDiagonal + kBoundSlack) {
            fault(g, "distance " + std::to_string(d) + " at (" + std::to_string(x) + "," + std::to_string(y) +
                         ") against nearest " + std::to_string(nearest));
          }
        }
        // A pixel on the outline: its coverage is close to the share of the pixel on the ink
        // side of a straight edge through the field's distance.
        if (!outside && !inside) {
          // An outline through the centre (d = 0) covers half the pixel; 0.25 px outside leaves
          // 0.25, and from half a pixel on it is 0 or 1.
          const double estimate = std::clamp(0.5 - d, 0.0, 1.0);
          const double error = std::abs(estimate - cov[i]);
          error_sum += error;
          ++edge_pixels;
          if (error > kMaxCoverageError + kByteStep) {
            fault(g, "coverage " + std::to_string(cov[i]) + " against field " + std::to_string(estimate) + " at (" +
                         std::to_string(x) + "," + std::to_string(y) + ")");
          }
        }
      }
    }
  }
  // A range without edge pixels has no mean; dividing would give no number.
  if (edge_pixels > 0) {
    const double mean = error_sum / edge_pixels;
    EXPECT_LT(mean, kMeanCoverageError) << "mean coverage error over " << edge_pixels << " edge pixels";
    RecordProperty("mean_coverage_error", std::to_string(mean));
  }
  std::ostringstream report;
  for (size_t i = 0; i < faults.size() && i < kMaxReportedFaults; ++i) report << faults[i] << "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report.str();
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const Stack& s : kStacks)
    for (uint32_t start : kRangeStarts) cases.push_back({s, start});
  // Three stacks by four ranges make twelve tests.
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphFieldTest, testing::ValuesIn(all_cases()), case_name);

}  // namespace
