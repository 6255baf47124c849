#pragma once
// The stage text files (mapa.pmg, eventos.pme): lines ended by CR LF (LF alone is accepted) in
// Windows-1252, one record per line, every field followed by a comma. A reader takes the text
// before the next comma and drops it with the comma; fields added by later versions are read only
// while text is left on the line.
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// The file's bytes as UTF-8 lines; a final line end does not start another line.
std::vector<std::string> SplitFileLines(std::string_view fileBytes);

class FieldReader {
public:
  explicit FieldReader(std::string_view line) : rest_(line) {}

  bool AtEnd() const { return rest_.empty(); }
  // A number followed by its comma; false when the comma is missing or the text is no number.
  bool Int(int* out);
  // A text followed by its comma; false when the comma is missing.
  bool Text(std::string* out);

private:
  bool Next(std::string_view* field);
  std::string_view rest_;
};

// Appends the fields to a line, each followed by a comma.
class FieldWriter {
public:
  FieldWriter& Int(long long value);
  FieldWriter& Text(std::string_view value);
  // The line (UTF-8) with its CR LF; the file is converted to its code page as a whole.
  std::string Line() const { return text_ + "\r\n"; }

private:
  std::string text_;
};

// A coordinate rounded to the nearest integer, halves to even, kept within the int range.
int RoundHalfEven(double value);

// The first character of a UTF-8 text (one code point), or empty.
std::string FirstCharacter(std::string_view text);

}  // namespace stage
