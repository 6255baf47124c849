/*
 * Colour arithmetic on Rgb doubles, a Canvas that owns a cairo ARGB32 image surface and its
 * drawing context, cairo path helpers, and conversion of canvases into platform::DxgEntry
 * pictures. Cairo stores pixels premultiplied by alpha, so Get and Set convert to and from plain
 * 0xAARRGGBB, flushing and marking the surface around direct access. ToEntry, Flatten and Recede
 * read through Get. Strip draws each frame on its own canvas, pastes it into a sheet and hands the
 * sheet to ToEntry, which applies the key colour and checks the corner pixel.
 */
#include "assets/canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {

// Example: 0xff8000 gives (1, 128/255 ≈ 0.502, 0).
Rgb FromHex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside extrapolate.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Lighten(Rgb c, double amount) { return Mix(c, {1, 1, 1}, amount); }
Rgb Darken(Rgb c, double amount) { return Mix(c, {0, 0, 0}, amount); }

// Rotates the colour about the (1, 1, 1) axis. At 120 degrees cos is -0.5 and k = s = 0.5, so red
// (1, 0, 0) becomes green (0, 1, 0) and green becomes blue. Results are clamped to 0..1.
Rgb HueShift(Rgb c, double degrees) {
  // Rotation about the grey axis keeps the lightness roughly and is exact enough for palettes.
  const double a = degrees * M_PI / 180.0;
  const double cosA = std::cos(a), sinA = std::sin(a);
  const double k = (1.0 - cosA) / 3.0, s = std::sqrt(1.0 / 3.0) * sinA;
  auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return {clamp(c.r * (cosA + k) + c.g * (k - s) + c.b * (k + s)),
          clamp(c.r * (k + s) + c.g * (cosA + k) + c.b * (k - s)),
          clamp(c.r * (k - s) + c.g * (k + s) + c.b * (cosA + k))};
}

// The canvas owns the surface and the context and releases both in the destructor. A new image
// surface starts fully transparent.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

uint32_t Canvas::Get(int x, int y) {
  // Out-of-range reads return 0, and so does any pixel with alpha 0, whatever its colour bytes.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Flushing makes pending cairo drawing land in memory before the direct read.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Undoes premultiplication with rounding, capped at 255. A stored 64 at alpha 128 gives (64·255
  // + 64) / 128 = 128.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
}

void Canvas::Set(int x, int y, uint32_t argb) {
  // Writes outside the canvas are ignored.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint32_t a = argb >> 24;
  // Premultiplies with rounding: 200 at alpha 128 gives (200·128 + 127) / 255 = 100.
  auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
  *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) =
      (a << 24) | (pre((argb >> 16) & 255) << 16) | (pre((argb >> 8) & 255) << 8) | pre(argb & 255);
  // Marking the surface dirty tells cairo its memory changed, so later drawing and reads see the
  // new pixel.
  cairo_surface_mark_dirty(surface_);
}

void Canvas::Paste(Canvas& other, int x, int y) {
  // Composites other over this canvas at (x, y). save/restore keeps the caller's source.
  cairo_save(cr_);
  cairo_set_source_surface(cr_, other.Surface(), x, y);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side. The new sub-path keeps the shape from joining
  // any current point.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
  cairo_set_source(cr, p);
  // fill_preserve keeps the path, so callers can stroke the same shape afterwards.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
}

void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
  if (radius <= 0) return;
  // Alpha falls to 45% at 0.35 of the radius, 10% at 0.7 and 0 at the edge. The arc path is filled
  // and consumed.
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.35, c.r, c.g, c.b, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 0.7, c.r, c.g, c.b, alpha * 0.1);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

