/*
 * Holds a profile as a list of sections, each keeping its raw text lines with a case-blind index
 * from key to line, plus a file-wide index from section name to its first section. LoadFromString
 * cuts the text into lines and headers and builds both indexes. Reads go from section index to key
 * index to the stored line, and SplitKeyLine parses the value only at read time. Writes replace
 * the indexed line or insert one and keep the indexes in step, while erasures rebuild them because
 * positions shift. The free functions parse numbers into a caller's default on bad text and write
 * reals in the shortest form that reads back equal.
 */
#include "platform/ini.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

// A trimmed line that starts with "[" and holds a "]" is a header, and text after "]" is ignored:
// " [ Game ] ;x" gives the name "Game", and "[]" gives an empty name.
bool IsSectionLine(std::string_view line, std::string_view* name) {
  const std::string_view t = TrimView(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  if (name) *name = TrimView(t.substr(1, close - 1));
  return true;
}

// Splits "key = value"; false for comments, blanks and lines without "=".
bool SplitKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  const std::string_view t = TrimView(line);
  // Comments and headers are refused before "=" is sought, so "; a=b" is never a key.
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  if (key) *key = TrimView(t.substr(0, eq));
  if (value) {
    std::string_view v = TrimView(t.substr(eq + 1));
    // The profile reader drops one pair of surrounding quotes.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
      v = v.substr(1, v.size() - 2);
    *value = v;
  }
  return true;
}

// Folds only A to Z; it is indexed by bytes below 0x80.
constexpr std::array<unsigned char, 128> kAsciiLower = [] {
  std::array<unsigned char, 128> table{};
  for (int c = 0; c < 128; ++c) table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return table;
}();

// Trimmed and lower-cased: the form the name indexes store.
std::string KeyOf(std::string_view key) { return ToLowerUtf8(TrimView(key)); }

}  // namespace

// Must agree with NoCaseEqual: "Game" and "GAME" hash alike, so a name as given finds its stored
// lower-case entry without a copy.
size_t IniFile::NoCaseHash::operator()(std::string_view name) const {
  size_t hash = 14695981039346656037ull;   // FNV-1a over the lower-case bytes
  char lower[2];
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {   // most names are ASCII: a table instead of the comparisons of LowerUtf8At
      hash = (hash ^ kAsciiLower[c]) * 1099511628211ull;
      ++i;
      continue;
    }
    // The same count n is hashed and skipped, so the lowered bytes of a character are as many as
    // its source bytes.
    const size_t n = LowerUtf8At(name, i, lower);
    for (size_t j = 0; j < n; ++j) hash = (hash ^ static_cast<unsigned char>(lower[j])) * 1099511628211ull;
    i += n;
  }
  return hash;
}

bool IniFile::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
  // Folding keeps each character's byte count here, so names of different byte lengths cannot
  // match.
  if (a.size() != b.size()) return false;
  char x[2], y[2];
  for (size_t i = 0; i < a.size();) {
    const unsigned char c = static_cast<unsigned char>(a[i]), d = static_cast<unsigned char>(b[i]);
    // Only when both bytes are ASCII does the table decide; otherwise both characters are folded
    // at i and must agree in count and bytes.
    if ((c | d) < 0x80) {
      if (kAsciiLower[c] != kAsciiLower[d]) return false;
      ++i;
      continue;
    }
    const size_t n = LowerUtf8At(a, i, x);
    if (LowerUtf8At(b, i, y) != n || x[0] != y[0] || (n == 2 && x[1] != y[1])) return false;
    i += n;
  }
  return true;
}

// emplace never overwrites, so the first of duplicates keeps its line: "a=1" then "A=2" gives a ->
// 0.
void IniFile::Section::IndexKeys() {
  keys.clear();
  std::string_view k;
  for (size_t i = 0; i < lines.size(); ++i)
    if (SplitKeyLine(lines[i], &k, nullptr)) keys.emplace(ToLowerUtf8(k), i);   // the first one wins
}

// The result of Load is dropped: a missing file leaves an empty profile.
IniFile::IniFile(std::string path, std::string codePage) : path_(std::move(path)), codePage_(std::move(codePage)) {
  Load();
}

