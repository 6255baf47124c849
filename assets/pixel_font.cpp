/*
 * Holds two bitmap fonts as static maps from code point to ink rows. The 5 x 7 map is extended
 * once, on its first use, with accented Latin-1 letters built from their base glyphs. The glyph
 * lookups return pointers into those maps. DecodeUtf8 turns text into code points, and
 * DrawTinyText walks them with a fixed 4-pixel advance, stamping each 3 x 5 glyph through
 * DrawGlyph.
 */
#include "assets/pixel_font.h"

#include <map>

namespace art {

namespace {

using Rows = std::vector<std::string>;

// The Latin-1 letters, made from their base letters: a small letter takes its mark in its two
// empty top rows, a capital gets one row of mark above it (eight rows), a cedilla a row below.
void AddLatinLetters(std::map<char32_t, Rows>& font) {
  // Indexes both mark tables. Cedilla comes last and has no entry in either table; the loop
  // handles it before any table lookup.
  enum Mark { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla };
  // Two rows for each mark up to Ring. They replace rows 0 and 1 of a small base letter, which
  // those glyphs keep blank, or hold the dot of the i.
  static const Rows kSmallMarks[] = {{".X...", "..X.."}, {"...X.", "..X.."}, {"..X..", ".X.X."},
                                     {".X.X.", "X.X.."}, {".....", ".X.X."}, {"..X..", ".X.X."}};
  // One row per mark, put above a capital, so the accented capital is eight rows tall.
  static const char* const kCapitalMarks[] = {".X...", "...X.", ".X.X.", ".XXXX", ".X.X.", "..X.."};
  struct Letter { char32_t letter, base; Mark mark; };
  // Each entry pairs the new code point with its base letter and its mark. Every base must already
  // be in the font, because font.at throws std::out_of_range for a missing key.
  static const Letter kLetters[] = {
      {U'\u00C0', U'A', Grave}, {U'\u00C1', U'A', Acute}, {U'\u00C2', U'A', Circumflex}, {U'\u00C3', U'A', Tilde},
      {U'\u00C4', U'A', Diaeresis}, {U'\u00C5', U'A', Ring}, {U'\u00C7', U'C', Cedilla}, {U'\u00C8', U'E', Grave},
      {U'\u00C9', U'E', Acute}, {U'\u00CA', U'E', Circumflex}, {U'\u00CB', U'E', Diaeresis}, {U'\u00CC', U'I', Grave},
      {U'\u00CD', U'I', Acute}, {U'\u00CE', U'I', Circumflex}, {U'\u00CF', U'I', Diaeresis}, {U'\u00D1', U'N', Tilde},
      {U'\u00D2', U'O', Grave}, {U'\u00D3', U'O', Acute}, {U'\u00D4', U'O', Circumflex}, {U'\u00D5', U'O', Tilde},
      {U'\u00D6', U'O', Diaeresis}, {U'\u00D9', U'U', Grave}, {U'\u00DA', U'U', Acute}, {U'\u00DB', U'U', Circumflex},
      {U'\u00DC', U'U', Diaeresis}, {U'\u00DD', U'Y', Acute},
      {U'\u00E0', U'a', Grave}, {U'\u00E1', U'a', Acute}, {U'\u00E2', U'a', Circumflex}, {U'\u00E3', U'a', Tilde},
      {U'\u00E4', U'a', Diaeresis}, {U'\u00E5', U'a', Ring}, {U'\u00E7', U'c', Cedilla}, {U'\u00E8', U'e', Grave},
      {U'\u00E9', U'e', Acute}, {U'\u00EA', U'e', Circumflex}, {U'\u00EB', U'e', Diaeresis}, {U'\u00EC', U'i', Grave},
      {U'\u00ED', U'i', Acute}, {U'\u00EE', U'i', Circumflex}, {U'\u00EF', U'i', Diaeresis}, {U'\u00F1', U'n', Tilde},
      {U'\u00F2', U'o', Grave}, {U'\u00F3', U'o', Acute}, {U'\u00F4', U'o', Circumflex}, {U'\u00F5', U'o', Tilde},
      {U'\u00F6', U'o', Diaeresis}, {U'\u00F9', U'u', Grave}, {U'\u00FA', U'u', Acute}, {U'\u00FB', U'u', Circumflex},
      {U'\u00FC', U'u', Diaeresis}, {U'\u00FD', U'y', Acute}, {U'\u00FF', U'y', Diaeresis},
  };
  for (const Letter& l : kLetters) {
    // A copy, so the base glyph itself stays unchanged.
    Rows rows = font.at(l.base);
    // Every base in the table is A-Z or a-z, so a code point below 'a' means a capital.
    const bool capital = l.base < U'a';
    if (l.mark == Cedilla) {
      // The cedilla goes under the letter as an eighth row, for both C and c.
      rows.push_back("..X..");
    } else if (capital) {
      rows.insert(rows.begin(), kCapitalMarks[l.mark]);
    } else {
      // The dot of an i or j gives way to the mark.
      rows[0] = kSmallMarks[l.mark][0];
      rows[1] = kSmallMarks[l.mark][1];
    }
    // The accented code points are not among the base glyphs, so each emplace inserts a new entry.
    // Inserting into the map leaves earlier glyph references valid.
    font.emplace(l.letter, std::move(rows));
  }
  // Glyphs with no base letter, given in full. The sharp s has a descender row, and the small o
  // with stroke keeps its two blank top rows like the other small letters.
  font.emplace(U'\u00A1', Rows{"..X..", ".....", "..X..", "..X..", "..X..", "..X..", "..X.."});   // inverted !
  font.emplace(U'\u00DF', Rows{".XX..", "X..X.", "X..X.", "XXX..", "X..X.", "X..X.", "XXX..", "X...."});   // sharp s
  font.emplace(U'\u00D8', Rows{".XXXX", "X..XX", "X.X.X", "X.X.X", "X.X.X", "XX..X", "XXXX."});
  font.emplace(U'\u00F8', Rows{".....", ".....", ".XXXX", "X..XX", "X.X.X", "XX..X", "XXXX."});
}

// Not const, because AddLatinLetters adds to it once after the initializer builds it. After that
// the map is never changed, so pointers into it stay valid.
const std::map<char32_t, Rows>& Font5x7() {
  static std::map<char32_t, Rows> font = {
      {U'0', {".XXX.", "X...X", "X..XX", "X.X.X", "XX..X", "X...X", ".XXX."}},
      {U'1', {"..X..", ".XX..", "..X..", "..X..", "..X..", "..X..", ".XXX."}},
      {U'2', {".XXX.", "X...X", "....X", "...X.", "..X..", ".X...", "XXXXX"}},
      {U'3', {"XXXXX", "...X.", "..X..", "...X.", "....X", "X...X", ".XXX."}},
      {U'4', {"...X.", "..XX.", ".X.X.", "X..X.", "XXXXX", "...X.", "...X."}},
      {U'5', {"XXXXX", "X....", "XXXX.", "....X", "....X", "X...X", ".XXX."}},
      {U'6', {"..XX.", ".X...", "X....", "XXXX.", "X...X", "X...X", ".XXX."}},
      {U'7', {"XXXXX", "....X", "...X.", "..X..", ".X...", ".X...", ".X..."}},
      {U'8', {".XXX.", "X...X", "X...X", ".XXX.", "X...X", "X...X", ".XXX."}},
      {U'9', {".XXX.", "X...X", "X...X", ".XXXX", "....X", "...X.", ".XX.."}},
      {U' ', {"....."}},
      {U'?', {".XXX.", "X...X", "....X", "...X.", "..X..", ".....", "..X.."}},
      {U'!', {"..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X.."}},
      {U'\u00A9', {".XXXXX.", "X.....X", "X.XXX.X", "X.X...X", "X.XXX.X", "X.....X", ".XXXXX."}},
      {U'\u00AE', {".XXXXX.", "X.....X", "X.XX..X", "X.X.X.X", "X.XX..X", "X.X.X.X", ".XXXXX."}},
      {U'\'', {"..X..", "..X..", ".X..."}},
      {U'_', {".....", ".....", ".....", ".....", ".....", ".....", "XXXXX"}},
      {U'-', {".....", ".....", ".....", ".XXX."}},
      {U'=', {".....", ".....", "XXXXX", ".....", "XXXXX"}},
      {U'.', {".....", ".....", ".....", ".....", ".....", ".XX..", ".XX.."}},
      {U',', {".....", ".....", ".....", ".....", ".....", ".XX..", "..X..", ".X..."}},
      {U':', {".....", ".XX..", ".XX..", ".....", ".....", ".XX..", ".XX.."}},
      {U';', {".....", ".XX..", ".XX..", ".....", ".....", ".XX..", "..X..", ".X..."}},
      {U'(', {"...X.", "..X..", ".X...", ".X...", ".X...", "..X..", "...X."}},
      {U')', {".X...", "..X..", "...X.", "...X.", "...X.", "..X..", ".X..."}},
      {U'<', {"...X.", "..X..", ".X...", "X....", ".X...", "..X..", "...X."}},
      {U'>', {".X...", "..X..", "...X.", "....X", "...X.", "..X..", ".X..."}},
      {U'[', {".XXX.", ".X...", ".X...", ".X...", ".X...", ".X...", ".XXX."}},
      {U']', {".XXX.", "...X.", "...X.", "...X.", "...X.", "...X.", ".XXX."}},
      {U'{', {"...XX", "..X..", "..X..", ".X...", "..X..", "..X..", "...XX"}},
      {U'}', {"XX...", "..X..", "..X..", "...X.", "..X..", "..X..", "XX..."}},
      {U'#', {".X.X.", ".X.X.", "XXXXX", ".X.X.", "XXXXX", ".X.X.", ".X.X."}},
      {U'*', {".....", "X.X.X", ".XXX.", "XXXXX", ".XXX.", "X.X.X", "....."}},
      {U'\u00BF', {"..X..", ".....", "..X..", ".X...", "X....", "X...X", ".XXX."}},
      {U'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
      {U'B', {"XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX."}},
      {U'C', {".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."}},
      {U'D', {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."}},
      {U'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
      {U'F', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X...."}},
      {U'G', {".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXXX"}},
      {U'H', {"X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
      {U'I', {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."}},
      {U'J', {"..XXX", "...X.", "...X.", "...X.", "...X.", "X..X.", ".XX.."}},
      {U'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
      {U'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
      {U'M', {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"}},
      {U'N', {"X...X", "X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X"}},
      {U'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
      {U'P', {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."}},
      {U'Q', {".XXX.", "X...X", "X...X", "X...X", "X.X.X", "X..X.", ".XX.X"}},
      {U'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
      {U'S', {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."}},
      {U'T', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}},
      {U'U', {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
      {U'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
      {U'W', {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "X.X.X", ".X.X."}},
      {U'X', {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"}},
      {U'Y', {"X...X", "X...X", ".X.X.", "..X..", "..X..", "..X..", "..X.."}},
      {U'Z', {"XXXXX", "....X", "...X.", "..X..", ".X...", "X....", "XXXXX"}},
      {U'a', {".....", ".....", ".XXX.", "....X", ".XXXX", "X...X", ".XXXX"}},
      {U'b', {"X....", "X....", "XXXX.", "X...X", "X...X", "X...X", "XXXX."}},
      {U'c', {".....", ".....", ".XXX.", "X....", "X....", "X...X", ".XXX."}},
      {U'd', {"....X", "....X", ".XXXX", "X...X", "X...X", "X...X", ".XXXX"}},
      {U'e', {".....", ".....", ".XXX.", "X...X", "XXXXX", "X....", ".XXX."}},
      {U'f', {"..XX.", ".X..X", ".X...", "XXX..", ".X...", ".X...", ".X..."}},
      {U'g', {".....", ".....", ".XXXX", "X...X", "X...X", ".XXXX", "....X", ".XXX."}},
      {U'h', {"X....", "X....", "XXXX.", "X...X", "X...X", "X...X", "X...X"}},
      {U'i', {"..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."}},
      {U'j', {"...X.", ".....", "..XX.", "...X.", "...X.", "...X.", "X..X.", ".XX.."}},
      {U'k', {"X....", "X....", "X..X.", "X.X..", "XX...", "X.X..", "X..X."}},
      {U'l', {".XX..", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."}},
      {U'm', {".....", ".....", "XX.X.", "X.X.X", "X.X.X", "X.X.X", "X.X.X"}},
      {U'n', {".....", ".....", "XXXX.", "X...X", "X...X", "X...X", "X...X"}},
      {U'o', {".....", ".....", ".XXX.", "X...X", "X...X", "X...X", ".XXX."}},
      {U'p', {".....", ".....", "XXXX.", "X...X", "X...X", "XXXX.", "X....", "X...."}},
      {U'q', {".....", ".....", ".XXXX", "X...X", "X...X", ".XXXX", "....X", "....X"}},
      {U'r', {".....", ".....", "X.XX.", "XX..X", "X....", "X....", "X...."}},
      {U's', {".....", ".....", ".XXXX", "X....", ".XXX.", "....X", "XXXX."}},
      {U't', {".X...", ".X...", "XXX..", ".X...", ".X...", ".X..X", "..XX."}},
      {U'u', {".....", ".....", "X...X", "X...X", "X...X", "X..XX", ".XX.X"}},
      {U'v', {".....", ".....", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
      {U'w', {".....", ".....", "X...X", "X...X", "X.X.X", "X.X.X", ".X.X."}},
      {U'x', {".....", ".....", "X...X", ".X.X.", "..X..", ".X.X.", "X...X"}},
      {U'y', {".....", ".....", "X...X", "X...X", "X...X", ".XXXX", "....X", ".XXX."}},
      {U'z', {".....", ".....", "XXXXX", "...X.", "..X..", ".X...", "XXXXX"}},
  };
  // A static local is initialised only once, even with several threads, so the accented letters
  // are added exactly once, on the first call to Font5x7.
  static const bool accented = [] {
    AddLatinLetters(font);
    return true;
  }();
  (void)accented;
  return font;
}

// Only capitals, digits and a few signs. A lower-case letter looks up nothing here, so Glyph3x5
// returns null for it.
const std::map<char32_t, Rows>& Font3x5() {
  static const std::map<char32_t, Rows> font = {
      {U'A', {".X.", "X.X", "XXX", "X.X", "X.X"}}, {U'B', {"XX.", "X.X", "XX.", "X.X", "XX."}},
      {U'C', {".XX", "X..", "X..", "X..", ".XX"}}, {U'D', {"XX.", "X.X", "X.X", "X.X", "XX."}},
      {U'E', {"XXX", "X..", "XX.", "X..", "XXX"}}, {U'F', {"XXX", "X..", "XX.", "X..", "X.."}},
      {U'G', {".XX", "X..", "X.X", "X.X", ".XX"}}, {U'H', {"X.X", "X.X", "XXX", "X.X", "X.X"}},
      {U'I', {"XXX", ".X.", ".X.", ".X.", "XXX"}}, {U'J', {"..X", "..X", "..X", "X.X", ".X."}},
      {U'K', {"X.X", "X.X", "XX.", "X.X", "X.X"}}, {U'L', {"X..", "X..", "X..", "X..", "XXX"}},
      {U'M', {"X.X", "XXX", "XXX", "X.X", "X.X"}}, {U'N', {"XX.", "X.X", "X.X", "X.X", "X.X"}},
      {U'O', {".X.", "X.X", "X.X", "X.X", ".X."}}, {U'P', {"XX.", "X.X", "XX.", "X..", "X.."}},
      {U'Q', {".X.", "X.X", "X.X", "XX.", ".XX"}}, {U'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}},
      {U'S', {".XX", "X..", ".X.", "..X", "XX."}}, {U'T', {"XXX", ".X.", ".X.", ".X.", ".X."}},
      {U'U', {"X.X", "X.X", "X.X", "X.X", "XXX"}}, {U'V', {"X.X", "X.X", "X.X", "X.X", ".X."}},
      {U'W', {"X.X", "X.X", "XXX", "XXX", "X.X"}}, {U'X', {"X.X", "X.X", ".X.", "X.X", "X.X"}},
      {U'Y', {"X.X", "X.X", ".X.", ".X.", ".X."}}, {U'Z', {"XXX", "..X", ".X.", "X..", "XXX"}},
      {U'0', {"XXX", "X.X", "X.X", "X.X", "XXX"}}, {U'1', {".X.", "XX.", ".X.", ".X.", "XXX"}},
      {U'2', {"XX.", "..X", ".X.", "X..", "XXX"}}, {U'3', {"XX.", "..X", ".X.", "..X", "XX."}},
      {U'4', {"X.X", "X.X", "XXX", "..X", "..X"}}, {U'5', {"XXX", "X..", "XX.", "..X", "XX."}},
      {U'6', {".XX", "X..", "XXX", "X.X", "XXX"}}, {U'7', {"XXX", "..X", ".X.", ".X.", ".X."}},
      {U'8', {"XXX", "X.X", "XXX", "X.X", "XXX"}}, {U'9', {"XXX", "X.X", "XXX", "..X", "XX."}},
      {U' ', {"..."}}, {U'.', {"...", "...", "...", "...", ".X."}}, {U'-', {"...", "...", "XXX"}},
      {U':', {"...", ".X.", "...", ".X.", "..."}}, {U'/', {"..X", "..X", ".X.", "X..", "X.."}},
  };
  return font;
}

}  // namespace

// Returns a pointer into the static map, or null for a missing character. Each call goes through
// Font5x7, so the accented letters are already present.
const std::vector<std::string>* Glyph5x7(char32_t c) {
  const auto& f = Font5x7();
  const auto it = f.find(c);
  return it == f.end() ? nullptr : &it->second;
}

const std::vector<std::string>* Glyph3x5(char32_t c) {
  const auto& f = Font3x5();
  const auto it = f.find(c);
  return it == f.end() ? nullptr : &it->second;
}

// The lead byte gives the payload bits and the number of continuation bytes. Each continuation
// byte adds its low six bits. Example: "é" is C3 A9, so c starts as 0x03, and (0x03 << 6) | 0x29
// gives 0xE9.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c = b;
    int extra = 0;
    if (b >= 0xF0) { c = b & 0x07; extra = 3; }
    else if (b >= 0xE0) { c = b & 0x0F; extra = 2; }
    else if (b >= 0xC0) { c = b & 0x1F; extra = 1; }
    ++i;
    // Stops at the end of the text even if the sequence is cut short.
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    out.push_back(c);
  }
  return out;
}

// Any character other than 'X' leaves the canvas untouched, so glyphs draw over what is already
// there. The rows of a glyph are walked at their own lengths; the space glyph, for instance, is a
// single row.
void DrawGlyph(Canvas& canvas, const std::vector<std::string>& glyph, int x, int y, int scale, uint32_t argb) {
  for (size_t r = 0; r < glyph.size(); ++r) {
    for (size_t c = 0; c < glyph[r].size(); ++c) {
      if (glyph[r][c] != 'X') continue;
      // Each ink cell becomes a scale x scale block, so the glyph is glyph width times scale
      // pixels wide.
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          canvas.Set(x + static_cast<int>(c) * scale + dx, y + static_cast<int>(r) * scale + dy, argb);
    }
  }
}

// Each glyph is 3 pixels wide plus 1 pixel of spacing.
int DrawTinyText(Canvas& canvas, std::string_view text, int x, int y, uint32_t argb) {
  int pen = x;
  for (char32_t c : DecodeUtf8(text)) {
    // A character with no glyph draws nothing but still takes its 4 pixels, which leaves a gap.
    if (const auto* g = Glyph3x5(c)) DrawGlyph(canvas, *g, pen, y, 1, argb);
    pen += 4;
  }
  // The trailing spacing column is not counted: "AB" moves the pen 8 pixels and returns 7. Empty
  // text returns -1.
  return pen - x - 1;
}

// Gives the same width that DrawTinyText returns, without drawing. It counts code points, not
// bytes.
int TinyTextWidth(std::string_view text) { return static_cast<int>(DecodeUtf8(text).size()) * 4 - 1; }

}  // namespace art
