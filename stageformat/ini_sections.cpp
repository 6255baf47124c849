/*
 * Splits an ini file's text into one small IniFile per section, keyed by the section's trimmed,
 * lower-cased name, so a reader scans only the section it asks for. The constructor walks the text
 * line by line, gathers each header with the lines after it into a chunk, and loads that chunk
 * when the next header or the end of the text is reached; lines before the first header are
 * dropped. Section and Has look names up by the same trimmed, lower-case key, and a missing
 * section gives the shared empty file.
 */
#include "stageformat/ini_sections.h"

#include "platform/text.h"

namespace stage {
namespace {

// A section header as the platform's reader takes it: "[name]" after trimming, name trimmed.
bool SectionName(std::string_view line, std::string* name) {
  std::string t = platform::Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  // Text that opens with '[' but has no ']' is not a header and is gathered as an ordinary line of
  // the current section.
  if (close == std::string::npos) return false;
  *name = platform::Trim(std::string_view(t).substr(1, close - 1));
  return true;
}

}  // namespace

IniSections::IniSections(const platform::IniFile& ini) {
  const std::string text = ini.ToString();
  std::string current;  // lower-case name of the section being gathered; empty before the first
  std::string chunk;
  bool gathering = false;
  auto flush = [&] {
    // The count check keeps the first section of a name; a later section with the same name is
    // gathered but thrown away.
    if (gathering && !sections_.count(current)) sections_[current].LoadFromString(chunk);
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    std::string name;
    if (SectionName(line, &name)) {
      flush();
      current = platform::ToLowerUtf8(name);
      gathering = true;
      chunk.clear();
    }
    // The header line goes into the chunk too, so each small file still holds its section and a
    // reader that takes (file, section) finds it there.
    if (gathering) {
      chunk.append(line);
      chunk.push_back('\n');
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  flush();
}

const platform::IniFile& IniSections::Section(std::string_view name) const {
  auto it = sections_.find(platform::ToLowerUtf8(platform::Trim(name)));
  return it == sections_.end() ? empty_ : it->second;
}

bool IniSections::Has(std::string_view name) const {
  return sections_.count(platform::ToLowerUtf8(platform::Trim(name))) > 0;
}

}  // namespace stage
