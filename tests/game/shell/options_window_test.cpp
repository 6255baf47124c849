/*
 * Checks the pure helpers behind the options window fields: numbers are clamped and zero-padded,
 * countries must match a flag or become "xx", and the joystick choice is named from the connected
 * devices and steps through them.
 */
#include "game/shell/options_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

TEST(OptionsFields, NumbersAreClampedAndWrittenWithTheirDigits) {
  struct Case {
    const char* text;
    int lo, hi, digits;
    const char* otherwise;
    const char* expected;
  } cases[] = {
      {"250", 0, 100, 3, "000", "100"},   {"abc", 0, 100, 3, "000", "000"},  {"7", 0, 100, 3, "000", "007"},
      {"-4", 0, 100, 3, "000", "000"},    {"", 0, 100, 3, "000", "000"},     {" 42 ", 0, 100, 3, "000", "042"},
      {"12a", 0, 15, 2, "00", "00"},      {"99", 0, 15, 2, "00", "15"},      {"3", 0, 15, 2, "00", "03"},
      {"70000", 0, 65535, 1, "6500", "65535"}, {"x", 0, 65535, 1, "6500", "6500"},
      {"99999999999999", 0, 100, 3, "000", "000"},   // too long to be a number here
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckNumberField(c.text, c.lo, c.hi, c.digits, c.otherwise), c.expected) << c.text;
}

TEST(OptionsFields, ACountryWithoutAFlagBecomesXx) {
  const std::vector<std::string> flags = {"es", "gb", "xx"};
  // Country codes are lowercased and trimmed before they are matched against the flag list.
  EXPECT_EQ(CheckCountry("GB", flags), "gb");
  EXPECT_EQ(CheckCountry(" es", flags), "es");
  EXPECT_EQ(CheckCountry("zz", flags), "xx");
  EXPECT_EQ(CheckCountry("", flags), "xx");
}

TEST(OptionsFields, TheJoystickChoiceNamesThePluggedInDevicesAndStepsThroughThem) {
  // Out-of-range indexes show "-". A true second field adds " (pad)" to the name. NextJoystick
  // cycles 0 → 1 → 0 and resets bad indexes to 0, except with no devices, where the number is left
  // as it is.
  const std::vector<platform::JoystickInfo> none, two = {{"Arcade Stick", false}, {"Xbox Series X Controller", true}};
  struct Case {
    const std::vector<platform::JoystickInfo>* list;
    int number;
    const char* name;
    int next;
  } cases[] = {
      {&none, 0, "-", 0},   {&none, 3, "-", 3},
      {&two, 0, "Arcade Stick", 1}, {&two, 1, "Xbox Series X Controller (pad)", 0},
      {&two, 7, "-", 0},    {&two, -1, "-", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoystickName(*c.list, c.number), c.name) << c.number;
    EXPECT_EQ(NextJoystick(*c.list, c.number), c.next) << c.number;
  }
}

}  // namespace
}  // namespace game