bool IniFile::Load() {
  // Clearing first means a failed read leaves no old contents, and modified_ is reset afterwards
  // because LoadFromString sets it.
  LoadFromString("");
  modified_ = false;
  std::string bytes;
  if (path_.empty() || !ReadFileBytes(path_, bytes)) return false;
  // A UTF-8 profile written by an older version in Windows-1252 still reads.
  const bool utf8 = EqualsNoCase(codePage_, kUtf8Profile);
  // A UTF-8 profile uses valid bytes as they are and converts other bytes from CP1252; any other
  // code page is always converted from that code page.
  LoadFromString(utf8 && IsValidUtf8(bytes) ? bytes : ToUtf8(bytes, utf8 ? "CP1252" : codePage_));
  modified_ = false;
  return true;
}

void IniFile::LoadFromString(std::string_view text) {
  // Section 0 holds the lines before any header; it has an empty header and name and is never put
  // in firstSection_.
  sections_.assign(1, Section{});
  std::string_view name;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Dropping the CR lets CR LF and LF files read alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsSectionLine(line, &name)) sections_.push_back(Section{std::string(line), ToLowerUtf8(name), {}, {}});
    else sections_.back().lines.emplace_back(line);
    // Text ending in a newline adds no empty last line: "a\n" gives just "a", so ToString followed
    // by a reload keeps the same lines.
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  for (Section& section : sections_) section.IndexKeys();
  IndexSections();
  modified_ = true;
}

void IniFile::IndexSections() {
  firstSection_.clear();
  // Starts at 1 to skip the top part; emplace keeps the first of duplicate sections, so later ones
  // are still written but never found.
  for (size_t i = 1; i < sections_.size(); ++i) firstSection_.emplace(sections_[i].name, i);
}

std::string IniFile::ToString() const {
  std::string out;
  for (const Section& section : sections_) {
    // The top part has no header line; every line, the last included, ends with CR LF.
    if (&section != &sections_.front()) out += section.header + "\r\n";
    for (const std::string& l : section.lines) {
      out += l;
      out += "\r\n";
    }
  }
  return out;
}

bool IniFile::Save() const {
  if (path_.empty()) return false;
  // Save does not clear modified_.
  return WriteFileBytes(path_, FromUtf8(ToString(), codePage_));
}

