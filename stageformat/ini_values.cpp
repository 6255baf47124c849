/*
 * Reads integers and booleans from an ini file, taking the default for a missing or non-numeric
 * value. Only a present but non-numeric value is noted into the scope, as DefaultTaken. Frame
 * counts are then held at 1 or more, with a ValueChanged note when that changes them. ParseInt
 * tells a number from a refusal by asking the platform parser twice with different defaults.
 */
#include "stageformat/ini_values.h"

#include <string>

namespace stage {

bool ParseInt(std::string_view text, int* out) {
  // ParseIntDef answers its default for text that is not a number; two different defaults
  // tell a real value from a refusal.
  int a = platform::ParseIntDef(text, 0);
  int b = platform::ParseIntDef(text, 1);
  // For example, "abc" gives 0 and then 1, so it is refused; "5" gives 5 both times and is taken.
  if (a != b) return false;
  *out = a;
  return true;
}

std::string SettingName(std::string_view section, std::string_view key) {
  std::string s = "[";
  s.append(section).append("] ").append(key);
  return s;
}

int ReadIntNoted(const platform::IniFile& ini, std::string_view section, std::string_view key, int def,
                 const IssueScope& scope) {
  const std::optional<std::string> text = ini.ReadValue(section, key);
  // A missing key takes the default silently, with no note.
  if (!text) return def;
  int value;
  if (ParseInt(*text, &value)) return value;
  std::string what = SettingName(section, key);
  what.append("=\"").append(*text).append("\" is not a number; ").append(std::to_string(def)).append(" is used");
  scope.Note(Outcome::DefaultTaken, 0, std::move(what));
  return def;
}

bool ReadBoolNoted(const platform::IniFile& ini, std::string_view section, std::string_view key, bool def,
                   const IssueScope& scope) {
  // Any nonzero number counts as true, so "2" reads as true; the default goes in as 1 or 0.
  return ReadIntNoted(ini, section, key, def ? 1 : 0, scope) != 0;
}

int AtLeastOne(int value, std::string_view what, const IssueScope& scope) {
  if (value >= 1) return value;
  scope.Note(Outcome::ValueChanged, 0, std::string(what) + " is " + std::to_string(value) + "; 1 is used");
  return 1;
}

int ReadFramesNoted(const platform::IniFile& ini, std::string_view section, std::string_view key,
                    const IssueScope& scope) {
  // A non-numeric value becomes 1 with a DefaultTaken note. A number such as 0 or -3 passes
  // ReadIntNoted and is then raised to 1 by AtLeastOne, which adds a ValueChanged note.
  int v = ReadIntNoted(ini, section, key, 1, scope);
  return AtLeastOne(v, SettingName(section, key), scope);
}

}  // namespace stage
