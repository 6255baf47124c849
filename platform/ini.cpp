#include "platform/ini.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

bool IsSectionLine(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = Trim(std::string_view(t).substr(1, close - 1));
  return true;
}

// Splits "key = value"; false for comments, blanks and lines without "=".
bool SplitKeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  if (key) *key = Trim(std::string_view(t).substr(0, eq));
  if (value) {
    std::string v = Trim(std::string_view(t).substr(eq + 1));
    // The profile reader drops one pair of surrounding quotes.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
      v = v.substr(1, v.size() - 2);
    *value = v;
  }
  return true;
}

}  // namespace

IniFile::IniFile(std::string path, std::string codePage) : path_(std::move(path)), codePage_(std::move(codePage)) {
  Load();
}

bool IniFile::Load() {
  lines_.clear();
  LinesChanged();
  modified_ = false;
  std::string bytes;
  if (path_.empty() || !ReadFileBytes(path_, bytes)) return false;
  LoadFromString(ToUtf8(bytes, codePage_));
  modified_ = false;
  return true;
}

void IniFile::LoadFromString(std::string_view text) {
  lines_.clear();
  LinesChanged();
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  modified_ = true;
}

std::string IniFile::ToString() const {
  std::string out;
  for (const std::string& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

bool IniFile::Save() const {
  if (path_.empty()) return false;
  return WriteFileBytes(path_, FromUtf8(ToString(), codePage_));
}

void IniFile::IndexSections() const {
  if (indexed_) return;
  sectionLines_.clear();
  firstSection_.clear();
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (IsSectionLine(lines_[i], &name)) {
      sectionLines_.push_back(static_cast<int>(i));
      firstSection_.emplace(ToLowerUtf8(name), static_cast<int>(i));
    }
  indexed_ = true;
}

int IniFile::FindSection(std::string_view section) const {
  IndexSections();
  auto it = firstSection_.find(ToLowerUtf8(Trim(section)));
  return it == firstSection_.end() ? -1 : it->second;
}

int IniFile::SectionEnd(int sectionLine) const {
  IndexSections();
  auto next = std::upper_bound(sectionLines_.begin(), sectionLines_.end(), sectionLine);
  return next == sectionLines_.end() ? static_cast<int>(lines_.size()) : *next;
}

int IniFile::FindKey(int sectionLine, std::string_view key) const {
  std::string want = Trim(key), k;
  int end = SectionEnd(sectionLine);
  for (int i = sectionLine + 1; i < end; ++i)
    if (SplitKeyLine(lines_[i], &k, nullptr) && EqualsNoCaseUtf8(k, want)) return i;
  return -1;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  int s = FindSection(section);
  if (s < 0) return std::string(def);
  int k = FindKey(s, key);
  if (k < 0) return std::string(def);
  std::string value;
  SplitKeyLine(lines_[k], nullptr, &value);
  return value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  if (!ValueExists(section, key)) return def;
  return ParseIntDef(ReadString(section, key, ""), def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  if (!ValueExists(section, key)) return def;
  return ParseFloatDef(ReadString(section, key, ""), def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = Trim(key) + "=" + std::string(value);
  modified_ = true;
  int s = FindSection(section);
  if (s < 0) {
    // A new section goes to the end of the file, after a blank line when the file has text.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    std::string header = "[";
    header += Trim(section);
    header += ']';
    lines_.push_back(std::move(header));
    lines_.push_back(line);
    LinesChanged();
    return;
  }
  int k = FindKey(s, key);
  if (k >= 0) {
    lines_[k] = line;
    LinesChanged();   // a key written as "[...]" would read as a section header
    return;
  }
  // A new key goes after the last non-blank line of its section.
  int end = SectionEnd(s);
  int at = end;
  while (at - 1 > s && Trim(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + at, line);
  LinesChanged();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FormatFloat(value));
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  int s = FindSection(section);
  return s >= 0 && FindKey(s, key) >= 0;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> out;
  std::string name;
  for (const std::string& l : lines_)
    if (IsSectionLine(l, &name)) {
      bool seen = false;
      for (const std::string& o : out) seen = seen || EqualsNoCaseUtf8(o, name);
      if (!seen) out.push_back(name);
    }
  return out;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> out;
  int s = FindSection(section);
  if (s < 0) return out;
  std::string k;
  for (int i = s + 1, end = SectionEnd(s); i < end; ++i)
    if (SplitKeyLine(lines_[i], &k, nullptr)) {
      bool seen = false;
      for (const std::string& o : out) seen = seen || EqualsNoCaseUtf8(o, k);
      if (!seen) out.push_back(k);
    }
  return out;
}

void IniFile::EraseSection(std::string_view section) {
  int s;
  while ((s = FindSection(section)) >= 0) {
    lines_.erase(lines_.begin() + s, lines_.begin() + SectionEnd(s));
    LinesChanged();
    modified_ = true;
  }
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  int s = FindSection(section);
  if (s < 0) return;
  int k;
  while ((k = FindKey(s, key)) >= 0) {
    lines_.erase(lines_.begin() + k);
    LinesChanged();
    modified_ = true;
  }
}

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
    // Hexadecimal values wrap into the 32-bit signed range, as on the platform.
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(v));
    return neg ? -r : r;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return def;
  return static_cast<int>(v);
}

double ParseFloatDef(std::string_view text, double def) {
  std::string t = Trim(text);
  if (t.empty()) return def;
  for (char& c : t)
    if (c == ',') c = '.';
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return def;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return def;
  return v;
}

std::string FormatFloat(double value) {
  char buf[64];
  for (int prec = 1; prec <= 17; ++prec) {
    snprintf(buf, sizeof buf, "%.*g", prec, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace platform