IniFile::Section* IniFile::FindSection(std::string_view section) {
  // Only trimming is needed here; NoCaseHash and NoCaseEqual match case.
  auto it = firstSection_.find(TrimView(section));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
  auto it = firstSection_.find(TrimView(section));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

const std::string* IniFile::FindLine(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  auto it = s->keys.find(TrimView(key));
  return it == s->keys.end() ? nullptr : &s->lines[it->second];
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const {
  const std::string* line = FindLine(section, key);
  if (!line) return std::nullopt;
  std::string_view value;
  // The line was indexed only because SplitKeyLine accepted it, so the result needs no check.
  SplitKeyLine(*line, nullptr, &value);
  return std::string(value);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  std::optional<std::string> value = ReadValue(section, key);
  return value ? std::move(*value) : std::string(def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const std::string* line = FindLine(section, key);
  std::string_view value;
  if (!line || !SplitKeyLine(*line, nullptr, &value)) return def;
  return ParseIntDef(value, def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any non-zero integer is true ("2" gives true); text that is not an integer, such as "yes",
  // gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const std::string* line = FindLine(section, key);
  std::string_view value;
  if (!line || !SplitKeyLine(*line, nullptr, &value)) return def;
  return ParseFloatDef(value, def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The key is trimmed and the value is stored as given, with no blanks around "=".
  std::string line = std::string(TrimView(key)) + "=" + std::string(value);
  modified_ = true;
  // A key written as "[...]" reads back as a section header: the text is read again, as a new
  // reader would.
  const bool headerLike = IsSectionLine(line, nullptr);
  PutLine(section, key, std::move(line));
  if (headerLike) LoadFromString(ToString());
}

void IniFile::PutLine(std::string_view section, std::string_view key, std::string line) {
  Section* s = FindSection(section);
  if (!s) {
    // A new section goes to the end of the file, after a blank line when the file has text.
    Section& last = sections_.back();
    // A blank separator is added when the last line has text, or, if the last section has no
    // lines, when its header exists; an empty profile gets none.
    const bool text = !last.lines.empty() ? !TrimView(last.lines.back()).empty() : sections_.size() > 1;
    if (text) last.lines.emplace_back();
    Section added{"[" + Trim(section) + "]", KeyOf(section), {std::move(line)}, {}};
    added.keys.emplace(KeyOf(key), 0);
    sections_.push_back(std::move(added));
    firstSection_.emplace(sections_.back().name, sections_.size() - 1);
    return;
  }
  auto it = s->keys.find(TrimView(key));
  if (it != s->keys.end()) {
    // Only the first of duplicate keys is replaced; later ones stay unchanged.
    s->lines[it->second] = std::move(line);
    return;
  }
  // A new key goes after the last non-blank line of its section (only blank lines move).
  size_t at = s->lines.size();
  while (at > 0 && TrimView(s->lines[at - 1]).empty()) --at;
  // Only blank lines, which are never indexed, come after `at`, so shifting them leaves every key
  // index valid.
  s->lines.insert(s->lines.begin() + static_cast<long>(at), std::move(line));
  s->keys.emplace(KeyOf(key), at);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // "1" and "0" are read back by ReadBool.
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  // FormatFloat's text parses back to the same value with ParseFloatDef.
  WriteString(section, key, FormatFloat(value));
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindLine(section, key) != nullptr;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> out;
  std::string_view name;
  for (size_t i = 1; i < sections_.size(); ++i)
    if (firstSection_.at(sections_[i].name) == i && IsSectionLine(sections_[i].header, &name)) out.emplace_back(name);
  return out;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> out;
  const Section* s = FindSection(section);
  if (!s) return out;
  std::string_view k;
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (SplitKeyLine(s->lines[i], &k, nullptr) && s->keys.find(k)->second == i) out.emplace_back(k);
  return out;
}

void IniFile::EraseSection(std::string_view section) {
  // Every section of the name is removed, duplicates included; the top part never is. The indexes
  // are rebuilt because positions shift.
  const std::string name = KeyOf(section);
  const auto before = sections_.size();
  sections_.erase(std::remove_if(sections_.begin() + 1, sections_.end(),
                                 [&](const Section& s) { return s.name == name; }),
                  sections_.end());
  if (sections_.size() == before) return;
  IndexSections();
  modified_ = true;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  // Every line of the key is removed, not only the indexed one, and the key index is rebuilt.
  if (!s || !s->keys.count(TrimView(key))) return;
  const std::string_view want = TrimView(key);
  std::string_view k;
  s->lines.erase(std::remove_if(s->lines.begin(), s->lines.end(),
                                [&](const std::string& line) {
                                  return SplitKeyLine(line, &k, nullptr) && NoCaseEqual{}(k, want);
                                }),
                 s->lines.end());
  s->IndexKeys();
  modified_ = true;
}

// Examples: "-$FF" gives -255, "0xFFFFFFFF" gives -1, and "+", "" or "1 2" give def.
int ParseIntDef(std::string_view text, int def) {
  std::string t = Trim(text);
  if (t.empty()) return def;
  size_t i = 0;
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') {
    neg = t[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return def;
  long long v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return def;
    v = v * base + d;
    if (v > (base == 16 ? 0xFFFFFFFFll : 2147483648ll)) return def;
  }
  if (base == 16) {
    // Hexadecimal values wrap into the 32-bit signed range, as on the platform (negated in
    // unsigned arithmetic, so "-0x80000000" is the smallest int rather than an overflow).
    const uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>(neg ? 0u - u : u);
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return def;
  return static_cast<int>(v);
}

double ParseFloatDef(std::string_view text, double def) {
  // "1,5" reads as 1.5.
  std::string t = Trim(text);
  if (t.empty()) return def;
  for (char& c : t)
    if (c == ',') c = '.';
  // The whitelist refuses "inf", "nan" and hexadecimal text that strtod would take.
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return def;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // The whole text must be consumed: "1.5.2" gives def. ERANGE also covers underflow, so "1e-400"
  // gives def.
  if (end == t.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return def;
  return v;
}

std::string FormatFloat(double value) {
  char buf[64];
  // The first precision that reads back equal wins: 0.1 gives "0.1" and 1e20 gives "1e+20". NaN
  // never compares equal, so it ends at precision 17.
  for (int prec = 1; prec <= 17; ++prec) {
    snprintf(buf, sizeof buf, "%.*g", prec, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace platform
