/*
 * Converts text between UTF-8 and code pages with iconv, and supplies trimming, ASCII and UTF-8
 * case folding, splitting and replacing. ToUtf8 and FromUtf8 both go through Convert. When a
 * single-byte code page cannot decode a byte, ToUtf8 emits the private character that KeptByte
 * builds for it. FromUtf8 finds those characters with KeptByteAt, writes the bytes back and
 * converts only the runs between them. Nothing is shared between calls, and every Convert call
 * opens its own iconv descriptor.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// A byte that a single-byte code page leaves undefined (cp1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D)
// is read as the private character U+F700 + byte and written back as that byte, so a file read
// and written again keeps every byte it did not change.
constexpr unsigned kKeptByteBase = 0xF700;

// Always three UTF-8 bytes, since U+F700..U+F7FF lies inside U+0800..U+FFFF. For byte 0x81, c =
// 0xF781 and the result is EF 9E 81.
std::string KeptByte(unsigned char byte) {
  const unsigned c = kKeptByteBase + byte;
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// The byte of a kept character at the start of `utf8`, or -1.
int KeptByteAt(std::string_view utf8) {
  // Only a lead byte of 0xEF can begin U+F700..U+F7FF. The decoded value is then range-checked, so
  // EF 9E 81 gives 0x81, and any other three-byte character starting with 0xEF gives -1.
  if (utf8.size() < 3 || static_cast<unsigned char>(utf8[0]) != 0xEF) return -1;
  const unsigned c = ((static_cast<unsigned char>(utf8[0]) & 0x0F) << 12) |
                     ((static_cast<unsigned char>(utf8[1]) & 0x3F) << 6) | (static_cast<unsigned char>(utf8[2]) & 0x3F);
  return c >= kKeptByteBase && c <= kKeptByteBase + 0xFF ? static_cast<int>(c - kKeptByteBase) : -1;
}

// Converts with iconv, replacing what cannot be converted with `replacement` and skipping the
// offending input byte(s); with `keepBytes` (a single-byte source) a bad byte becomes its kept
// character instead.
std::string Convert(std::string_view in, const char* to, const char* from, std::string_view replacement,
                    size_t skipOnBad, bool keepBytes = false) {
  iconv_t cd = iconv_open(to, from);
  // If iconv cannot handle this pair of encodings, the input comes back unchanged rather than
  // empty.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means the buffer filled up. Its contents were just appended, so the loop
      // resumes where iconv stopped.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
      out += keepBytes ? KeptByte(static_cast<unsigned char>(*src)) : std::string(replacement);
      // A positive skipOnBad skips that many bytes, capped at what is left. Zero marks a UTF-8
      // source: the lead byte and its continuation bytes are skipped together, so one bad
      // character yields one replacement.
      size_t skip = std::min(skipOnBad, srcLeft);
      if (skipOnBad == 0) {
        // UTF-8 source: skip one whole character.
        skip = 1;
        while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      }
      src += skip;
      srcLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// The lower case of a letter written in two UTF-8 bytes (U+0080..U+07FF), which stays two bytes.
unsigned LowerTwoByte(unsigned cp) {
  // Every branch stays inside U+0080..U+07FF, so the result re-encodes in two bytes. Anything
  // unlisted comes back unchanged. Latin-1 capitals sit 0x20 below their small letters, except
  // U+00D7, the multiplication sign.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;                 // Latin-1
  if (cp == 0x178) return 0xFF;                                                // Ÿ
  // In these ranges the capital is even and its small letter follows: U+0100 gives U+0101, and
  // U+0101 stays. U+0130 is left out because its lower case is ASCII 'i'.
  if ((cp >= 0x100 && cp <= 0x137 && cp != 0x130) || (cp >= 0x14A && cp <= 0x177))
    return cp % 2 == 0 ? cp + 1 : cp;                                          // Latin Extended-A pairs
  // These ranges pair the other way round, so U+0139 gives U+013A.
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 == 1 ? cp + 1 : cp;
  if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20;             // Greek Α-Ω, Ϊ, Ϋ
  if (cp == 0x386) return 0x3AC;                                               // Ά
  if (cp >= 0x388 && cp <= 0x38A) return cp + 0x25;                            // Έ Ή Ί
  if (cp == 0x38C) return 0x3CC;                                               // Ό
  if (cp == 0x38E || cp == 0x38F) return cp + 0x3F;                            // Ύ Ώ
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;                            // Cyrillic А-Я
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;                            // Ѐ-Џ
  if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF)) return cp % 2 == 0 ? cp + 1 : cp;   // Ѡ..., Ґ...
  return cp;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Lead bytes 0xC0, 0xC1 and 0xF5..0xFF get length 0, as do stray continuation bytes, and all
    // of them fail the text. A sequence that runs past the end also fails.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    // The second byte rejects what the lead byte alone cannot. E0 80 80 is overlong, ED A0 80 is a
    // surrogate, F0 with a second byte below 0x90 is overlong, and F4 90 is above U+10FFFF.
    if (n == 3) {
      const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)) return false;  // overlong, surrogate
    } else if (n == 4) {
      const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
      if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) return false;
    }
    i += n;
  }
  return true;
}

std::string ToUtf8(std::string_view bytes, std::string_view codePage) {
  std::string cp(codePage);
  // A UTF-8 source still passes through iconv, so that each invalid byte becomes one U+FFFD.
  if (EqualsNoCase(cp, "UTF-8")) return Convert(bytes, "UTF-8", "UTF-8", "\xEF\xBF\xBD", 1);
  // Undefined bytes become kept characters rather than U+FFFD, which lets FromUtf8 restore them.
  return Convert(bytes, "UTF-8", cp.c_str(), "\xEF\xBF\xBD", 1, true);
}

std::string FromUtf8(std::string_view utf8, std::string_view codePage) {
  std::string cp(codePage);
  if (EqualsNoCase(cp, "UTF-8")) return std::string(utf8);
  // Kept characters go back to their bytes; the text between them is converted.
  std::string out;
  size_t start = 0;
  // Every byte position is tested. A match can only start at a character's first byte, because
  // 0xEF is never a continuation byte.
  for (size_t i = 0; i < utf8.size(); ++i) {
    const int byte = KeptByteAt(utf8.substr(i));
    if (byte < 0) continue;
    // A character the code page cannot hold becomes one '?' for the whole UTF-8 character.
    out += Convert(utf8.substr(start, i - start), cp.c_str(), "UTF-8", "?", 0);
    out += static_cast<char>(byte);
    // Together with the loop's ++i, this skips the three bytes of the kept character. The next run
    // begins right after it.
    i += 2;
    start = i + 1;
  }
  return out + Convert(utf8.substr(start), cp.c_str(), "UTF-8", "?", 0);
}

std::string CodePageOfCharSet(std::string_view charSet) {
  static const struct {
    const char* name;
    const char* cp;
  } table[] = {
      {"ANSI_CHARSET", "CP1252"},        {"DEFAULT_CHARSET", "CP1252"},   {"RUSSIAN_CHARSET", "CP1251"},
      {"EASTEUROPE_CHARSET", "CP1250"},  {"GREEK_CHARSET", "CP1253"},     {"TURKISH_CHARSET", "CP1254"},
      {"HEBREW_CHARSET", "CP1255"},      {"ARABIC_CHARSET", "CP1256"},    {"BALTIC_CHARSET", "CP1257"},
      {"VIETNAMESE_CHARSET", "CP1258"},  {"THAI_CHARSET", "CP874"},       {"SHIFTJIS_CHARSET", "CP932"},
      {"GB2312_CHARSET", "CP936"},       {"HANGEUL_CHARSET", "CP949"},    {"CHINESEBIG5_CHARSET", "CP950"},
      {"JOHAB_CHARSET", "CP1361"},       {"MAC_CHARSET", "MACINTOSH"},    {"OEM_CHARSET", "CP437"},
  };
  // The name is trimmed and compared ignoring ASCII case, so " russian_charset " matches. Unknown
  // names give CP1252.
  std::string t = Trim(charSet);
  for (const auto& e : table)
    if (EqualsNoCase(t, e.name)) return e.cp;
  return "CP1252";
}

// Only space, tab, CR and LF count as blanks. An input that is all blanks gives an empty view into
// s.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string ToLowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string ToUpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Requires i < s.size(). A two-byte character is decoded, lowered and re-encoded, so C3 89 (É)
// becomes C3 A9 (é). Bytes of three- and four-byte sequences, stray continuation bytes and a
// two-byte lead at the very end are copied one at a time, unchanged.
size_t LowerUtf8At(std::string_view s, size_t i, char out[2]) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    out[0] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    return 1;
  }
  if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
    unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    cp = LowerTwoByte(cp);
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(c);
  return 1;
}

std::string ToLowerUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char lower[2];
  // LowerUtf8At consumes as many bytes as it writes, so the output has the same length as the
  // input.
  for (size_t i = 0; i < s.size();) {
    const size_t n = LowerUtf8At(s, i, lower);
    out.append(lower, n);
    i += n;
  }
  return out;
}

bool EqualsNoCaseUtf8(std::string_view a, std::string_view b) { return ToLowerUtf8(a) == ToLowerUtf8(b); }

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs through i == s.size() so that the text after the last separator is emitted.
  // "a,,b" gives a, an empty part and b; "a," gives a and an empty part.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without advancing, so the text comes back
  // unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    // Matches are taken left to right without overlap, so replacing "aa" in "aaa" changes only the
    // first two characters.
    size_t f = s.find(from, pos);
    if (f == std::string_view::npos) break;
    out.append(s.substr(pos, f - pos));
    out.append(to);
    pos = f + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace platform
