#pragma once
// Text helpers: UTF-8 inside the program, Windows code pages at the edges (INI, stage and
// language files, wire text, web replies). Conversion uses iconv; characters that a code page
// cannot hold become '?'; bytes that are not valid in UTF-8 become U+FFFD. A byte that a
// single-byte code page leaves undefined (cp1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D) reads as the
// private character U+F700 + byte and is written back as the same byte.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsValidUtf8(std::string_view bytes);
std::string ToUtf8(std::string_view bytes, std::string_view codePage);     // e.g. "CP1252", "CP1251"
std::string FromUtf8(std::string_view utf8, std::string_view codePage);
// The code page of a Windows font character-set name ("ANSI_CHARSET", "RUSSIAN_CHARSET", ...);
// unknown names give "CP1252".
std::string CodePageOfCharSet(std::string_view charSet);

std::string Trim(std::string_view s);
std::string_view TrimView(std::string_view s);   // the same part of `s`, without a copy
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);   // ASCII case-insensitive
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// Lower-case of UTF-8 text covering the Latin-1, Latin Extended-A, Greek and Cyrillic letters
// (file names like "Español", player names).
std::string ToLowerUtf8(std::string_view s);
// One step of ToLowerUtf8: writes the lower case of the character at `s[i]` into `out` and
// returns how many bytes it took and wrote (1 or 2), so names compare without a copy.
size_t LowerUtf8At(std::string_view s, size_t i, char out[2]);
bool EqualsNoCaseUtf8(std::string_view a, std::string_view b);
std::vector<std::string> Split(std::string_view s, char sep);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace platform
