/*
 * Draws map tiles as PNG images and keeps the finished ones in a cache bounded by bytes. Rendering
 * projects positions into pixels of one tile, cuts geometry to the tile plus a margin and paints
 * sea, land, borders, roads and names in that order, each over the last. Which names appear is
 * settled once per zoom for the whole world, under a mutex, so neighbouring tiles agree on a label
 * that crosses their edge. The cache has a mutex of its own and hands out shared pointers, so an
 * image in use outlives its removal.
 */
#include "raster.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace demo {

namespace {

// ---- Look ---------------------------------------------------------------------------------------

struct Colour {
  // Channels from 0 to 1, as cairo takes them.
  double r, g, b;
};
constexpr Colour hex(unsigned v) {
  // One byte per channel, red highest: 0xaad3df has red 0xaa, 170 / 255, about 0.67.
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

constexpr Colour kSea = hex(0xaad3df);
constexpr Colour kLand = hex(0xf2efe9);
constexpr Colour kBorder = hex(0x8d618b);
constexpr Colour kText = hex(0x1a1a1a);

struct RoadLook {
  int from_zoom;  // drawn from this zoom on
  Colour fill;
  Colour casing;
  double width_at_12;  // fill width in pixels at zoom 12
  bool dashed;
};

const RoadLook& look(RoadClass c) {
  static const RoadLook autobahn{5, hex(0xe892a2), hex(0xdc2a67), 5.0, false};
  static const RoadLook bundesstrasse{6, hex(0xfcd6a4), hex(0xa06b00), 4.5, false};
  static const RoadLook landstrasse{8, hex(0xf7fabf), hex(0x707d05), 3.8, false};
  static const RoadLook nebenstrasse{10, hex(0xffffff), hex(0x8f8f8f), 3.0, false};
  static const RoadLook piste{11, hex(0x996600), hex(0xffffff), 1.2, true};
  switch (c) {
    case RoadClass::autobahn: return autobahn;
    case RoadClass::bundesstrasse: return bundesstrasse;
    case RoadClass::landstrasse: return landstrasse;
    case RoadClass::nebenstrasse: return nebenstrasse;
    case RoadClass::piste: return piste;
  }
  // Reached for a value outside the enumerators; it is then drawn like a nebenstrasse.
  return nebenstrasse;
}

// Road widths grow with the zoom, between a hairline and a broad band.
double road_width(const RoadLook& l, int z) {
  // An autobahn is 5 pixels wide at zoom 12 and about 2.7 at zoom 10; at zoom 17 the formula gives
  // 22.4 and the upper limit holds it at 20.
  return std::clamp(l.width_at_12 * std::pow(1.35, z - 12), 0.6, l.width_at_12 * 4);
}

// Towns shown from a zoom on, by population; and the label size.
long long min_population(int z) {
  // Indexed by zoom, 0 to 10; the two checks below keep other values out of the table. From zoom
  // 11 on the threshold is 0.
  static constexpr long long by_zoom[] = {-1, -1, -1, -1, 1'000'000, 400'000, 150'000, 60'000, 25'000, 8'000, 2'000};
  if (z < 4) return -1;  // no names
  return z < 11 ? by_zoom[z] : 0;
}
double label_size(long long population, int z) {
  // A town of 250,000 gets 14, and 15 from zoom 12 on.
  const double base = population >= 1'000'000 ? 16 : population >= 100'000 ? 14 : population >= 10'000 ? 13 : 12;
  return base + (z >= 12 ? 1 : 0);
}
constexpr double kLabelPadding = 6;  // free pixels kept around every name
constexpr double kMeasureSize = 20;  // names are measured at this size and scaled

// ---- Owning handles -----------------------------------------------------------------------------

struct SurfaceFree {
  // These deleters let unique_ptr release the C handles on every way out of a function.
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct GObjectFree {
  void operator()(void* o) const { g_object_unref(o); }
};
struct FontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

// ---- Geometry in tile pixels --------------------------------------------------------------------

struct Pt {
  double x, y;
};

// Tile pixels of positions; everything drawn is cut to the tile plus a margin first, so that cairo
// never sees the far-away coordinates of a deep zoom.
class Frame {
 public:
  // Must exceed half the widest stroke, so that cut ends and cut edges stay out of sight: an
  // autobahn with its casing reaches 22 pixels, 11 to each side.
  static constexpr double kMargin = 32;

  explicit Frame(TileId t) : z_(t.z), ox_(double(t.x) * kTileSize), oy_(double(t.y) * kTileSize) {
    const double m = kMargin / kTileSize;
    // West, south, east, north. Tile rows count downwards, so the south edge comes from y + 1.
    // Rows are held within 0 to 2^z because there is no map beyond them.
    box_ = {lng_of(t.x - m, z_), lat_of(std::min(double(1 << z_), t.y + 1 + m), z_), lng_of(t.x + 1 + m, z_),
            lat_of(std::max(0.0, t.y - m), z_)};
  }
  Pt at(LngLat p) const { return {world_x(p.lng, z_) * kTileSize - ox_, world_y(p.lat, z_) * kTileSize - oy_}; }
  const Box& box() const { return box_; }
  int zoom() const { return z_; }
  double origin_x() const { return ox_; }
  double origin_y() const { return oy_; }

 private:
  int z_;
  double ox_, oy_;
  Box box_;
};

constexpr double kLo = -Frame::kMargin, kHi = kTileSize + Frame::kMargin;

// One pass of polygon clipping (Sutherland–Hodgman) against one edge of the frame.
template <class Inside, class Cross>
std::vector<Pt> clip_edge(const std::vector<Pt>& in, Inside inside, Cross cross) {
  std::vector<Pt> out;
  if (in.empty()) return out;
  // Starting from the last point makes the closing edge of the ring part of the pass.
  Pt prev = in.back();
  for (const Pt& cur : in) {
    const bool ci = inside(cur), pi = inside(prev);
    if (ci) {
      // Coming in, the crossing goes before the point itself; going out, only the crossing is
      // kept. This preserves the order of the ring.
      if (!pi) out.push_back(cross(prev, cur));
      out.push_back(cur);
    } else if (pi) {
      out.push_back(cross(prev, cur));
    }
    prev = cur;
  }
  return out;
}

std::vector<Pt> clip_ring(std::vector<Pt> ring) {
  const auto at_x = [](double x) {
    // clip_edge asks for a crossing only between a point inside and one outside, so the two differ
    // in this coordinate and the divisor is not zero. With x = -32, (-64, 0) to (0, 64) crosses at
    // (-32, 32).
    return [x](Pt a, Pt b) { return Pt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  const auto at_y = [](double y) {
    return [y](Pt a, Pt b) { return Pt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  ring = clip_edge(
      ring, [](Pt p) { return p.x >= kLo; }, at_x(kLo));
  ring = clip_edge(
      ring, [](Pt p) { return p.x <= kHi; }, at_x(kHi));
  ring = clip_edge(
      ring, [](Pt p) { return p.y >= kLo; }, at_y(kLo));
  ring = clip_edge(
      ring, [](Pt p) { return p.y <= kHi; }, at_y(kHi));
  return ring;
}

// The part of segment a–b inside the frame (Liang–Barsky), or nothing.
bool clip_segment(Pt& a, Pt& b) {
  // t runs from 0 at a to 1 at b, and each side of the frame narrows the visible range. For (-64,
  // 10) to (64, 10) the left side gives -32 / -128, so the line starts at t = 0.25, which is x =
  // -32.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - kLo, kHi - a.x, a.y - kLo, kHi - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: either wholly beyond it, or not limited by it. Dividing would fail
    // here.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the line enters across this side, a positive one that it leaves.
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both ends are computed before either is assigned, as a is needed for the two of them.
  const Pt start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  b = end;
  return true;
}

// Adds the visible parts of a line to the current path.
void line_path(cairo_t* cr, const Frame& f, const std::vector<LngLat>& points) {
  bool joined = false;
  Pt last{};
  // Written as i + 1 < size so that an empty line does not wrap around below zero.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Pt a = f.at(points[i]), b = f.at(points[i + 1]);
    if (!clip_segment(a, b)) {
      joined = false;
      continue;
    }
    // The path is continued where segments meet, so the corner gets the round join; after a gap a
    // new subpath begins, or a false line would bridge it.
    if (!joined || a.x != last.x || a.y != last.y) cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    last = b;
    joined = true;
  }
}

void set_colour(cairo_t* cr, Colour c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// ---- Layers -------------------------------------------------------------------------------------

void draw_land(cairo_t* cr, const Frame& f, const std::vector<Shape>& land) {
  // With even-odd a ring inside another becomes a hole, whichever way round it was drawn.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Shape& s : land) {
    if (!s.box.intersects(f.box())) continue;
    for (const auto& ring : s.rings) {
      std::vector<Pt> px;
      px.reserve(ring.size());
      for (const LngLat& p : ring) px.push_back(f.at(p));
      const std::vector<Pt> cut = clip_ring(std::move(px));
      // Fewer than three points enclose no area.
      if (cut.size() < 3) continue;
      cairo_move_to(cr, cut[0].x, cut[0].y);
      for (std::size_t i = 1; i < cut.size(); ++i) cairo_line_to(cr, cut[i].x, cut[i].y);
      cairo_close_path(cr);
    }
    // Each polygon on its own, so that overlapping polygons do not cancel out.
    set_colour(cr, kLand);
    cairo_fill(cr);
  }
}

void draw_borders(cairo_t* cr, const Frame& f, const std::vector<Polyline>& borders) {
  const int z = f.zoom();
  for (const Polyline& l : borders)
    if (l.box.intersects(f.box())) line_path(cr, f, l.punkte);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (z >= 5) {
    set_colour(cr, kBorder, 0.22);
    // The faint band beneath is 7 pixels wide at zoom 5 and stays at 12 from zoom 10. The path is
    // kept for the dashed line on top.
    cairo_set_line_width(cr, std::min(2.0 + z, 12.0));
    cairo_stroke_preserve(cr);
  }
  set_colour(cr, kBorder, 0.9);
  cairo_set_line_width(cr, z < 5 ? 0.8 : 1.4);
  const double dash[] = {z < 5 ? 3.0 : 6.0, z < 5 ? 2.0 : 3.0};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_stroke(cr);
  // The dash pattern belongs to the context and would carry over to the roads.
  cairo_set_dash(cr, nullptr, 0, 0);
}

void draw_roads(cairo_t* cr, const Frame& f, const RoadNetwork& net) {
  const int z = f.zoom();
  // Minor roads below major ones; casings of a class below the fills of the same class.
  static constexpr RoadClass order[] = {RoadClass::piste, RoadClass::nebenstrasse, RoadClass::landstrasse,
                                        RoadClass::bundesstrasse, RoadClass::autobahn};
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const RoadClass c : order) {
    const RoadLook& l = look(c);
    if (z < l.from_zoom) continue;
    bool any = false;
    for (const Road& r : net.kanten) {
      if (r.klasse != c || !r.box.intersects(f.box())) continue;
      line_path(cr, f, r.punkte);
      any = true;
    }
    if (!any) continue;
    const double w = road_width(l, z);
    if (l.dashed) {
      // Round caps would lengthen each dash by half the width at both ends; at zoom 12 that would
      // shrink the 3 pixel gaps to 1.8.
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      set_colour(cr, l.casing, 0.5);
      // Two pixels more than the fill leave one pixel of casing on each side.
      cairo_set_line_width(cr, w + 2);
      cairo_stroke_preserve(cr);
      const double dash[] = {5, 3};
      cairo_set_dash(cr, dash, 2, 0);
      set_colour(cr, l.fill);
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
      continue;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (z >= 9) {
      set_colour(cr, l.casing);
      cairo_set_line_width(cr, w + 2);
      cairo_stroke_preserve(cr);
      set_colour(cr, l.fill);
    } else {
      // Thin lines at low zoom: the stronger casing colour reads better than the pale fill.
      set_colour(cr, l.casing, 0.85);
    }
    // Shared by both branches: the fill over its casing from zoom 9, the single line below that.
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
  }
}

std::unique_ptr<PangoFontDescription, FontFree> font(double size, bool bold) {
  std::unique_ptr<PangoFontDescription, FontFree> f(pango_font_description_from_string("Noto Sans"));
  // An absolute size is in device units, so the text does not depend on a screen resolution.
  pango_font_description_set_absolute_size(f.get(), size * PANGO_SCALE);
  pango_font_description_set_weight(f.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return f;
}

void draw_labels(cairo_t* cr, const Frame& f, const std::vector<PlacedLabel>& labels) {
  std::unique_ptr<PangoLayout, GObjectFree> layout(pango_cairo_create_layout(cr));
  const double ox = f.origin_x(), oy = f.origin_y();
  for (const PlacedLabel& l : labels) {
    // Labels are placed in pixels of the whole world, so the tile is compared by its origin.
    if (l.right < ox || l.left > ox + kTileSize || l.bottom < oy || l.top > oy + kTileSize) continue;
    // Pango copies the description, so the temporary may go at the end of the statement.
    pango_layout_set_font_description(layout.get(), font(l.size, l.bold).get());
    pango_layout_set_text(layout.get(), l.town->name.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    // Centred on the town, the same way in every tile the label touches.
    cairo_move_to(cr, l.x - ox - logical.width / 2.0, l.y - oy - logical.height / 2.0);
    pango_cairo_layout_path(cr, layout.get());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 3);
    // The path is kept, so the dark fill covers the inner half of the white outline and leaves a
    // halo.
    cairo_stroke_preserve(cr);
    set_colour(cr, kText);
    cairo_fill(cr);
  }
}

// Cairo hands over the PNG in pieces, so each call appends.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

TileRenderer::TileRenderer(const World& world) : world_(world) {}

const std::vector<PlacedLabel>& TileRenderer::labels(int z) const {
  // Held while a zoom is worked out, so each is built once, and the measured extents shared by all
  // zooms are guarded too. A zoom outside labels_ makes at() throw.
  std::lock_guard lock(labels_mutex_);
  auto& slot = labels_.at(z);
  if (slot) return *slot;
  // Set before the early return, so that an empty result is remembered as well.
  slot = std::make_unique<std::vector<PlacedLabel>>();
  const long long min_pop = min_population(z);
  if (min_pop < 0 || !world_.towns) return *slot;
  if (extents_.empty()) extents_.resize(world_.towns->size());

  // Measured once per size and weight through one layout on a small surface.
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
  std::unique_ptr<PangoLayout, GObjectFree> layout(pango_cairo_create_layout(cr.get()));

  // Greedy by population over the whole world; a grid of 256-pixel cells finds the neighbours.
  std::unordered_map<long long, std::vector<std::size_t>> grid;
  // cx fills the upper half and cy the lower. The mask keeps the sign bits of a negative cy out of
  // the upper half: cx 1, cy -1 gives 0x1FFFFFFFF.
  const auto cell_key = [](long long cx, long long cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); };
  // Nothing is sorted here: the larger town gets the space because the list comes largest first.
  for (const Town& t : *world_.towns) {
    if (t.einwohner < min_pop) continue;
    PlacedLabel l;
    l.town = &t;
    l.x = world_x(t.lng, z) * kTileSize;
    l.y = world_y(t.lat, z) * kTileSize;
    l.size = label_size(t.einwohner, z);
    // Depends on the population alone, not on the zoom, so one measurement serves all zooms.
    l.bold = t.einwohner >= 100'000;
    // Each name is measured once, at the reference size; the extent grows with the font size.
    auto& extent = extents_[&t - world_.towns->data()];
    // Width 0 means not measured yet; the minimum of 1.0 below keeps even an empty name from being
    // measured again.
    if (extent.first == 0) {
      pango_layout_set_font_description(layout.get(), font(kMeasureSize, l.bold).get());
      pango_layout_set_text(layout.get(), t.name.c_str(), -1);
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout.get(), &ink, &logical);
      extent = {std::max(1.0, double(logical.width) / PANGO_SCALE), double(logical.height) / PANGO_SCALE};
    }
    // A name measured 100 wide has at size 15 a half width of 100 * 15 / 20 / 2 = 37.5.
    const double half_width = extent.first * l.size / kMeasureSize / 2,
                 half_height = extent.second * l.size / kMeasureSize / 2;
    l.left = l.x - half_width - kLabelPadding;
    l.right = l.x + half_width + kLabelPadding;
    l.top = l.y - half_height - kLabelPadding;
    l.bottom = l.y + half_height + kLabelPadding;
    // Labels near the edge of the world have negative coordinates; floor puts -10 in cell -1,
    // where a plain cast would give 0.
    const long long cx0 = static_cast<long long>(std::floor(l.left / kTileSize));
    const long long cx1 = static_cast<long long>(std::floor(l.right / kTileSize));
    const long long cy0 = static_cast<long long>(std::floor(l.top / kTileSize));
    const long long cy1 = static_cast<long long>(std::floor(l.bottom / kTileSize));
    bool free = true;
    for (long long cx = cx0; cx <= cx1 && free; ++cx)
      for (long long cy = cy0; cy <= cy1 && free; ++cy) {
        const auto it = grid.find(cell_key(cx, cy));
        if (it == grid.end()) continue;
        for (const std::size_t i : it->second) {
          const PlacedLabel& o = (*slot)[i];
          // Rectangles that just touch do not collide. Both carry the padding, so names stay at
          // least 12 pixels apart in one direction.
          if (l.left < o.right && o.left < l.right && l.top < o.bottom && o.top < l.bottom) {
            free = false;
            break;
          }
        }
      }
    if (!free) continue;
    // Entered in each cell it touches, so a later label need look only at its own cells. The grid
    // holds indices because the vector moves its elements as it grows; size() is the index this
    // label is about to get.
    for (long long cx = cx0; cx <= cx1; ++cx)
      for (long long cy = cy0; cy <= cy1; ++cy) grid[cell_key(cx, cy)].push_back(slot->size());
    slot->push_back(l);
  }
  return *slot;
}

std::string TileRenderer::render(TileId tile) const {
  const Frame f(tile);
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTileSize, kTileSize));
  // Declared after the surface, so the context is destroyed first.
  std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
  cairo_t* c = cr.get();
  set_colour(c, kSea);
  cairo_paint(c);
  if (world_.land) draw_land(c, f, *world_.land);
  if (world_.borders) draw_borders(c, f, *world_.borders);
  if (world_.roads) draw_roads(c, f, *world_.roads);
  draw_labels(c, f, labels(tile.z));
  cairo_surface_flush(surface.get());
  std::string png;
  cairo_surface_write_to_png_stream(surface.get(), append_png, &png);
  return png;
}

std::shared_ptr<const std::string> TileCache::find(TileId tile) {
  std::lock_guard lock(mutex_);
  const auto it = index_.find(key(tile));
  if (it == index_.end()) return nullptr;
  // Moves the entry to the front as the most recently used; splice keeps the iterators in index_
  // valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void TileCache::put(TileId tile, std::shared_ptr<const std::string> png) {
  std::lock_guard lock(mutex_);
  const Key k = key(tile);
  if (const auto it = index_.find(k); it != index_.end()) {
    // An older image of the same tile goes first, or its bytes would be counted twice.
    bytes_ -= it->second->second->size();
    order_.erase(it->second);
    index_.erase(it);
  }
  // The size has to be read before png is moved from.
  bytes_ += png->size();
  order_.emplace_front(k, std::move(png));
  index_[k] = order_.begin();
  // Drops from the back, the least recently used. The newest entry stays even if it alone exceeds
  // the limit.
  while (bytes_ > max_bytes_ && order_.size() > 1) {
    bytes_ -= order_.back().second->size();
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}

std::size_t TileCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t TileCache::size() const {
  std::lock_guard lock(mutex_);
  return order_.size();
}

}  // namespace demo
