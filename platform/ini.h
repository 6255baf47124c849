#pragma once
// INI files with the semantics of the Windows profile-file functions: sections and keys are
// matched without regard to case, the first of duplicate keys wins, blanks around keys and
// values are trimmed, a missing key gives the caller's default. Writing a key keeps every other
// line (comments, unknown keys, order) in place; a new key goes to the end of its section, a new
// section to the end of the file. Files are written with CR LF; reading accepts LF too.
// Text is UTF-8 in memory and in the file's code page (default Windows-1252) on disk; a file
// opened with kUtf8Profile is written in UTF-8 and read as UTF-8 when it is valid UTF-8, as
// Windows-1252 otherwise (files of older versions).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

inline constexpr const char* kUtf8Profile = "UTF-8";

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
  // The value of a key that is present; nothing when the key is absent.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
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
  // Names compared without regard to case, as ToLowerUtf8 folds them: the indexes hold lower-case
  // names and are searched with a name as given, without a copy.
  struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using NameIndex = std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual>;

  // The file as sections of lines: the lines before the first header, then each header with the
  // lines up to the next. Each section indexes its keys and the file indexes its section names
  // (lower case, the first of duplicates), so lookups and writes take constant time on average.
  struct Section {
    std::string header;                          // the header line as written; empty for the top
    std::string name;                            // lower case
    std::vector<std::string> lines;
    NameIndex keys;                              // lower-case key -> its first line
    void IndexKeys();
  };
  Section* FindSection(std::string_view section);
  const Section* FindSection(std::string_view section) const;
  const std::string* FindLine(std::string_view section, std::string_view key) const;
  void PutLine(std::string_view section, std::string_view key, std::string line);
  void IndexSections();

  std::string path_;
  std::string codePage_ = "CP1252";
  std::vector<Section> sections_ = std::vector<Section>(1);   // the top part is always there
  NameIndex firstSection_;                     // lower-case name -> index in sections_
  bool modified_ = false;
};

// Integer text as the Windows profile reader and Delphi's StrToIntDef take it: optional sign,
// decimal digits, or hexadecimal after "$" or "0x". Anything else gives `def`.
int ParseIntDef(std::string_view text, int def);
// Real number with "." or "," as the decimal mark; anything else gives `def`.
double ParseFloatDef(std::string_view text, double def);
// A real number as the game writes it: shortest text with "." as the decimal mark.
std::string FormatFloat(double value);

}  // namespace platform
