/*
 * Lays every image-list entry out on one PNG. WriteContactSheet first measures each entry with
 * Place to size the sheet. It then draws a label line for each entry, converts its pixels to a
 * cairo surface with SurfaceOf, and paints each frame onto its own checkerboard cell. Place must
 * give the same answer in both passes, because the second pass fills the height the first pass
 * summed. Entries with no size are skipped in both passes. Entries whose pixel count does not
 * match width times height are skipped only while drawing, so their reserved height stays unused
 * at the bottom.
 */
#include "assets/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

namespace {

// Fixed sheet width; the number of columns for each entry comes from how many cells fit inside it
// once both margins are taken off.
constexpr int kSheetWidth = 1500;
constexpr int kMargin = 10;
constexpr int kGap = 3;
// Height reserved for each entry's label line; the text baseline sits 12 pixels below its top.
constexpr int kLabel = 16;

// Small pictures are shown twice as large so their pixels can be judged.
int ScaleOf(const platform::DxgEntry& e) {
  // Both frame sides must be at most 40: a 40x40 frame is shown at 80x80, while a 41x20 frame
  // stays at 1x.
  return (e.frameWidth <= 40 && e.frameHeight <= 40) ? 2 : 1;
}

// A frame size of 0 or less means the whole picture is one frame.
int FrameW(const platform::DxgEntry& e) { return e.frameWidth > 0 ? e.frameWidth : e.width; }
int FrameH(const platform::DxgEntry& e) { return e.frameHeight > 0 ? e.frameHeight : e.height; }

struct Placement {
  int columns = 1, rows = 1;   // frames per sheet row, sheet rows
  int cellW = 0, cellH = 0;    // one shown frame with its gap
};

// Example: a 160x32 entry with 32x32 frames is shown at scale 2, so each cell is 67x67 and there
// are 5 frames. The sheet has room for 1480 / 67 = 22 columns, clamped to 5, which gives one row.
Placement Place(const platform::DxgEntry& e) {
  Placement p;
  const int s = ScaleOf(e);
  // The floors of 1 keep the divisions below from dividing by zero, and a frame larger than the
  // picture still counts as one frame.
  const int fw = std::max(1, FrameW(e)), fh = std::max(1, FrameH(e));
  const int frames = std::max(1, (e.width / fw) * (e.height / fh));
  p.cellW = fw * s + kGap;
  p.cellH = fh * s + kGap;
  // At least one column even when a single cell is wider than the sheet, and never more columns
  // than there are frames.
  p.columns = std::clamp((kSheetWidth - 2 * kMargin) / p.cellW, 1, frames);
  // Ceiling division: 7 frames in 3 columns need 3 rows.
  p.rows = (frames + p.columns - 1) / p.columns;
  return p;
}

// Builds a premultiplied ARGB32 surface, the layout cairo's image format uses, from the entry's
// unpremultiplied 0xAARRGGBB pixels. The caller owns the surface and destroys it.
cairo_surface_t* SurfaceOf(const platform::DxgEntry& e) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, e.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < e.height; ++y) {
    for (int x = 0; x < e.width; ++x) {
      uint32_t p = e.pixels[static_cast<size_t>(y) * e.width + x];
      // In keyed entries, pixels of the transparent colour become fully clear by dropping their
      // alpha, whatever alpha was stored.
      if (e.transparent && (p & 0xffffff) == e.transparentColor) p &= 0x00ffffff;
      const uint32_t a = p >> 24;
      // Premultiplies with rounding: a channel of 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100.
      auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) =
          (a << 24) | (pre((p >> 16) & 255) << 16) | (pre((p >> 8) & 255) << 8) | pre(p & 255);
    }
  }
  // Tells cairo that its pixel memory was written directly, so that later painting from this
  // surface sees the new data.
  cairo_surface_mark_dirty(s);
  return s;
}

// Paints an 8-pixel two-tone checkerboard clipped to the cell, so transparent parts of a frame
// stay visible. The save and restore pair removes the clip afterwards.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.2);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.22, 0.22, 0.27);
  for (int j = 0; j * 8 < h; ++j) {
    // Odd rows start one square to the right, which makes the squares alternate.
    for (int i = (j & 1); i * 8 < w; i += 2) cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

bool WriteContactSheet(const std::vector<platform::DxgEntry>& entries, const std::string& pngPath) {
  // First pass: the total height, built from the same placement the drawing pass uses.
  int height = kMargin;
  for (const auto& e : entries) {
    if (e.width <= 0 || e.height <= 0) continue;
    const Placement p = Place(e);
    height += kLabel + p.rows * p.cellH + kMargin;
  }
  // Capped at 32000 pixels, which stays under cairo's limit on image size; entries past the cap
  // are dropped by the check in the drawing loop.
  height = std::clamp(height, 2 * kMargin, 32000);

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.07, 0.07, 0.09);
  cairo_paint(cr);
  // Names a font family through cairo's toy text API; if the family is missing, a substitute is
  // used.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);

  int y = kMargin;
  for (const auto& e : entries) {
    if (e.width <= 0 || e.height <= 0 || e.pixels.size() != static_cast<size_t>(e.width) * e.height) {
      continue;
    }
    const Placement p = Place(e);
    // Stops at the first entry that would run past the bottom, which can only happen once the
    // height has been capped.
    if (y + kLabel + p.rows * p.cellH > height) break;
    const int fw = std::max(1, FrameW(e)), fh = std::max(1, FrameH(e));
    const int across = std::max(1, e.width / fw);
    const int frames = across * std::max(1, e.height / fh);
    // snprintf cuts an overlong label at 255 characters instead of overflowing.
    char label[256];
    std::snprintf(label, sizeof label, "%s   %dx%d   frame %dx%d   %d frame%s%s", e.name.c_str(),
                  e.width, e.height, fw, fh, frames, frames == 1 ? "" : "s",
                  e.transparent ? "   keyed" : "");
    cairo_set_source_rgb(cr, 0.95, 0.85, 0.4);
    cairo_move_to(cr, kMargin, y + 12);
    cairo_show_text(cr, label);
    y += kLabel;

    cairo_surface_t* pic = SurfaceOf(e);
    const int s = ScaleOf(e);
    // Frames are numbered row by row across the source picture and placed row by row across the
    // sheet, usually with a different number per row.
    for (int f = 0; f < frames; ++f) {
      const int cx = kMargin + (f % p.columns) * p.cellW;
      const int cy = y + (f / p.columns) * p.cellH;
      Checker(cr, cx, cy, fw * s, fh * s);
      cairo_save(cr);
      cairo_rectangle(cr, cx, cy, fw * s, fh * s);
      cairo_clip(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, s, s);
      // Offsets the whole picture so that frame f, at column f % across and row f / across of the
      // source, lands on the cell's origin; the clip hides its neighbours.
      cairo_set_source_surface(cr, pic, -(f % across) * fw, -(f / across) * fh);
      // Nearest filtering keeps doubled pixels as sharp squares instead of blurring them.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(pic);
    y += p.rows * p.cellH + kMargin;
  }

  cairo_destroy(cr);
  // True only when cairo reports that the PNG was written.
  const bool ok = cairo_surface_write_to_png(sheet, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(sheet);
  return ok;
}
