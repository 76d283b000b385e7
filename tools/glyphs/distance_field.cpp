// How a field is made: the outline is rasterised at 16 times the target size with FreeType's
// anti-aliasing rasteriser (non-zero winding, so overlapping contours are fine), thresholded
// to ink / no ink, and an exact Euclidean distance transform is evaluated at the centres of
// the 24 px pixels. The high-resolution grid is shifted by half a fine pixel so that every
// 24 px pixel centre falls on a fine pixel centre.
#include "distance_field.hpp"

#include "freetype.hpp"

#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qv::glyphs {
namespace {

constexpr int kOversample = 16;  // fine pixels per 24 px pixel, each axis
constexpr int kFinePixels = kEmPixels * kOversample;
constexpr long kUnitsPerPixel = 64L * kOversample;  // 26.6 outline units per 24 px pixel
constexpr long kHalfFinePixel = 32;                 // half a fine pixel in 26.6 units
constexpr int kInkThreshold = 128;                  // coverage from which a fine pixel counts as ink
constexpr double kEdgeValue = 0.75;                 // field value (of 1) on the outline
constexpr double kFieldRadius = 8.0;                // pixels from the full value to zero
constexpr double kNoFeature = std::numeric_limits<double>::infinity();
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

long floor_div(long a, long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
long ceil_div(long a, long b) {
  return -floor_div(-a, b);
}

// Squared distance along one column to the nearest pixel of the wanted kind, at every
// sampled row. Two sweeps over the whole column.
void column_distances(const std::vector<uint8_t>& coverage, int width, int height, int x, bool want_ink, int samples,
                      std::vector<double>& out, std::vector<int>& scratch) {
  scratch.assign(height, 0);
  int last = -1;
  for (int r = 0; r < height; ++r) {
    bool ink = coverage[static_cast<size_t>(r) * width + x] >= kInkThreshold;
    if (ink == want_ink) last = r;
    scratch[r] = last < 0 ? std::numeric_limits<int>::max() : r - last;
  }
  last = -1;
  for (int r = height - 1; r >= 0; --r) {
    bool ink = coverage[static_cast<size_t>(r) * width + x] >= kInkThreshold;
    if (ink == want_ink) last = r;
    if (last >= 0) scratch[r] = std::min(scratch[r], last - r);
  }
  for (int s = 0; s < samples; ++s) {
    int r = s * kOversample + kOversample / 2 - 1;  // see the half-pixel shift in render()
    double d = scratch[r] == std::numeric_limits<int>::max() ? kNoFeature : static_cast<double>(scratch[r]);
    out[static_cast<size_t>(s) * width + x] = d * d;
  }
}

// Exact 1-D distance transform (lower envelope of parabolas) of f over 0..n-1, evaluated at
// the ascending positions `at`. Columns without a feature (infinite f) add no parabola.
void envelope(const double* f, int n, const std::vector<int>& at, std::vector<double>& result, std::vector<int>& v,
              std::vector<double>& z) {
  v.resize(n);
  z.resize(n + 1);
  int k = -1;
  for (int q = 0; q < n; ++q) {
    if (f[q] == kNoFeature) continue;
    double s = 0;
    while (k >= 0) {
      int p = v[k];
      s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
      if (s > z[k]) break;
      --k;
    }
    ++k;
    v[k] = q;
    z[k] = k == 0 ? -kNoFeature : s;
    z[k + 1] = kNoFeature;
  }
  result.resize(at.size());
  if (k < 0) {
    std::fill(result.begin(), result.end(), kNoFeature);
    return;
  }
  int j = 0;
  for (size_t i = 0; i < at.size(); ++i) {
    double pos = at[i];
    while (z[j + 1] < pos) ++j;
    double dx = pos - v[j];
    result[i] = dx * dx + f[v[j]];
  }
}

uint8_t to_byte(double distance_px) {
  double value = std::clamp(255.0 * (kEdgeValue - distance_px / kFieldRadius), 0.0, 255.0);
  return static_cast<uint8_t>(std::lround(value));
}

}  // namespace

GlyphRenderer::GlyphRenderer(FT_Face face) : face_(face) {
  if (!FT_IS_SCALABLE(face)) throw std::runtime_error("font has no outlines");
  check(FT_Set_Pixel_Sizes(face, 0, kFinePixels), "FT_Set_Pixel_Sizes");
  ascender_ = static_cast<int>(std::lround(double(face->ascender) * kEmPixels / face->units_per_EM));
}

std::optional<Glyph> GlyphRenderer::render(uint32_t codepoint) {
  FT_UInt index = FT_Get_Char_Index(face_, codepoint);
  if (index == 0) return std::nullopt;
  check(FT_Load_Glyph(face_, index, kLoadFlags), "FT_Load_Glyph");
  FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) throw std::runtime_error("glyph is not an outline");

