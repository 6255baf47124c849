/*
 * Maps UTF-8 text to frames of a font picture and draws it one cell per character. SetAlphabet
 * decodes the alphabet once into a 256-entry table for U+0000..U+00FF and a hash map for higher
 * code points, and FrameOf looks characters up in them. TextOut, Length and CanDraw all walk text
 * with the same decoder, so they agree on what counts as one character.
 */
#include "platform/bitmap_font.h"

#include "platform/image_list.h"

namespace platform {
namespace {

// The code point at `pos` (advancing `pos`); a malformed sequence gives U+FFFD for one byte.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // All continuation bytes must fit: "\xC3" at the end of the text gives U+FFFD and a one-byte
  // step.
  if (pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    // Six payload bits per continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    c = (c << 6) | (byte(pos + k) & 0x3F);
  }
  pos += extra + 1;
  return c;
}

}  // namespace

void BitmapFont::SetAlphabet(std::string_view utf8) {
  alphabet_ = std::string(utf8);
  latin_.fill(-1);
  others_.clear();
  int frame = 0;
  // frame counts decoded code points, so a malformed byte in the alphabet still uses up a frame.
  for (size_t pos = 0; pos < utf8.size(); ++frame) {
    const char32_t c = NextCodePoint(utf8, pos);
    if (c < latin_.size()) {
      if (latin_[c] < 0) latin_[c] = frame;
    } else {
      others_.emplace(c, frame);
    }
  }
}

int BitmapFont::CellWidth() const { return picture_ ? picture_->FrameWidth() : 0; }
int BitmapFont::CellHeight() const { return picture_ ? picture_->FrameHeight() : 0; }

int BitmapFont::Length(std::string_view utf8) const {
  int length = 0;
  for (size_t pos = 0; pos < utf8.size(); ++length) NextCodePoint(utf8, pos);
  return length;
}

int BitmapFont::FrameOf(char32_t character) const {
  if (character < latin_.size()) {
    // A small letter the alphabet lacks is drawn as its capital (the big font has capitals only).
    const bool small =
        (character >= U'a' && character <= U'z') || (character >= 0xE0 && character <= 0xFE && character != 0xF7);
    // The capital lies 32 below in both ranges: 'a' (0x61) falls back to 'A' (0x41), and 0xE9
    // falls back to 0xC9.
    return latin_[character] < 0 && small ? latin_[character - 32] : latin_[character];
  }
  const auto it = others_.find(character);
  return it == others_.end() ? -1 : it->second;
}

bool BitmapFont::CanDraw(std::string_view utf8) const {
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, pos);
    // A blank passes even when the alphabet has no frame for it.
    if (c != U' ' && FrameOf(c) < 0) return false;
  }
  return true;
}

int BitmapFont::TextOut(SDL_Renderer* renderer, int x, int y, std::string_view utf8,
                        const DrawParams& params) const {
  if (!picture_) return x;
  const int cell = picture_->FrameWidth();
  const int frames = picture_->FrameCount();
  // The pen moves one cell for every code point, drawn or not; a frame past the picture's count is
  // skipped as well.
  for (size_t pos = 0; pos < utf8.size(); x += cell) {
    const int frame = FrameOf(NextCodePoint(utf8, pos));
    if (frame >= 0 && frame < frames) DrawPictureAt(renderer, *picture_, frame, x, y, params);
  }
  return x;
}

}  // namespace platform