platform::DxgEntry ToEntry(const std::string& name, Canvas& canvas, int frameW, int frameH,
                           bool transparent) {
  platform::DxgEntry e;
  e.name = name;
  e.width = canvas.Width();
  e.height = canvas.Height();
  // A frame size of 0 or less makes the whole canvas one frame.
  e.frameWidth = frameW > 0 ? frameW : e.width;
  e.frameHeight = frameH > 0 ? frameH : e.height;
  e.transparent = transparent;
  e.transparentColor = kKeyColor;
  e.pixels.resize(static_cast<size_t>(e.width) * e.height);
  for (int y = 0; y < e.height; ++y) {
    for (int x = 0; x < e.width; ++x) {
      uint32_t p = canvas.Get(x, y);
      // In a keyed picture, fully transparent pixels become the key colour. A visible pixel whose
      // colour equals the key becomes 0x010101 with its alpha kept, so only background reads as
      // key.
      if (transparent) {
        if ((p >> 24) == 0) {
          p = kKeyColor;
        } else if ((p & 0xffffff) == kKeyColor) {
          p = (p & 0xff000000u) | 0x010101u;
        }
      }
      e.pixels[static_cast<size_t>(y) * e.width + x] = p;
    }
  }
  // Reads pixel (0, frameHeight - 1), the first frame's bottom-left, after conversion and throws
  // unless its top byte is zero.
  if (transparent && (e.pixels[static_cast<size_t>(e.frameHeight - 1) * e.width] >> 24) != 0) {
    throw std::runtime_error("picture " + name + ": pixel (0, frame height - 1) is not background");
  }
  // Unkeyed pictures instead record that pixel's colour as the transparent colour.
  if (!transparent) {
    e.transparentColor = e.pixels[static_cast<size_t>(e.frameHeight - 1) * e.width] & 0xffffff;
  }
  return e;
}

platform::DxgEntry Strip(const std::string& name, int frameW, int frameH, int frames, const FrameDraw& draw,
                         int columns, bool transparent) {
  // Example: 4 frames with columns 3 give 3 columns and 2 rows, with frame 3 at (0, frameH).
  // Columns of 0 or less put every frame in one row.
  const int cols = columns > 0 ? std::min(columns, frames) : frames;
  const int rows = (frames + cols - 1) / cols;
  Canvas sheet(frameW * cols, frameH * rows);
  for (int i = 0; i < frames; ++i) {
    // A fresh canvas per frame keeps one frame's drawing from spilling into its neighbours.
    Canvas frame(frameW, frameH);
    draw(frame, i);
    sheet.Paste(frame, (i % cols) * frameW, (i / cols) * frameH);
  }
  return ToEntry(name, sheet, frameW, frameH, transparent);
}

std::vector<uint32_t> Flatten(Canvas& canvas, uint32_t key, uint32_t edge) {
  std::vector<uint32_t> out(static_cast<size_t>(canvas.Width()) * canvas.Height());
  const Rgb e = FromHex(edge);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint32_t p = canvas.Get(x, y);
      // Pixels under half opacity become key. The rest are blended over the edge colour by their
      // alpha and returned without alpha, with the low bit flipped if the result equals key. A red
      // pixel at alpha 0.75 over a black edge gives 0xbf0000.
      const double a = (p >> 24) / 255.0;
      uint32_t v = key;
      if (a >= 0.5) {
        const Rgb c = Mix(e, FromHex(p & 0xffffff), a);
        v = (static_cast<uint32_t>(std::lround(c.r * 255)) << 16) |
            (static_cast<uint32_t>(std::lround(c.g * 255)) << 8) |
            static_cast<uint32_t>(std::lround(c.b * 255));
        if (v == key) v ^= 0x000001;
      }
      out[static_cast<size_t>(y) * canvas.Width() + x] = v;
    }
  }
  return out;
}

// Each pixel moves 60% toward its own luminance grey, then 25% toward deep blue, then is scaled by
// 0.55, keeping its alpha. Transparent pixels are skipped, so a cleared key corner stays clear.
// White ends near (108, 108, 111).
void Recede(Canvas& canvas) {
  const Rgb deep{0.07, 0.09, 0.18};
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint32_t p = canvas.Get(x, y);
      if ((p >> 24) == 0) continue;
      const Rgb c = FromHex(p & 0xFFFFFFu);
      const double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      const Rgb faded = Mix(Mix(c, Rgb{grey, grey, grey}, 0.6), deep, 0.25);
      const auto channel = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v * 0.55, 0.0, 1.0) * 255)); };
      canvas.Set(x, y, (p & 0xFF000000u) | channel(faded.r) << 16 | channel(faded.g) << 8 | channel(faded.b));
    }
}

}  // namespace art
