#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Converts with iconv, replacing what cannot be converted with `replacement` and skipping the
// offending input byte(s).
std::string Convert(std::string_view in, const char* to, const char* from, std::string_view replacement,
                    size_t skipOnBad) {
  iconv_t cd = iconv_open(to, from);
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
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an unconvertible or incomplete sequence.
      out += replacement;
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

}  // namespace

std::string ToUtf8(std::string_view bytes, std::string_view codePage) {
  std::string cp(codePage);
  if (EqualsNoCase(cp, "UTF-8")) return Convert(bytes, "UTF-8", "UTF-8", "\xEF\xBF\xBD", 1);
  return Convert(bytes, "UTF-8", cp.c_str(), "\xEF\xBF\xBD", 1);
}

std::string FromUtf8(std::string_view utf8, std::string_view codePage) {
  std::string cp(codePage);
  if (EqualsNoCase(cp, "UTF-8")) return std::string(utf8);
  return Convert(utf8, cp.c_str(), "UTF-8", "?", 0);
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
  std::string t = Trim(charSet);
  for (const auto& e : table)
    if (EqualsNoCase(t, e.name)) return e.cp;
  return "CP1252";
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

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

std::string ToLowerUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;               // Latin-1
      else if (cp >= 0x410 && cp <= 0x42F) cp += 0x20;                        // Cyrillic А-Я
      else if (cp >= 0x400 && cp <= 0x40F) cp += 0x50;                        // Ѐ-Џ
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  return out;
}

bool EqualsNoCaseUtf8(std::string_view a, std::string_view b) { return ToLowerUtf8(a) == ToLowerUtf8(b); }

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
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
