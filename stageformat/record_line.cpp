/*
 * Handles lines and fields for the stage text files. SplitFileLines converts the CP1252 bytes to
 * UTF-8 and cuts them into lines; FieldReader takes comma-terminated fields from a line, and
 * FieldWriter builds them. RoundHalfEven and FirstCharacter round coordinates and take a single
 * character.
 */
#include "stageformat/record_line.h"

#include <cmath>
#include <limits>

#include "platform/text.h"
#include "stageformat/ini_values.h"

namespace stage {

std::vector<std::string> SplitFileLines(std::string_view fileBytes) {
  std::string text = platform::ToUtf8(fileBytes, "CP1252");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    size_t len = end - start;
    // Only a CR right before an LF is dropped. So "a\r\nb\r" gives "a" and "b\r", and an empty
    // line such as "\r\n" gives an empty string.
    if (nl != std::string::npos && len > 0 && text[end - 1] == '\r') --len;
    lines.emplace_back(text, start, len);
    // A final LF leaves start at the text's end, so it does not add an extra empty line.
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

bool FieldReader::Next(std::string_view* field) {
  size_t comma = rest_.find(',');
  // Text with no comma after it is not a field, so a last field without its comma fails.
  if (comma == std::string_view::npos) return false;
  *field = rest_.substr(0, comma);
  rest_.remove_prefix(comma + 1);
  return true;
}

bool FieldReader::Int(int* out) {
  std::string_view f;
  return Next(&f) && ParseInt(f, out);
}

bool FieldReader::Text(std::string* out) {
  std::string_view f;
  if (!Next(&f)) return false;
  out->assign(f);
  return true;
}

FieldWriter& FieldWriter::Int(long long value) {
  text_ += std::to_string(value);
  text_ += ',';
  return *this;
}

FieldWriter& FieldWriter::Text(std::string_view value) {
  text_ += value;
  text_ += ',';
  return *this;
}

int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // For example, 2.5 gives 2 and 3.5 gives 4; nearbyint follows the current rounding mode.
  double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
  // Out-of-range values are clamped before the cast, since converting an out-of-range double to
  // int is undefined; 1e12 gives INT_MAX.
  if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

std::string FirstCharacter(std::string_view text) {
  if (text.empty()) return {};
  unsigned char c = static_cast<unsigned char>(text[0]);
  // The length comes from the lead byte: 0xC3 gives 2 bytes, and a stray continuation byte counts
  // as 1. The min below guards text that ends partway through a character.
  size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  return std::string(text.substr(0, std::min(len, text.size())));
}

}  // namespace stage
