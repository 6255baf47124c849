#pragma once
// Fast access to the sections of a large ini file (a stage's Enemigos.ini holds hundreds of
// sections): each section becomes a small IniFile of its own, holding its header and its lines,
// so every reader that takes (file, section) works on it unchanged and only scans that section.
// Section names match without regard to case; the first section of a name wins, as in IniFile.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ini.h"

namespace stage {

class IniSections {
public:
  explicit IniSections(const platform::IniFile& ini);

  // The section as a file of its own; an empty file when there is no such section.
  const platform::IniFile& Section(std::string_view name) const;
  bool Has(std::string_view name) const;

private:
  std::unordered_map<std::string, platform::IniFile> sections_;  // by lower-case name
  platform::IniFile empty_;
};

}  // namespace stage
