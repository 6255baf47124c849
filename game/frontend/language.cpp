/*
 * Converts between the game's in-memory texts and language-file values, and keeps the `Language`
 * object's table of texts. The constructor indexes every built-in text by its lower-cased
 * "section/key" in `slots_`, which points into the parallel `texts_` vector that `Text` reads.
 * `ResetTexts` fills `texts_` with the built-in texts, and `LoadLanguage` then lays a file's
 * values over them. Each file is opened twice: first through Latin-1 to find its CharSet, then in
 * that CharSet's code page. `ChangeLanguage` depends on the list built by `ListLanguages`, and it
 * saves the current language before loading the next.
 */
#include "game/frontend/language.h"

#include <utility>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace game {
namespace {

// Caps what follows each "|" in `FromLngText`, counted in UTF-8 characters; the text before the
// first "|" is never cut.
constexpr std::size_t kMaxLineChars = 1000;
constexpr std::string_view kFolder = "Lenguajes";
constexpr std::string_view kExtension = ".lng";

// A UTF-8 continuation byte has the form 10xxxxxx. For example, 0xB1 & 0xC0 == 0x80 is a
// continuation, while 'a' (0x61) & 0xC0 == 0x40 is not.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the last UTF-8 character of `s`.
std::size_t LastCharBytes(std::string_view s) {
  // An empty string gives 0, so `FromLngText("")` drops nothing and returns an empty text.
  if (s.empty()) return 0;
  // Steps back over at most three continuation bytes, so the result is 1 to 4 bytes. For "añ" (61
  // C3 B1), i goes from 2 to 1 and stops on the lead byte C3, giving 3 - 1 = 2.
  std::size_t i = s.size() - 1;
  while (i > 0 && IsContinuation(s[i]) && s.size() - i < 4) --i;
  return s.size() - i;
}

// The first `maxChars` UTF-8 characters of `s`.
std::string Utf8Prefix(std::string_view s, std::size_t maxChars) {
  // Only lead bytes are counted, and the loop stops on the lead byte of character maxChars + 1.
  // The continuation bytes of the last kept character therefore stay: "ñab" with maxChars 1 stops
  // at i = 2 and keeps "ñ".
  std::size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    if (IsContinuation(s[i])) continue;
    if (chars == maxChars) break;
    ++chars;
  }
  return std::string(s.substr(0, i));
}

// Drops the blanks that start a line of text.
std::string_view SkipBlanks(std::string_view s) {
  // Only spaces and tabs count as blanks here.
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// Both parts are trimmed and lower-cased (ASCII only), then joined with "/". For example,
// ("Botones", "B1 ") becomes "botones/b1". Because the constructor and `Text` both build keys this
// way, lookups ignore case.
std::string SlotKey(std::string_view section, std::string_view key) {
  return platform::ToLowerAscii(platform::Trim(section)) + "/" + platform::ToLowerAscii(platform::Trim(key));
}

// Opens a language file in the code page that its own CharSet names. The CharSet line is plain
// ASCII, so a first look through Latin-1 (which maps every byte) finds it in any code page.
platform::IniFile OpenLanguageFile(const std::string& path) {
  // This is only a probe: its reads are correct only for the ASCII Idioma/CharSet line.
  platform::IniFile probe(path, "ISO-8859-1");
  // A file without a CharSet line is read in the code page of DEFAULT_CHARSET.
  std::string charSet = probe.ReadString("Idioma", "CharSet", "DEFAULT_CHARSET");
  return platform::IniFile(path, platform::CodePageOfCharSet(charSet));
}

}  // namespace

