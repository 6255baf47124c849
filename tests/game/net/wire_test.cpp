// Wire bytes, compound numbers, durations, frames and the text helpers of the game's traffic.
#include <gtest/gtest.h>

#include <string>

#include "game/net/wire.h"

namespace {

using namespace game::net;

// Builds raw bytes from ints, so that values above 127 can be named without a sign-extended char
// literal.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The six forbidden values travel as 250 to 255. Input is rounded first (8.6 becomes 9, sent as
// 251; 248.6 becomes 249), negatives take their magnitude, and anything above 249 clamps to 249.
TEST(Wire, EncodeByteSubstitutesTheForbiddenValuesAndClamps) {
  struct Case {
    double value;
    int byte;
  };
  for (const Case& c : {Case{0, 250}, {9, 251}, {10, 252}, {13, 253}, {30, 254}, {31, 255}, {249, 249}, {300, 249},
                        {-7, 7}, {8.6, 251}, {1, 1}, {32, 32}, {248.6, 249}, {1e300, 249}})
    EXPECT_EQ(EncodeByte(c.value), c.byte) << c.value;
}

TEST(Wire, EveryValueSurvivesTheRoundTripAndNoForbiddenByteIsSent) {
  for (int v = 0; v <= 249; ++v) {
    const unsigned char b = EncodeByte(v);
    EXPECT_EQ(DecodeByte(b), v);
    for (int forbidden : {0, 9, 10, 13, 30, 31}) EXPECT_NE(b, forbidden) << v;
  }
  // Bytes outside the substitutes decode as themselves, while 250 decodes back to 0.
  EXPECT_EQ(DecodeByte(static_cast<unsigned char>(32)), 32);
  EXPECT_EQ(DecodeByte(static_cast<unsigned char>(250)), 0);
}

TEST(Wire, CompoundNumbers) {
  struct Case {
    int x, y;
  };
  // The cases include low parts that land on forbidden values (31, 9) and the largest x tried, 124
  // * 250 + 249.
  for (const Case& c : {Case{0, 0}, {249, 249}, {250, 250}, {1234, 499}, {124 * 250 + 249, 30}, {31, 9}}) {
    std::string m;
    AppendPosition(m, c.x, c.y);
    ASSERT_EQ(m.size(), 3u);
    const WirePosition p = DecodePosition(m[0], m[1], m[2]);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  std::string negative;
  AppendPosition(negative, -300.4, -20);   // magnitudes
  EXPECT_EQ(DecodePosition(negative[0], negative[1], negative[2]).x, 300);
  for (int v : {0, 1, 249, 250, 62001}) {
    std::string m;
    AppendWide(m, v);
    EXPECT_EQ(DecodeWide(m[0], m[1]), v);
  }
}

TEST(Wire, Durations) {
  struct Case {
    int64_t ms;
    std::string bytes;
    int64_t back;
  };
  // The expectations spell the layout out: 128 plus minutes, with 64 adding 500 ms; then 128 plus
  // seconds, with 64 adding 250 ms; then the remaining 0 to 249 ms through EncodeByte. So 62750 is
  // 1 min, 2 s and 500 + 250 + 0 ms, the 0 sent as 250. Negative times clamp to 0, and anything an
  // hour or more clamps to 3599999.
  const Case cases[] = {
      {62750, Bytes({193, 194, 250}), 62750},
      {62300, Bytes({129, 194, 50}), 62300},
      {2 * 3600000LL, Bytes({128 + 59 + 64, 128 + 59 + 64, 249}), 3599999},
      {-5000, Bytes({128, 128, 250}), 0},
      {0, Bytes({128, 128, 250}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeTime3(c.ms), c.bytes) << c.ms;
    EXPECT_EQ(DecodeTime3(c.bytes), c.back) << c.ms;
  }
  // Not a valid time of day: zero.
  EXPECT_EQ(DecodeTime3(Bytes({128 + 60, 128, 250})), 0);
  EXPECT_EQ(DecodeTime3(Bytes({128 + 59, 128 + 59 + 64, 249 + 0})), 59 * 60000 + 59 * 1000 + 250 + 249);
  // Fewer than three bytes decode to zero.
  EXPECT_EQ(DecodeTime3(Bytes({1, 2})), 0);
}

TEST(Wire, FramesCarryTheirLengthAndAreCutFromAStream) {
  std::string frame;
  ASSERT_TRUE(BuildFrame(std::string(200, 'a'), frame));
  // The length is split into two parts: 200 = 72 + 1 * 128. For 128 the low part is 0, which is
  // sent as 250.
  EXPECT_EQ(static_cast<unsigned char>(frame[0]), 72);
  EXPECT_EQ(static_cast<unsigned char>(frame[1]), 1);
  ASSERT_TRUE(BuildFrame(std::string(128, 'b'), frame));
  EXPECT_EQ(static_cast<unsigned char>(frame[0]), 250);
  EXPECT_EQ(static_cast<unsigned char>(frame[1]), 1);
  EXPECT_FALSE(BuildFrame("", frame));
  EXPECT_FALSE(BuildFrame(std::string(kMaxPayload + 1, 'c'), frame));
  EXPECT_TRUE(BuildFrame(std::string(kMaxPayload, 'c'), frame));

  // Two frames and an empty one, delivered a byte at a time.
  std::string one, two;
  BuildFrame("hello", one);
  BuildFrame(std::string(300, 'z'), two);
  // 250, 250 announces a payload of length zero. The reader consumes it without returning a Frame,
  // so only two payloads come out and nothing stays buffered.
  const std::string stream = one + Bytes({250, 250}) + two;
  FrameReader reader;
  std::vector<std::string> got;
  std::string payload;
  for (char c : stream) {
    reader.Feed(std::string_view(&c, 1));
    while (reader.Next(payload) == FrameStatus::Frame) got.push_back(payload);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "hello");
  EXPECT_EQ(got[1], std::string(300, 'z'));
  EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(Wire, AFrameAnnouncedLongerThan2048BytesIsRefused) {
  struct Case {
    int low, high;
    FrameStatus status;
  };
  // 2048 = 0 + 16 * 128 is the limit; 2049 and the largest announce (249 + 249 * 128) are refused.
  for (const Case& c : {Case{250, 16, FrameStatus::NeedMore}, {1, 16, FrameStatus::TooLong},
                        {249, 249, FrameStatus::TooLong}}) {
    FrameReader reader;
    reader.Feed(Bytes({c.low, c.high}));
    std::string payload;
    EXPECT_EQ(reader.Next(payload), c.status) << c.low << " " << c.high;
  }
}

TEST(Wire, EscapeUrl) {
  // A space becomes %20 and '#' becomes '*'; '%' and '&' are left as they are.
  EXPECT_EQ(EscapeUrl("a b#c"), "a%20b*c");
  EXPECT_EQ(EscapeUrl("x%y&z"), "x%y&z");
}

}  // namespace
