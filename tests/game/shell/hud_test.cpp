// The HUD's rules: slot frames, time colours, lives, progress marks, counters, the name box and
// the chat lines' 6 seconds at the top.
#include "game/shell/hud.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(Hud, CountersAndMarksByTheirRules) {
  // Time shows blue at 20 seconds and above, yellow from 10 to 19, and red below 10, including
  // negative values.
  struct Time { int seconds; TimeColour colour; } times[] = {
      {300, TimeColour::Blue}, {20, TimeColour::Blue},  {19, TimeColour::Yellow}, {10, TimeColour::Yellow},
      {9, TimeColour::Red},    {0, TimeColour::Red},    {-3, TimeColour::Red}};
  for (const Time& t : times) EXPECT_EQ(TimeColourOf(t.seconds), t.colour) << t.seconds;

  // The lives digit is clamped to 0–9.
  struct Lives { int lives, digit; } lives[] = {{10, 9}, {9, 9}, {3, 3}, {0, 0}, {-1, 0}};
  for (const Lives& l : lives) EXPECT_EQ(LivesDigit(l.lives), l.digit) << l.lives;

  // Positions 0 to length map onto pixels 13 to 118 and are clamped outside that range. Halfway
  // gives 13 + 52.5, rounded down to 65.
  struct Mark { double x; int length, at; } marks[] = {{0, 1000, 13}, {500, 1000, 65}, {1000, 1000, 118},
                                                       {5000, 1000, 118}, {-40, 1000, 13}};
  for (const Mark& m : marks) EXPECT_EQ(ProgressMarkX(m.x, m.length), m.at) << m.x;

  // The first flag adds 1 to the frame number and the second adds 2.
  EXPECT_EQ(SlotFrame(false, false), 0);
  EXPECT_EQ(SlotFrame(true, false), 1);
  EXPECT_EQ(SlotFrame(false, true), 2);
  EXPECT_EQ(SlotFrame(true, true), 3);
  // Digits pads with zeros to the width, never cuts a longer number, and writes a negative number
  // as all zeros.
  EXPECT_EQ(Digits(42, 3), "042");
  EXPECT_EQ(Digits(12345678, 7), "12345678");
  EXPECT_EQ(Digits(-5, 7), "0000000");
  EXPECT_EQ(NameBoxTextX(10), 391 + 24);   // "8-WAY BEAM"
  EXPECT_EQ(NameBoxTextX(0), 495);
}

TEST(Hud, EachChatLineStaysSixSecondsAtTheTop) {
  std::vector<std::string> lines = {"a", "b", "c"};
  int shown = 0;
  // The first 4000 ms of ageing marks the three current lines as shown.
  AgeChatLines(lines, shown, 4000);
  lines.push_back("d");   // added while three are shown
  int elapsed = 4000;
  std::vector<int> removedAt;
  size_t count = lines.size();
  while (!lines.empty() && elapsed < 60000) {
    AgeChatLines(lines, shown, 500);
    elapsed += 500;
    if (lines.size() < count) removedAt.push_back(elapsed);
    count = lines.size();
  }
  // Each line is removed 6 s after it reaches the top, one after another, so a line added later
  // waits behind the shown lines.
  EXPECT_EQ(removedAt, (std::vector<int>{6000, 12000, 18000, 24000})) << "d waits for the three before it";
  AgeChatLines(lines, shown, 500);
  // Once the list is empty, the shown count drops back to 0.
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace game