// This is a linear, case-insensitive search after trimming. For example, " russian_charset " gives
// 204.
int CharSetNumber(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kCharSets[] = {
      {"ANSI_CHARSET", 0},         {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77},         {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
      {"JOHAB_CHARSET", 130},      {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
      {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162},    {"HEBREW_CHARSET", 177},
      {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},     {"RUSSIAN_CHARSET", 204},
      {"THAI_CHARSET", 222},       {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
  };
  std::string trimmed = platform::Trim(name);
  for (const auto& [charSetName, number] : kCharSets)
    if (platform::EqualsNoCase(trimmed, charSetName)) return number;
  // Any unknown or empty name falls back to DEFAULT_CHARSET.
  return 1;
}

std::string FromLngText(std::string_view value) {
  // The last character goes first, so blanks before the final "@" stay part of the text.
  std::string rest(value.substr(0, value.size() - LastCharBytes(value)));
  std::string text;
  std::size_t bar;
  // Trace for "ab|  cd@": rest is "ab|  cd", the bar is at 2, text becomes "ab\n", then rest
  // becomes "cd" once its blanks are skipped. The result is "ab\ncd", and a "||" yields an empty
  // line.
  while ((bar = rest.find('|')) != std::string::npos) {
    text.append(rest, 0, bar);
    text += '\n';
    rest = Utf8Prefix(SkipBlanks(std::string_view(rest).substr(bar + 1)), kMaxLineChars);
  }
  return text + rest;
}

std::string ToLngText(std::string_view text) {
  std::string value;
  std::string_view rest = text;
  std::size_t brk;
  // A line break is "\n" or "\r\n"; a lone "\r" (read from a file) is kept as it is, so saving
  // a file does not turn it into a line break.
  while ((brk = rest.find('\n')) != std::string_view::npos) {
    // For example, "ab\r\n  cd" gives "ab|cd@": the "\r" before the "\n" is dropped along with it.
    value.append(rest.substr(0, brk > 0 && rest[brk - 1] == '\r' ? brk - 1 : brk));
    value += '|';
    // Blanks that start the next line go, an empty line stays.
    rest = SkipBlanks(rest.substr(brk + 1));
  }
  value.append(rest);
  return value + "@";
}

// If two built-in texts shared a key, `emplace` would keep the first index, so only that one would
// be reachable through `Text`.
Language::Language(std::string programFolder) : root_(std::move(programFolder)) {
  std::span<const LanguageText> defaults = DefaultLanguageTexts();
  for (std::size_t i = 0; i < defaults.size(); ++i) slots_.emplace(SlotKey(defaults[i].section, defaults[i].key), i);
  ResetTexts();
}

void Language::ResetTexts() {
  texts_.clear();
  // The "@" is appended so a built-in text passes through the same conversion as a file value,
  // turning its "|" marks into line breaks.
  for (const LanguageText& t : DefaultLanguageTexts()) texts_.push_back(FromLngText(std::string(t.text) + "@"));
  charSet_ = 1;
}

std::string Language::FilePath(std::string_view name) const {
  // Empty names, names with slashes, and "." or ".." are refused, so a language name always stays
  // a file inside Lenguajes.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..")
    return {};
  return platform::ResolvePath(root_, std::string(kFolder) + "\\" + std::string(name) + std::string(kExtension));
}

const std::vector<std::string>& Language::ListLanguages(std::string_view configured) {
  // The list is rebuilt from disk on every call. This call does not load the selected language;
  // only `index_` changes.
  languages_.clear();
  for (const std::string& file : platform::ListFiles(platform::ResolvePath(root_, kFolder), kExtension)) {
    std::string name = platform::ToLowerUtf8(file.substr(0, file.size() - kExtension.size()));
    // File names that `FilePath` refuses are left out of the list.
    if (!FilePath(name).empty()) languages_.push_back(name);
  }
  if (languages_.empty()) {
    languages_.emplace_back(kDefaultName);
    // The load finds no file, but it still resets the texts to the built-in ones, and the save
    // then writes those out as the first file.
    LoadLanguage(kDefaultName);
    SaveLanguage(kDefaultName);
  }
  // If no name matches `configured`, index 0 (the first listed language) stays selected.
  index_ = 0;
  std::string wanted = platform::ToLowerUtf8(configured);
  for (std::size_t i = 0; i < languages_.size(); ++i)
    if (platform::ToLowerUtf8(languages_[i]) == wanted) {
      index_ = static_cast<int>(i);
      break;
    }
  return languages_;
}

std::string Language::CurrentName() const {
  // Before `ListLanguages` runs, the list is empty, so the built-in name is returned.
  if (index_ >= 0 && static_cast<std::size_t>(index_) < languages_.size()) return languages_[index_];
  return std::string(kDefaultName);
}

bool Language::LoadLanguage(std::string_view name) {
  // Resetting first means a failed load leaves the built-in texts, not those of the previous
  // language.
  ResetTexts();
  std::string path = FilePath(name);
  if (path.empty() || !platform::FileExists(path)) return false;
  platform::IniFile file = OpenLanguageFile(path);
  charSet_ = CharSetNumber(file.ReadString("Idioma", "CharSet", "DEFAULT_CHARSET"));
  std::span<const LanguageText> defaults = DefaultLanguageTexts();
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const LanguageText& t = defaults[i];
    // A missing key yields the built-in text with an "@" added, so it passes through `FromLngText`
    // just like a file value.
    texts_[i] = FromLngText(file.ReadString(t.section, t.key, std::string(t.text) + "@"));
  }
  return true;
}

bool Language::SaveLanguage(std::string_view name) const {
  std::string path = FilePath(name);
  if (path.empty()) return false;
  platform::CreateDirectories(platform::ResolvePath(root_, kFolder));
  // The existing file is opened in its own code page, so its other sections and lines are kept
  // when it is saved.
  platform::IniFile file = OpenLanguageFile(path);
  std::span<const LanguageText> defaults = DefaultLanguageTexts();
  for (std::size_t i = 0; i < defaults.size(); ++i)
    file.WriteString(defaults[i].section, defaults[i].key, ToLngText(texts_[i]));
  return file.Save();
}

bool Language::ChangeLanguage(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= languages_.size()) return false;
  // The result of the save is not checked; the switch goes ahead even if the old file could not be
  // written.
  SaveLanguage(CurrentName());
  index_ = index;
  LoadLanguage(languages_[index]);
  return true;
}

const std::string& Language::Text(std::string_view section, std::string_view key) const {
  // The static empty string lets an unknown key return a reference that stays valid after the
  // call.
  static const std::string kNone;
  auto it = slots_.find(SlotKey(section, key));
  return it == slots_.end() ? kNone : texts_[it->second];
}

const std::string& Language::Button(int n) const {
  // For example, n = 3 builds "b3", which gives "si" among the built-in texts.
  std::string key(1, 'b');
  key += std::to_string(n);
  return Text("Botones", key);
}

std::string Language::FlagOf(std::string_view name) const {
  std::string path = FilePath(name);
  // An invalid name gives "xx" without touching any file.
  if (path.empty()) return "xx";
  return platform::ToLowerUtf8(OpenLanguageFile(path).ReadString("Idioma", "Bandera", "xx"));
}

}  // namespace game
