/*
 * Exercises ImageList and Picture. It loads pictures from BMP files of 1, 4, 8, 16, 24 and 32
 * bits, from PNG and from GIF, and compares every pixel. It checks that unreadable files and frame
 * sizes that do not fit are refused, and covers frame cutting, keying of the transparent colour,
 * and DxgEntry lists written with WriteDxg and read back by LoadDxg. The 1-, 4- and 16-bit BMP and
 * the GIF bytes are built by hand, while the other files are written by SDL or SDL_image. Drawing
 * tests compare DrawPicture and DrawPictureAt with SDL's own copy of an equivalent texture, pixel
 * for pixel, on two Canvas renderers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/draw.h"
#include "platform/dxg.h"
#include "platform/image_list.h"
#include "platform/paths.h"
#include "tests/platform/graphics_canvas.h"

using platform::ImageList;
using platform::Picture;

namespace {

constexpr int kW = 5, kH = 3;   // odd width: every bit depth needs row padding

// Little-endian field writers for the hand-built headers; Le32 writes the low half first.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A BMP file (BITMAPINFOHEADER, no compression, bottom-up) of kW x kH values: palette indices
// for 1/4/8 bits, X1R5G5B5 values for 16 bits.
std::string BuildBmp(int bpp, const std::vector<uint32_t>& palette, const std::vector<uint32_t>& values) {
  // Rows are padded to whole 4-byte words: 5 pixels of 1 bit (5 bits) and of 4 bits (20 bits) both
  // take 4 bytes, and 5 of 16 bits (80 bits) take 12.
  const int rowBytes = ((kW * bpp + 31) / 32) * 4;
  std::string data;
  // BMP stores the bottom row first, so y counts down.
  for (int y = kH - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < kW; ++x) {
      const uint32_t v = values[y * kW + x];
      // At 1 bit the leftmost pixel takes the high bit of each byte.
      if (bpp == 1) row[x / 8] = static_cast<char>(row[x / 8] | (v << (7 - x % 8)));
      // At 4 bits the even pixel takes the high nibble.
      if (bpp == 4) row[x / 2] = static_cast<char>(row[x / 2] | (v << (x % 2 ? 0 : 4)));
      // 16-bit values go low byte first. Depth 8 is never built here, because that case is saved
      // by SDL.
      if (bpp == 16) row.replace(x * 2, 2, Le16(v));
    }
    data += row;
  }
  std::string colours;
  for (uint32_t c : palette) colours += Le32(c & 0xFFFFFF);   // B, G, R, 0 in file order
  // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette.
  const uint32_t offset = 14 + 40 + colours.size();
  // File header: size, reserved and data offset. Info header: its size of 40, width, a positive
  // height (bottom-up), one plane, bit count, no compression, data size, resolution, colours used
  // and important colours.
  return "BM" + Le32(offset + data.size()) + Le32(0) + Le32(offset) + Le32(40) + Le32(kW) + Le32(kH) +
         Le16(1) + Le16(bpp) + Le32(0) + Le32(data.size()) + Le32(2835) + Le32(2835) +
         Le32(palette.size()) + Le32(0) + colours + data;
}

// A GIF89a of kW x kH palette indices, LZW codes written 3 bits wide (a clear code after every
// two pixels keeps the code table from growing); palette index 0 is transparent.
std::string BuildGif(const std::vector<uint32_t>& palette, const std::vector<uint32_t>& indices) {
  // Logical screen of kW x kH, then the global colour table, written as three bytes R, G and B per
  // palette colour.
  std::string out = "GIF89a" + Le16(kW) + Le16(kH) + std::string("\x91\x00\x00", 3);
  for (uint32_t c : palette) {
    out += static_cast<char>((c >> 16) & 0xFF);
    out += static_cast<char>((c >> 8) & 0xFF);
    out += static_cast<char>(c & 0xFF);
  }
  out += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);   // transparent index 0
  // Image descriptor covering the whole screen from 0, 0, with no local colour table.
  out += "\x2C" + Le16(0) + Le16(0) + Le16(kW) + Le16(kH) + std::string(1, '\0');
  out += '\x02';   // minimum code size
  std::vector<int> codes;
  for (size_t i = 0; i < indices.size(); ++i) {
    // With a minimum code size of 2, code 4 is the clear code and 5 the end code, and the palette
    // indices 0 to 3 are literal codes.
    if (i % 2 == 0) codes.push_back(4);   // clear
    codes.push_back(static_cast<int>(indices[i]));
  }
  codes.push_back(5);   // end of information
  std::string packed;
  uint32_t bits = 0;
  int count = 0;
  // Packs codes least significant bit first and flushes whole bytes. 15 pixels give 8 clears + 15
  // indices + 1 end = 24 codes of 3 bits, which is exactly 9 bytes.
  for (int code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += 3;
    while (count >= 8) {
      packed += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) packed += static_cast<char>(bits & 0xFF);
  // One data sub-block led by its length byte, then the zero terminator block and the trailer. One
  // sub-block holds at most 255 bytes, far more than these 9.
  out += static_cast<char>(packed.size()) + packed + std::string(1, '\0') + "\x3B";
  return out;
}

// Records a test failure if the write fails, but returns the path either way.
std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + "/" + name;
  EXPECT_TRUE(platform::WriteFileBytes(path, bytes));
  return path;
}

// Takes the surface and frees it after saving, whether or not the save succeeds.
std::string SaveWithSdl(const std::string& name, SDL_Surface* surface, bool png) {
  const std::string path = testing::TempDir() + "/" + name;
  EXPECT_EQ(png ? IMG_SavePNG(surface, path.c_str()) : SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(surface);
  return path;
}

// Maps each 0xAARRGGBB value into the surface's own format; the caller owns the returned surface.
SDL_Surface* SurfaceOf(Uint32 format, int depth, const std::vector<uint32_t>& argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, depth, format);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = argb[y * kW + x];
      const Uint32 v = SDL_MapRGBA(s->format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
      auto* at = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
      SDL_memcpy(at, &v, s->format->BytesPerPixel);   // little-endian: the low bytes
    }
  }
  return s;
}

const std::vector<uint32_t> kPalette = {0x102030, 0xF0E0D0, 0x00FF00, 0x0000FF};

// The pattern is (x + 2y) mod colours. With 4 colours, rows 0 and 2 are 0 1 2 3 0 and row 1 is 2 3
// 0 1 2; with 2 colours every row is 0 1 0 1 0.
std::vector<uint32_t> Indices(int colours) {
  std::vector<uint32_t> v;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) v.push_back((x + 2 * y) % colours);
  return v;
}

std::vector<uint32_t> Opaque(const std::vector<uint32_t>& indices) {
  std::vector<uint32_t> v;
  for (uint32_t i : indices) v.push_back(0xFF000000u | kPalette[i]);
  return v;
}

// For example 31 gives 255 and 16 gives 131.
uint32_t Expand5(uint32_t v) { return v * 255 / 31; }   // SDL widens 5-bit channels this way

struct FileCase {
  std::string label;
  std::function<std::string()> write;   // returns the path
  std::vector<uint32_t> expected;       // 0xAARRGGBB, rows top to bottom
};

std::vector<FileCase> FileCases() {
  std::vector<FileCase> cases;
  cases.push_back({"bmp1", [] { return WriteTemp("p1.bmp", BuildBmp(1, {kPalette[0], kPalette[1]}, Indices(2))); },
                   Opaque(Indices(2))});
  cases.push_back({"bmp4", [] { return WriteTemp("p4.bmp", BuildBmp(4, kPalette, Indices(4))); }, Opaque(Indices(4))});
  std::vector<uint32_t> values16, expected16;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Each channel stays within 0..31 and the top bit stays 0, as X1R5G5B5 needs.
      const uint32_t r = (x * 7) % 32, g = (y * 11 + 3) % 32, b = ((x + y) * 5) % 32;
      values16.push_back((r << 10) | (g << 5) | b);
      expected16.push_back(0xFF000000u | (Expand5(r) << 16) | (Expand5(g) << 8) | Expand5(b));
    }
  }
  cases.push_back({"bmp16", [values16] { return WriteTemp("p16.bmp", BuildBmp(16, {}, values16)); }, expected16});
  cases.push_back({"bmp8",
                   [] {
                     SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 8, SDL_PIXELFORMAT_INDEX8);
                     SDL_Color colours[4];
                     for (int i = 0; i < 4; ++i)
                       colours[i] = {Uint8(kPalette[i] >> 16), Uint8(kPalette[i] >> 8), Uint8(kPalette[i]), 255};
                     SDL_SetPaletteColors(s->format->palette, colours, 0, 4);
                     const auto idx = Indices(4);
                     for (int y = 0; y < kH; ++y)
                       for (int x = 0; x < kW; ++x) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = idx[y * kW + x];
                     return SaveWithSdl("p8.bmp", s, false);
                   },
                   Opaque(Indices(4))});
  std::vector<uint32_t> rich;
  // For i up to 14, i * 0x110D07 stays within 24 bits with no carry between channels (at most EE,
  // B6, 62). This gives 15 distinct opaque colours.
  for (int i = 0; i < kW * kH; ++i) rich.push_back(0xFF000000u | (i * 0x110D07u));
  cases.push_back({"bmp24", [rich] { return SaveWithSdl("p24.bmp", SurfaceOf(SDL_PIXELFORMAT_RGB24, 24, rich), false); },
                   rich});
  std::vector<uint32_t> withAlpha = rich;
  // One translucent pixel checks that 32-bit BMP and PNG both keep alpha.
  withAlpha[3] = 0x80A0B0C0u;
  cases.push_back({"bmp32", [withAlpha] { return SaveWithSdl("p32.bmp", SurfaceOf(SDL_PIXELFORMAT_ARGB8888, 32, withAlpha), false); },
                   withAlpha});
  cases.push_back({"png", [withAlpha] { return SaveWithSdl("p.png", SurfaceOf(SDL_PIXELFORMAT_ARGB8888, 32, withAlpha), true); },
                   withAlpha});
  std::vector<uint32_t> gifExpected = Opaque(Indices(4));
  for (size_t i = 0; i < gifExpected.size(); ++i)
    if (Indices(4)[i] == 0) gifExpected[i] &= 0x00FFFFFFu;   // the transparent index reads alpha 0
  cases.push_back({"gif", [] { return WriteTemp("p.gif", BuildGif(kPalette, Indices(4))); }, gifExpected});
  return cases;
}

TEST(ImageListFiles, EveryFormatReadsItsRealPixels) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.label);
    ImageList list;
    std::string error;
    // Names go in with mixed case and are looked up in capitals, so Find ignores case.
    ASSERT_TRUE(list.AddFromFile("Pic_" + c.label, c.write(), 0, 0, &error)) << error;
    Picture* p = list.Find("PIC_" + c.label);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Width(), kW);
    ASSERT_EQ(p->Height(), kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) EXPECT_EQ(p->PixelAt(x, y), c.expected[y * kW + x]) << x << "," << y;
    // One frame: the transparent colour is the pixel at the left of the last row.
    EXPECT_EQ(p->FrameCount(), 1);
    EXPECT_EQ(p->TransparentColor(), c.expected[(kH - 1) * kW] & 0xFFFFFFu);
  }
}

TEST(ImageListFiles, UnreadableFilesFailWithTheirName) {
  // Entry 4 of FileCases is the 24-bit BMP; its first 30 bytes make the header-only case.
  const std::string bmp24 = FileCases()[4].write();
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(bmp24, bytes));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing", testing::TempDir() + "/does_not_exist.bmp"},
      {"text", WriteTemp("text.bmp", "this is not a picture")},
      {"empty", WriteTemp("empty.png", "")},
      {"header only", WriteTemp("header.bmp", bytes.substr(0, 30))},
  };
  for (const auto& [label, path] : cases) {
    SCOPED_TRACE(label);
    ImageList list;
    std::string error;
    EXPECT_FALSE(list.AddFromFile("x", path, 0, 0, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A failed load adds nothing to the list.
    EXPECT_EQ(list.Count(), 0u);
  }
}

TEST(ImageListFiles, FrameSizesThatDoNotFitAreRefused) {
  const std::string path = FileCases()[4].write();
  // A width of 6 or a height of 4 is larger than the 5 x 3 picture, and negative sizes are refused
  // too. The 0, 0 used elsewhere takes the whole picture as one frame.
  for (auto [fw, fh] : std::vector<std::pair<int, int>>{{6, 3}, {5, 4}, {-1, 3}, {2, -2}}) {
    ImageList list;
    std::string error;
    EXPECT_FALSE(list.AddFromFile("x", path, fw, fh, &error)) << fw << "x" << fh;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

TEST(Picture, FramesRunAcrossThenDownAndWrap) {
  std::vector<uint32_t> px(8 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i);
  // An 8 x 4 picture of 4 x 2 frames. Each pixel's value is its index, so a colour names its
  // position.
  auto p = graphics_test::MakePicture("f", 8, 4, px, 4, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->FrameCount(), 4);
  const std::vector<std::pair<int, SDL_Rect>> cases = {
      {0, {0, 0, 4, 2}}, {1, {4, 0, 4, 2}}, {2, {0, 2, 4, 2}}, {3, {4, 2, 4, 2}}, {5, {4, 0, 4, 2}}, {-1, {4, 2, 4, 2}}};
  for (const auto& [frame, r] : cases) {
    const SDL_Rect got = p->FrameRect(frame);
    EXPECT_TRUE(got.x == r.x && got.y == r.y && got.w == r.w && got.h == r.h) << "frame " << frame;
  }
  // Transparent colour: pixel (0, frameHeight - 1) of frame 0, and it follows a re-cut.
  EXPECT_EQ(p->TransparentColor(), 8u);
  ASSERT_TRUE(p->SetFrameSize(2, 4));
  EXPECT_EQ(p->FrameCount(), 4);
  EXPECT_EQ(p->TransparentColor(), 24u);
  // A width of 9 is wider than the picture, so the cut is refused and the old frame width of 2
  // stays.
  EXPECT_FALSE(p->SetFrameSize(9, 1));
  EXPECT_EQ(p->FrameWidth(), 2);
}

TEST(Picture, PixelAtClampsIntoThePicture) {
  auto p = graphics_test::MakePicture("c", 2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  // Each coordinate is clamped on its own, to 0 or to the last row or column.
  EXPECT_EQ(p->PixelAt(-5, -5), 0xFF000001u);
  EXPECT_EQ(p->PixelAt(9, 0), 0xFF000002u);
  EXPECT_EQ(p->PixelAt(0, 9), 0xFF000003u);
  EXPECT_EQ(p->PixelAt(9, 9), 0xFF000004u);
}

TEST(Picture, TransparentColourIsKeyedOutWhenDrawn) {
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, key = 0xFFFF00FF;
  auto p = graphics_test::MakePicture("k", 2, 2, {red, green, key, key});
  graphics_test::Canvas canvas(4, 4);
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent);
    p->SetTransparent(transparent);
    canvas.Fill(0x0000FF);
    // Draws frame 0 at 0, 0. The key is magenta, the frame's bottom-left pixel, which fills the
    // whole bottom row.
    ASSERT_TRUE(platform::DrawPictureAt(canvas.Renderer(), *p, 0, 0, 0));
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(canvas.Pixel(0, 1), transparent ? 0x0000FFu : 0xFF00FFu);
    EXPECT_EQ(canvas.Pixel(1, 1), transparent ? 0x0000FFu : 0xFF00FFu);
  }
  // The pixels in memory keep the real colour.
  EXPECT_EQ(p->PixelAt(0, 1), key);
}

// A frame whose keyed pixels are all opaque is copied without blending; one key pixel or one
// translucent pixel makes it blend. The copy and the blend give the same picture.
TEST(Picture, OpaqueFramesAreKnownFromTheKeyedPixelsAndDrawTheSame) {
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, key = 0xFFFF00FF, half = 0x80FFFFFF;
  // Three 2 x 2 frames: the key colour (frame 0's bottom-left pixel), all opaque, one translucent.
  auto p = graphics_test::MakePicture("o", 6, 2, {red, green, red, green, red, half,  //
                                                  key, red, green, red, green, red},
                                      2, 2);
  graphics_test::Canvas canvas(4, 4);
  EXPECT_FALSE(p->FrameOpaque(1)) << "not known before a texture is made";
  // Drawing creates the texture, and with it the per-frame opacity that the checks below read.
  ASSERT_TRUE(platform::DrawPictureAt(canvas.Renderer(), *p, 0, 0, 0));
  EXPECT_FALSE(p->FrameOpaque(0));
  EXPECT_TRUE(p->FrameOpaque(1));
  EXPECT_FALSE(p->FrameOpaque(2));
  EXPECT_TRUE(p->FrameOpaque(4)) << "wraps as the frame rectangles do";
  p->SetTransparent(false);
  ASSERT_TRUE(platform::DrawPictureAt(canvas.Renderer(), *p, 0, 0, 0));
  EXPECT_TRUE(p->FrameOpaque(0)) << "the key no longer applies";

  // Over blue: the opaque frame replaces what is there at full strength and blends at half.
  for (int alpha : {255, 128}) {
    SCOPED_TRACE(alpha);
    canvas.Fill(0x0000FF);
    platform::DrawParams params;
    params.mode = alpha == 255 ? platform::DrawMode::Normal : platform::DrawMode::Alpha;
    params.alpha = alpha;
    // Frame 1 is all opaque; drawn at 1, 1 it leaves pixel 0, 0 blue.
    ASSERT_TRUE(platform::DrawPictureAt(canvas.Renderer(), *p, 1, 1, 1, params));
    EXPECT_EQ(canvas.Pixel(0, 0), 0x0000FFu);
    if (alpha == 255) {
      EXPECT_EQ(canvas.Pixel(1, 1), 0xFF0000u);
      EXPECT_EQ(canvas.Pixel(2, 1), 0x00FF00u);
    } else {
      // At half alpha, red 255 over blue 255 gives about 128 red and 127 blue.
      EXPECT_NEAR(graphics_test::Red(canvas.Pixel(1, 1)), 128, 2);
      EXPECT_NEAR(graphics_test::Blue(canvas.Pixel(1, 1)), 127, 2);
    }
  }
}

TEST(Picture, ScaledFramesDrawAsTheRendererWouldScaleThem) {
  // A 7 x 5 frame (the second of two) with keyed, translucent and opaque pixels, drawn stretched
  // and shrunk in every mode, twice (the second time from the kept scaled copy), against SDL's own
  // scaling of the frame from a texture of the same keyed pixels.
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 14; ++x)
      pixels.push_back((x + y) % 4 == 0 ? 0xFF000000u : (x * y) % 3 == 0 ? 0x80306090u : 0xFF000000u | (x * 18) << 16 | (y * 50) << 8 | 0x40);
  pixels[4 * 14] = 0xFF000000u;   // frame 0's bottom-left pixel: black is the key
  auto p = graphics_test::MakePicture("s", 14, 5, pixels, 7, 5);
  SDL_Surface* keyed = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint32_t v = pixels[y * 14 + 7 + x];
      // The reference keys by zero RGB and makes those pixels fully transparent, so its texture
      // needs no colour key.
      static_cast<uint32_t*>(keyed->pixels)[y * keyed->pitch / 4 + x] = (v & 0xFFFFFFu) == 0 ? 0 : v;
    }
  // Stretched to 23 x 11, shrunk to 4 x 3, and 30 x 9 starting left of the canvas, so part of it
  // is clipped.
  const SDL_Rect sizes[] = {{3, 2, 23, 11}, {1, 1, 4, 3}, {-5, 2, 30, 9}};
  const platform::DrawMode modes[] = {platform::DrawMode::Normal, platform::DrawMode::Alpha, platform::DrawMode::Additive};
  for (const SDL_Rect& dst : sizes) {
    for (platform::DrawMode mode : modes) {
      SCOPED_TRACE(std::to_string(dst.w) + "x" + std::to_string(dst.h) + " mode " + std::to_string(static_cast<int>(mode)));
      platform::DrawParams params;
      params.mode = mode;
      params.alpha = 150;
      graphics_test::Canvas ours(32, 16), theirs(32, 16);
      SDL_Texture* texture = SDL_CreateTextureFromSurface(theirs.Renderer(), keyed);
      SDL_SetTextureBlendMode(texture, mode == platform::DrawMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
      SDL_SetTextureAlphaMod(texture, mode == platform::DrawMode::Normal ? 255 : 150);
      // The second pass must match too, drawn from whatever the first pass kept.
      for (int pass = 0; pass < 2; ++pass) {
        ours.Fill(0x406080);
        theirs.Fill(0x406080);
        ASSERT_TRUE(platform::DrawPicture(ours.Renderer(), *p, 1, dst, params));
        ASSERT_EQ(SDL_RenderCopy(theirs.Renderer(), texture, nullptr, &dst), 0);
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 32; ++x) ASSERT_EQ(ours.Pixel(x, y), theirs.Pixel(x, y)) << x << "," << y << " pass " << pass;
      }
      SDL_DestroyTexture(texture);
      p->ReleaseTextures(ours.Renderer());   // before its renderer goes
    }
  }
  SDL_FreeSurface(keyed);
}

TEST(Picture, SparseFramesDrawOnlyTheirPartsWithTheSamePixels) {
  // Two 62 x 46 frames (sizes that are not whole 4 x 4 blocks): a dense one, and a sparse one with a
  // few dots, one translucent, some on its right and bottom edges. Each is drawn in every mode at
  // places inside and across the canvas's edges, against SDL's copy of the whole frame.
  constexpr int kFw = 62, kFh = 46;
  // Frame 0 is dense except its left column and bottom row, which stay black. Frame 1 stays black
  // except the dots.
  std::vector<uint32_t> pixels(2 * kFw * kFh, 0xFF000000u);   // black: the key
  auto at = [&](int frame, int x, int y) -> uint32_t& { return pixels[y * 2 * kFw + frame * kFw + x]; };
  for (int y = 0; y < kFh - 1; ++y)
    for (int x = 1; x < kFw; ++x) at(0, x, y) = 0xFF000000u | (x * 8) << 16 | (y * 11) << 8 | 0x30;
  const SDL_Point dots[] = {{2, 3}, {17, 0}, {61, 20}, {5, 45}, {61, 45}, {30, 30}};
  for (const SDL_Point& d : dots) at(1, d.x, d.y) = 0xFFE0C0A0u;
  // The dot at 30, 30 is made translucent.
  at(1, 30, 30) = 0x80F02010u;
  auto p = graphics_test::MakePicture("sparse", 2 * kFw, kFh, pixels, kFw, kFh);
  SDL_Surface* keyed = SDL_CreateRGBSurfaceWithFormat(0, 2 * kFw, kFh, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kFh; ++y)
    for (int x = 0; x < 2 * kFw; ++x) {
      const uint32_t v = pixels[y * 2 * kFw + x];
      static_cast<uint32_t*>(keyed->pixels)[y * keyed->pitch / 4 + x] = (v & 0xFFFFFFu) == 0 ? 0 : v;
    }
  // Placed inside the canvas, across its top-left corner, across its bottom-right corner (50 + 62
  // > 80), and mostly off its left edge.
  const SDL_Point places[] = {{4, 3}, {-7, -5}, {50, 40}, {-61, 6}};
  const platform::DrawMode modes[] = {platform::DrawMode::Normal, platform::DrawMode::Alpha, platform::DrawMode::Additive};
  for (int frame = 0; frame < 2; ++frame) {
    for (const SDL_Point& place : places) {
      for (platform::DrawMode mode : modes) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " at " + std::to_string(place.x) + "," + std::to_string(place.y) +
                     " mode " + std::to_string(static_cast<int>(mode)));
        platform::DrawParams params;
        params.mode = mode;
        params.alpha = 150;
        graphics_test::Canvas ours(80, 60), theirs(80, 60);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(theirs.Renderer(), keyed);
        SDL_SetTextureBlendMode(texture, mode == platform::DrawMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, mode == platform::DrawMode::Normal ? 255 : 150);
        ours.Fill(0x406080);
        theirs.Fill(0x406080);
        ASSERT_TRUE(platform::DrawPictureAt(ours.Renderer(), *p, frame, place.x, place.y, params));
        const SDL_Rect src{frame * kFw, 0, kFw, kFh}, dst{place.x, place.y, kFw, kFh};
        ASSERT_EQ(SDL_RenderCopy(theirs.Renderer(), texture, &src, &dst), 0);
        for (int y = 0; y < 60; ++y)
          for (int x = 0; x < 80; ++x) ASSERT_EQ(ours.Pixel(x, y), theirs.Pixel(x, y)) << x << "," << y;
        SDL_DestroyTexture(texture);
        p->ReleaseTextures(ours.Renderer());   // before its renderer goes
      }
    }
  }
  SDL_FreeSurface(keyed);
  EXPECT_TRUE(p->SparseParts(0).empty()) << "a dense frame is blended whole";
  int area = 0;
  for (const SDL_Rect& part : p->SparseParts(1)) area += part.w * part.h;
  EXPECT_GT(area, 0);
  // Less than a quarter of the 62 x 46 = 2852-pixel frame, so under 713 pixels.
  EXPECT_LT(area, kFw * kFh / 4) << "the sparse frame is drawn in parts";
}

// Two entries over the same 8 x 4 pixels. Nave1 is cut into two 4 x 4 frames and has a stored
// transparent colour. Fondo is one whole frame, not transparent, and has one translucent pixel.
std::vector<platform::DxgEntry> DxgSample() {
  platform::DxgEntry a;
  a.name = "Nave1";
  a.width = 8;
  a.height = 4;
  a.frameWidth = 4;
  a.frameHeight = 4;
  a.transparentColor = 0x00FF00;
  for (int i = 0; i < 32; ++i) a.pixels.push_back(0xFF000000u | (i * 0x010203u));
  platform::DxgEntry b = a;
  b.name = "Fondo";
  b.frameWidth = b.frameHeight = 0;
  b.transparent = false;
  b.pixels[5] = 0x7F123456;
  return {a, b};
}

TEST(ImageListDxg, LoadsEveryPictureWithItsFramesAndTransparency) {
  const std::string path = testing::TempDir() + "/list.dxg";
  ASSERT_TRUE(platform::WriteDxg(path, DxgSample()));
  ImageList list;
  std::string error;
  ASSERT_TRUE(list.LoadDxg(path, &error)) << error;
  ASSERT_EQ(list.Count(), 2u);
  Picture* nave = list.Find("nAVE1");
  Picture* fondo = list.Find("FONDO");
  ASSERT_TRUE(nave && fondo);
  EXPECT_EQ(list.IndexOf("fondo"), 1);
  EXPECT_EQ(nave->FrameCount(), 2);
  EXPECT_EQ(nave->FrameWidth(), 4);
  EXPECT_TRUE(nave->Transparent());
  EXPECT_EQ(nave->TransparentColor(), 0x00FF00u);   // as stored in the file
  // Pixel (3, 2) is index 2 * 8 + 3 = 19 of the 8-wide picture.
  EXPECT_EQ(nave->PixelAt(3, 2), 0xFF000000u | (19 * 0x010203u));
  EXPECT_EQ(fondo->FrameCount(), 1);
  EXPECT_FALSE(fondo->Transparent());
  EXPECT_EQ(fondo->PixelAt(5, 0), 0x7F123456u);
  EXPECT_EQ(list.Find("Missing"), nullptr);
  EXPECT_EQ(list.IndexOf("Missing"), -1);
}

TEST(ImageListDxg, RefusedFileLeavesTheListEmpty) {
  const std::string good = testing::TempDir() + "/good.dxg";
  ASSERT_TRUE(platform::WriteDxg(good, DxgSample()));
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(good, bytes));
  // Dropping the last 7 bytes cuts the file short.
  const std::string bad = WriteTemp("truncated.dxg", bytes.substr(0, bytes.size() - 7));
  ImageList list;
  // Filling the list first shows that a refused load empties it rather than keeping the earlier
  // pictures.
  ASSERT_TRUE(list.LoadDxg(good));
  std::string error;
  EXPECT_FALSE(list.LoadDxg(bad, &error));
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Find("Nave1"), nullptr);
  EXPECT_NE(error.find("truncated.dxg"), std::string::npos) << error;
}

TEST(ImageList, FirstPictureOfANameIsFoundAndClearEmpties) {
  ImageList list;
  Picture* first = list.Add(graphics_test::SolidPicture("Same", 1, 1, 0xFF000001));
  list.Add(graphics_test::SolidPicture("SAME", 1, 1, 0xFF000002));
  // A null picture is not added, and Add returns null for it.
  EXPECT_EQ(list.Add(nullptr), nullptr);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Find("same"), first);
  int visited = 0;
  // Both names are 4 bytes long, so each picture counts once.
  for (const auto& picture : list) visited += picture->Name().size() == 4;
  EXPECT_EQ(visited, 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Find("same"), nullptr);
}

TEST(ImageList, NamesMatchWithoutRegardToCaseBeyondAscii) {
  ImageList list;
  list.Add(graphics_test::SolidPicture("Bandera_España", 1, 1, 0xFF000001));
  // Ñ and ñ match, so the case-insensitive comparison reaches past ASCII.
  EXPECT_NE(list.Find("BANDERA_ESPAÑA"), nullptr);
}

}  // namespace
