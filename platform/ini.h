#pragma once
// INI files with the semantics of the Windows profile-file functions: sections and keys are
// matched without regard to case, the first of duplicate keys wins, blanks around keys and
// values are trimmed, a missing key gives the caller's default. Writing a key keeps every other
// line (comments, unknown keys, order) in place; a new key goes to the end of its section, a new
// section to the end of the file. Files are written with CR LF; reading accepts LF too.
// Text is UTF-8 in memory and in the file's code page (default Windows-1252) on disk.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class IniFile {
public:
  IniFile() = default;
  // Reads the file at once; a missing or unreadable file is an empty profile.
  explicit IniFile(std::string path, std::string codePage = "CP1252");

  const std::string& Path() const { return path_; }
  bool Load();                       // false when the file could not be read
  bool Save() const;                 // writes the whole file; false on failure (read-only, ...)
  void LoadFromString(std::string_view utf8Text);
  std::string ToString() const;      // UTF-8, CR LF line ends

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names, file order
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  bool Modified() const { return modified_; }

private:
  // Index of the line that opens `section`, or -1.
  int FindSection(std::string_view section) const;
  // Index of the first line of `key` inside the section opened at `sectionLine`, or -1.
  int FindKey(int sectionLine, std::string_view key) const;
  int SectionEnd(int sectionLine) const;  // one past the section's last line
  // Where the sections start, built on the first lookup after the lines changed, so that reading
  // a file of many sections does not scan the whole file for every key.
  void IndexSections() const;
  void LinesChanged() { indexed_ = false; }

  std::string path_;
  std::string codePage_ = "CP1252";
  std::vector<std::string> lines_;
  bool modified_ = false;
  mutable bool indexed_ = false;
  mutable std::vector<int> sectionLines_;                     // every section header, in file order
  mutable std::unordered_map<std::string, int> firstSection_;  // lower-case name -> its first header
};

// Integer text as the Windows profile reader and Delphi's StrToIntDef take it: optional sign,
// decimal digits, or hexadecimal after "$" or "0x". Anything else gives `def`.
int ParseIntDef(std::string_view text, int def);
// Real number with "." or "," as the decimal mark; anything else gives `def`.
double ParseFloatDef(std::string_view text, double def);
// A real number as the game writes it: shortest text with "." as the decimal mark.
std::string FormatFloat(double value);

}  // namespace platform