  Glyph glyph;
  glyph.id = codepoint;
  glyph.advance = static_cast<uint32_t>(std::lround(slot->linearHoriAdvance / 65536.0 / kOversample));
  glyph.top = -ascender_;

  FT_Outline& outline = slot->outline;
  FT_BBox box{};
  check(FT_Outline_Get_BBox(&outline, &box), "FT_Outline_Get_BBox");
  if (outline.n_contours == 0 || box.xMax <= box.xMin || box.yMax <= box.yMin) return glyph;

  long x0 = floor_div(box.xMin, kUnitsPerPixel), x1 = ceil_div(box.xMax, kUnitsPerPixel);
  long y0 = floor_div(box.yMin, kUnitsPerPixel), y1 = ceil_div(box.yMax, kUnitsPerPixel);
  glyph.width = static_cast<uint32_t>(x1 - x0);
  glyph.height = static_cast<uint32_t>(y1 - y0);
  glyph.left = static_cast<int32_t>(x0);
  glyph.top = static_cast<int32_t>(y1) - ascender_;

  // Move the bordered box's lower left corner to the origin, plus half a fine pixel, so that
  // the centre of 24 px pixel (i, j from the top) lies on the centre of fine column 16i+8 and
  // fine row 16j+7 (rows counted from the top of the buffer).
  int hi_width = static_cast<int>(glyph.width + 2 * kBorder) * kOversample;
  int hi_height = static_cast<int>(glyph.height + 2 * kBorder) * kOversample;
  FT_Outline_Translate(&outline, -(x0 - kBorder) * kUnitsPerPixel + kHalfFinePixel,
                       -(y0 - kBorder) * kUnitsPerPixel + kHalfFinePixel);
  coverage_.assign(static_cast<size_t>(hi_width) * hi_height, 0);
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(hi_height);
  target.width = static_cast<unsigned>(hi_width);
  target.pitch = hi_width;
  target.buffer = coverage_.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  check(FT_Outline_Get_Bitmap(slot->library, &outline, &target), "FT_Outline_Get_Bitmap");

  compute_field(glyph, hi_width, hi_height);
  return glyph;
}

void GlyphRenderer::compute_field(Glyph& glyph, int hi_width, int hi_height) {
  const int cols = static_cast<int>(glyph.width) + 2 * kBorder;
  const int rows = static_cast<int>(glyph.height) + 2 * kBorder;

  column_in_.assign(static_cast<size_t>(rows) * hi_width, 0);
  column_out_.assign(static_cast<size_t>(rows) * hi_width, 0);
  std::vector<int> scratch;
  for (int x = 0; x < hi_width; ++x) {
    column_distances(coverage_, hi_width, hi_height, x, true, rows, column_in_, scratch);
    column_distances(coverage_, hi_width, hi_height, x, false, rows, column_out_, scratch);
  }

  std::vector<int> sample_x(cols);
  for (int i = 0; i < cols; ++i) sample_x[i] = i * kOversample + kOversample / 2;

  glyph.bitmap.resize(static_cast<size_t>(cols) * rows);
  std::vector<double> to_ink, to_paper, z;
  std::vector<int> v;
  for (int j = 0; j < rows; ++j) {
    envelope(&column_in_[static_cast<size_t>(j) * hi_width], hi_width, sample_x, to_ink, v, z);
    envelope(&column_out_[static_cast<size_t>(j) * hi_width], hi_width, sample_x, to_paper, v, z);
    int fine_row = j * kOversample + kOversample / 2 - 1;
    for (int i = 0; i < cols; ++i) {
      bool ink = coverage_[static_cast<size_t>(fine_row) * hi_width + sample_x[i]] >= kInkThreshold;
      // Distances run between fine pixel centres; the outline lies half a fine pixel
      // beyond the last pixel of a kind.
      double fine = ink ? -(std::sqrt(to_paper[i]) - 0.5) : std::sqrt(to_ink[i]) - 0.5;
      glyph.bitmap[static_cast<size_t>(j) * cols + i] = to_byte(fine / kOversample);
    }
  }
}

}  // namespace qv::glyphs
