#pragma once
// Reading ini values with the profile reader's rules (a missing key or a value that is not a
// number gives the default) while noting the values that were present but unreadable.
#include <string>
#include <string_view>

#include "platform/ini.h"
#include "stageformat/issues.h"

namespace stage {

int ReadIntNoted(const platform::IniFile& ini, std::string_view section, std::string_view key, int def,
                 const IssueScope& scope);
bool ReadBoolNoted(const platform::IniFile& ini, std::string_view section, std::string_view key, bool def,
                   const IssueScope& scope);
// A frame count: read like an integer, values below 1 count as 1 (an image cannot be cut into
// zero or fewer frames).
int ReadFramesNoted(const platform::IniFile& ini, std::string_view section, std::string_view key,
                    const IssueScope& scope);
// Keeps a count at 1 or more, noting the change.
int AtLeastOne(int value, std::string_view what, const IssueScope& scope);

// "[section] key", as problems name a setting.
std::string SettingName(std::string_view section, std::string_view key);

// Whole-number text as the platform's readers take it; false when it is not a number.
bool ParseInt(std::string_view text, int* out);

}  // namespace stage
