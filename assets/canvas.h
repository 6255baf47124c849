#pragma once
// A cairo drawing surface for the generator, with the conversions every output needs: to a
// named image-list entry (frames, transparent colour by the game's rule) and to flat RGB pixels
// for BMP and GIF files.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dxg.h"

namespace art {

// Colours are 0xAARRGGBB (unpremultiplied) or 0xRRGGBB with an explicit alpha.
struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb FromHex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);           // t = 0 gives a, 1 gives b
Rgb Lighten(Rgb c, double amount);          // towards white
Rgb Darken(Rgb c, double amount);           // towards black
Rgb HueShift(Rgb c, double degrees);

class Canvas {
public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  cairo_t* Cr() { return cr_; }
  cairo_surface_t* Surface() { return surface_; }

  // Unpremultiplied 0xAARRGGBB; reading outside gives 0, writing outside is ignored.
  uint32_t Get(int x, int y);
  void Set(int x, int y, uint32_t argb);
  // Copies another canvas (same or smaller size) with its top-left corner at (x, y).
  void Paste(Canvas& other, int x, int y);

private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Sets a finished picture back behind the play plane: every pixel loses most of its colour and
// light and leans toward the deep-space blue, its alpha kept. Backdrop props (rocks, domes,
// falls) go through it so that what can be flown through never looks like the deadly walls.
void Recede(Canvas& canvas);

// Drawing helpers on a cairo context.
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with a vertical gradient top -> bottom and keeps the path.
void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);
// A soft radial glow centred at (x, y).
void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha);

// The transparent key colour of every keyed picture the generator writes.
constexpr uint32_t kKeyColor = 0x000000;

// Turns a canvas into an image-list entry cut into frames of frameW x frameH (0 = one frame).
// Fully transparent pixels take the key colour; opaque pixels that happen to equal it are
// nudged by one step so they are not keyed out. The transparent colour is pixel
// (0, frameH - 1) of frame 0, which must be transparent when `transparent` is set.
platform::DxgEntry ToEntry(const std::string& name, Canvas& canvas, int frameW, int frameH,
                           bool transparent = true);

// Draws `frames` frames of frameW x frameH, each on its own clipped canvas, and lays them out
// left to right, `columns` per row (0 = all in one row).
using FrameDraw = std::function<void(Canvas& frame, int index)>;
platform::DxgEntry Strip(const std::string& name, int frameW, int frameH, int frames, const FrameDraw& draw,
                         int columns = 0, bool transparent = true);

// Flat 24-bit pixels (0xRRGGBB): alpha at or above half is composed over `edge`, the rest
// becomes `key` (used for BMP and GIF files, which carry no alpha).
std::vector<uint32_t> Flatten(Canvas& canvas, uint32_t key, uint32_t edge);

}  // namespace art
