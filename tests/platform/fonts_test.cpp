/*
 * Exercises BitmapFont, which maps each character of a UTF-8 alphabet to a frame of a Picture and
 * draws text one cell per character. It also covers the TrueType side: FindFontFile resolves a
 * family name to a font file, RegisterFontFile registers one, and TtfText measures, draws and
 * caches rendered texts. Bitmap output is checked on a Canvas whose pixels are read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "platform/bitmap_font.h"
#include "platform/paths.h"
#include "platform/ttf_text.h"
#include "tests/platform/graphics_canvas.h"

using graphics_test::Canvas;
using platform::BitmapFont;
using platform::TtfText;

namespace {

// Three 2x2 cells of one colour each: red, green, blue.
std::unique_ptr<platform::Picture> ThreeCells() {
  // A 6 x 2 picture cut into 2 x 2 frames. x / 2 picks the cell, so columns 0-1 are red, 2-3 green
  // and 4-5 blue.
  std::vector<uint32_t> px(6 * 2);
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) px[y * 6 + x] = colours[x / 2];
  auto p = graphics_test::MakePicture("font", 6, 2, px, 2, 2);
  // Otherwise the transparent colour, the bottom-left pixel and red here, would be keyed out of
  // the first cell.
  p->SetTransparent(false);
  return p;
}

TEST(BitmapFont, CharactersDrawTheirCellsAndUnknownOnesAreSkipped) {
  auto picture = ThreeCells();
  BitmapFont font(picture.get(), "A©B");
  EXPECT_EQ(font.FrameOf(U'A'), 0);
  EXPECT_EQ(font.FrameOf(U'©'), 1);
  EXPECT_EQ(font.FrameOf(U'?'), -1);
  Canvas canvas(12, 2);
  canvas.Fill(0x111111);
  const std::string text = "A©?B";
  // Starting at x 1, A, © and B each draw a 2-wide cell and the unknown ? still advances 2, so the
  // returned x is 1 + 4 * 2 = 9. That gives the pixel row expected below, with the gap at 5-6.
  EXPECT_EQ(font.TextOut(canvas.Renderer(), 1, 0, text), 9);
  EXPECT_EQ(font.Length(text), 4);
  EXPECT_EQ(font.TextWidth(text), 8);
  const uint32_t expected[] = {0x111111, 0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x111111,
                               0x111111, 0x0000FF, 0x0000FF, 0x111111};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.Pixel(x, 1), expected[x]) << x;
}

// A small letter the alphabet lacks takes its capital's cell (Latin-1 too); a text can be drawn
// when each of its characters has a cell.
TEST(BitmapFont, SmallLettersFallBackToCapitalsAndCanDrawTellsWhatIsMissing) {
  auto picture = ThreeCells();
  BitmapFont font(picture.get(), "A\u00CDb");
  // With the alphabet A, Í, b: a takes A's frame and í takes Í's. B finds nothing, because the
  // fallback only goes from small to capital. c and α have no cell at all.
  struct Case { char32_t c; int frame; } cases[] = {
      {U'a', 0}, {U'\u00ED', 1}, {U'b', 2}, {U'B', -1}, {U'c', -1}, {U'\u03B1', -1}};
  for (const Case& c : cases) EXPECT_EQ(font.FrameOf(c.c), c.frame) << static_cast<int>(c.c);
  // The spaces pass even though the alphabet has no blank.
  EXPECT_TRUE(font.CanDraw("a b \u00ED"));
  EXPECT_FALSE(font.CanDraw("ab c"));
  EXPECT_FALSE(font.CanDraw("\u0391\u03B8\u03AE\u03BD\u03B1"));   // Greek
}

TEST(BitmapFont, FirstOccurrenceWinsAndFramesBeyondThePictureAreSkipped) {
  auto picture = ThreeCells();
  // Repeated blanks (as in the big font's alphabet); "D" has frame 4, past the three cells.
  BitmapFont font(picture.get(), "A  BD");
  EXPECT_EQ(font.FrameOf(U' '), 1);
  EXPECT_EQ(font.FrameOf(U'B'), 3);
  Canvas canvas(4, 2);
  canvas.Fill(0x111111);
  // D maps to frame 4, which has no cell, so x 0-1 keep the background. The blank takes frame 1,
  // green, at x 2.
  font.TextOut(canvas.Renderer(), 0, 0, "D ");
  EXPECT_EQ(canvas.Pixel(0, 0), 0x111111u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0x00FF00u);
}

TEST(BitmapFont, MalformedUtf8CountsOneCellPerBadByte) {
  auto picture = ThreeCells();
  BitmapFont font(picture.get(), "AB");
  // A lead byte with no continuation counts as one cell of its own, so A plus the cut byte is 2.
  EXPECT_EQ(font.Length(std::string("A\xC3", 2)), 2);       // cut short
  EXPECT_EQ(font.Length(std::string("\xFF\xFE" "B", 3)), 3);
  // Two bytes of a three-byte sequence count as 2, one for each byte.
  EXPECT_EQ(font.Length(std::string("\xE2\x82", 2)), 2);
  BitmapFont none;
  Canvas canvas(2, 2);
  // A font with no picture draws nothing and returns the starting x, 5, unchanged.
  EXPECT_EQ(none.TextOut(canvas.Renderer(), 5, 0, "AB"), 5);
  EXPECT_EQ(none.TextWidth("AB"), 0);
}

TEST(BitmapFont, AlphaAndColourModulation) {
  auto picture = graphics_test::SolidPicture("white", 2, 2, 0xFFFFFFFF);
  BitmapFont font(picture.get(), "X");
  Canvas canvas(2, 2);
  canvas.Fill(0);
  platform::DrawParams params;
  params.mode = platform::DrawMode::Alpha;
  params.alpha = 128;
  params.green = 0;
  font.TextOut(canvas.Renderer(), 0, 0, "X", params);
  const uint32_t got = canvas.Pixel(0, 0);
  // Half alpha over black leaves about 128 red, and green modulated to 0 removes green entirely.
  EXPECT_NEAR(graphics_test::Red(got), 128, 2);
  EXPECT_EQ(graphics_test::Green(got), 0);
}

TEST(TtfFonts, FamiliesResolveWithDejaVuSansAsFallback) {
  const std::string regular = platform::FindFontFile("DejaVu Sans", false);
  ASSERT_FALSE(regular.empty());
  EXPECT_TRUE(platform::FileExists(regular));
  // An unknown family falls back to the same file as the regular face. Matching ignores case, and
  // the bold flag picks a file whose path contains Bold.
  EXPECT_EQ(platform::FindFontFile("No Such Family Anywhere", false), regular);
  EXPECT_NE(platform::FindFontFile("dejavu sans", true).find("Bold"), std::string::npos);
  EXPECT_NE(platform::FindFontFile("DejaVu Sans Mono", false).find("Mono"), std::string::npos);
}

TEST(TtfFonts, RegisteringAFontFile) {
  std::string error;
  EXPECT_FALSE(platform::RegisterFontFile(testing::TempDir() + "/missing.ttf", &error));
  EXPECT_NE(error.find("missing.ttf"), std::string::npos);
  EXPECT_TRUE(platform::RegisterFontFile(platform::FindFontFile("DejaVu Sans", false), &error)) << error;
}

TEST(TtfText, MeasuresAndDrawsText) {
  TtfText text;
  EXPECT_FALSE(text.Measure("x", nullptr, nullptr));
  std::string error;
  // A size of 0 is refused.
  EXPECT_FALSE(text.SetFont("DejaVu Sans", 0, false, &error));
  // An unknown family still succeeds, through the fallback file checked next.
  ASSERT_TRUE(text.SetFont("Unknown Family", 16, false, &error)) << error;
  EXPECT_NE(text.FontFile().find("DejaVuSans"), std::string::npos);
  int wide = 0, narrow = 0, h = 0;
  ASSERT_TRUE(text.Measure("WWWW", &wide, &h));
  ASSERT_TRUE(text.Measure("iiii", &narrow, nullptr));
  EXPECT_GT(wide, narrow);
  EXPECT_GT(h, 10);
  // The line height may come out up to 2 pixels less than a measured text's height, but no less.
  EXPECT_GE(text.LineHeight(), h - 2);

  Canvas canvas(80, 24);
  canvas.Fill(0);
  ASSERT_TRUE(text.Draw(canvas.Renderer(), 2, 2, "Ñandú", SDL_Color{255, 255, 255, 255}));
  int lit = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) lit += canvas.Pixel(x, y) != 0;
  // More than 20 lit pixels show that glyphs, including the non-ASCII ones, were drawn.
  EXPECT_GT(lit, 20);
  // An empty text draws nothing and reports failure.
  EXPECT_FALSE(text.Draw(canvas.Renderer(), 0, 0, "", SDL_Color{255, 255, 255, 255}));
}

TEST(TtfText, RecentTextsAreCached) {
  // Keeps 2 rendered texts; the same text in another colour is a separate entry.
  TtfText text(2);
  ASSERT_TRUE(text.SetFont("DejaVu Sans", 12, true));
  Canvas canvas(4, 4);
  const SDL_Color white{255, 255, 255, 255}, red{255, 0, 0, 255};
  int w = 0, h = 0;
  SDL_Texture* first = text.Render(canvas.Renderer(), "uno", white, &w, &h);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(w, 0);
  EXPECT_EQ(text.Render(canvas.Renderer(), "uno", white), first);
  SDL_Texture* other = text.Render(canvas.Renderer(), "uno", red);
  EXPECT_NE(other, first);
  EXPECT_EQ(text.Render(canvas.Renderer(), "uno", white), first);   // still one of the two kept
  int w2 = 0;
  text.Render(canvas.Renderer(), "dos", white, &w2);
  text.Render(canvas.Renderer(), "tres", white);
  // "uno" was pushed out; it renders again with the same size.
  int again = 0;
  ASSERT_NE(text.Render(canvas.Renderer(), "uno", white, &again), nullptr);
  EXPECT_EQ(again, w);
  // The cached textures belong to the canvas's renderer, so they are released before the Canvas
  // destroys it.
  text.ReleaseTextures(canvas.Renderer());
}

}  // namespace
