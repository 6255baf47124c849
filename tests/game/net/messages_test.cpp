// The message codecs: splitting game lists and control messages, every body both ways, and the
// refusals of bodies, indexes and texts that do not check out.
#include <gtest/gtest.h>

#include <string>

#include "game/net/messages.h"
#include "game/net/wire.h"

namespace {

using namespace game::net;

// Builds wire bytes from decoded values, each passed through EncodeByte, so cases can be written
// as the numbers the readers see.
std::string B(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(EncodeByte(v));
  return s;
}

TEST(Messages, AFirstByteOf100OrMoreIsOneControlMessage) {
  // Only the first byte decides: a control message may carry anything after it, and an empty
  // payload is not one.
  EXPECT_TRUE(IsControl(B({100})));
  EXPECT_TRUE(IsControl(B({113}) + "x$y$"));
  EXPECT_FALSE(IsControl(B({99})));
  EXPECT_FALSE(IsControl(""));
  const auto c = SplitControl(B({113}) + B({2}) + "ana$");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->code, 113);
  // The body is everything after the code byte, unchanged.
  EXPECT_EQ(c->body, B({2}) + "ana$");
}

TEST(Messages, GameListsAreReadAsFarAsTheLengthsAllow) {
  // Each message is a code byte, a player byte and a body: six bytes for a position, two for a
  // score, and for a chat a text closed by "$$", a lone "$" inside staying part of it.
  const std::string position = B({2, 3, 10, 20, 0, 5, 40, 12});
  const std::string chat = B({3, 2}) + "hola $ amigos$$";
  const std::string score = B({8, 4, 10, 1});
  struct Case {
    std::string name;
    std::string payload;
    std::vector<int> codes;
  };
  // Code 1 has a header and no body, so the score after it is still read.
  const Case cases[] = {
      {"three whole messages", position + chat + score, {2, 3, 8}},
      {"a nothing header", B({1, 2}) + score, {1, 8}},
      {"a body cut short", score + B({6, 2, 1, 1}), {8}},
      {"a code above 8 drops the rest", score + B({9, 2}) + score, {8}},
      {"a code 0 drops the rest", B({0, 2}) + score, {}},
      {"an empty chat text drops the rest", B({3, 2}) + "$$" + score, {}},
      {"a chat without its end mark", B({3, 2}) + "hola", {}},
      {"a lone byte", B({2}), {}},
      {"dollars inside a position mean nothing", B({2, 3, 36, 36, 36, 36, 36, 36}) + score, {2, 8}},
  };
  // Reading stops at the first message that is cut short, has an unknown code, an empty chat text
  // or no end mark; the messages before it are kept.
  for (const Case& c : cases) {
    std::vector<int> codes;
    for (const GameMessage& m : SplitGameList(c.payload)) codes.push_back(m.code);
    EXPECT_EQ(codes, c.codes) << c.name;
  }
  const auto list = SplitGameList(chat + score);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].body, "hola $ amigos");
  // raw keeps the whole message, header and end mark included, while body holds only the text.
  EXPECT_EQ(list[0].raw, chat);
  EXPECT_EQ(list[1].player, 4);
}

TEST(Messages, PositionBothWays) {
  ShipPosition p;
  p.x = 1030;
  p.y = 260;
  p.frame = 7;
  p.fired = p.protectedNow = true;
  p.flameWidth = 24;
  const std::string m = PositionMessage(3, p, 265);
  const auto list = SplitGameList(m);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].player, 3);
  const auto back = ParsePosition(list[0].body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->x, 1030);
  EXPECT_EQ(back->y, 260);
  EXPECT_EQ(back->frame, 7);
  EXPECT_TRUE(back->fired);
  EXPECT_TRUE(back->protectedNow);
  EXPECT_FALSE(back->destroyed);
  EXPECT_EQ(back->screenXHalf, 100);
  EXPECT_EQ(back->flameWidth, 24);
  // Five body bytes are refused; a position needs the six given below.
  EXPECT_FALSE(ParsePosition(list[0].body.substr(0, 5)));
  // A flag byte of 249: every flag and the largest frame 15.
  const auto all = ParsePosition(B({1, 1, 1, 249, 1, 1}));
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->fired && all->destroyed && all->protectedNow);
  EXPECT_EQ(all->frame, 15);
}

TEST(Messages, ChatLinesLoseTheirEndMarks) {
  // "$$" inside a line is removed before the end mark is added, so "$$$" shrinks to "$" and gains
  // the mark, reading "$$$" again.
  EXPECT_EQ(ChatMessage(2, "a$$b"), B({3, 2}) + "ab$$");
  EXPECT_EQ(ChatMessage(1, "$$$"), B({3, 1}) + "$$$");
}

TEST(Messages, RoomStateLetters) {
  // Letters round-trip for codes 0 to 3; an unknown letter reads as nothing and an unknown code is
  // written as 'N'.
  for (int code = 0; code < 4; ++code) EXPECT_EQ(ResultOfLetter(ResultLetter(code)), code);
  EXPECT_EQ(RoomStateMessage(2, 1), B({4, 2}) + "F");
  EXPECT_FALSE(ResultOfLetter('x'));
  EXPECT_EQ(ResultLetter(77), 'N');
}

TEST(Messages, SpawnCarriesTheEventAndChecksItsTarget) {
  stage::TEvento e;
  e.Numero = 12;
  e.X = 900;
  e.Y = 300;
  e.Velocidad = -20;
  e.ProbDisparo = 40;
  e.Grupo = 3;
  e.Valor = 77;
  e.TargetPlayer = 5;
  e.Capsula = true;
  e.FinFase = true;
  e.Clase = "M";
  e.Variante = "C";
  e.Rand1 = 9;
  e.Rand2 = 200;
  e.Z = 7;
  e.Orden = 2;
  e.Param1 = 30;
  e.Param2 = 31;
  const auto list = SplitGameList(SpawnMessage(1, e));
  ASSERT_EQ(list.size(), 1u);
  const auto back = ParseSpawn(list[0].body);
  ASSERT_TRUE(back);
  stage::TEvento expected = e;
  // Every field of the event survives the round trip.
  EXPECT_EQ(*back, expected);
  // A target byte that peels to a player outside 1..8 aims at the host.
  std::string body = list[0].body;
  // The ninth byte of the body carries the target.
  body[8] = static_cast<char>(EncodeByte(249));
  EXPECT_EQ(ParseSpawn(body)->TargetPlayer, 1);
  EXPECT_FALSE(ParseSpawn(body.substr(0, 15)));
  // Positions left of or above the world's origin travel as their magnitudes.
  struct Place {
    int x, y, sentX, sentY;
  };
  // -40 arrives as 40 and -25 as 25; with both negative, both lose their sign.
  for (const Place& p : {Place{-40, 300, 40, 300}, Place{900, -25, 900, 25}, Place{-260, -7, 260, 7}}) {
    e.X = p.x;
    e.Y = p.y;
    const auto spawned = ParseSpawn(SplitGameList(SpawnMessage(1, e))[0].body);
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->X, p.sentX) << p.x << "," << p.y;
    EXPECT_EQ(spawned->Y, p.sentY) << p.x << "," << p.y;
  }
}

TEST(Messages, WeaponsShieldsAndScores) {
  struct Case {
    int shield;
    long total;
    int units;
  };
  // ScoreUnits maps 123,456 to 1,234 and a negative total to 0, and caps 7,000,000 at 62,001.
  for (const Case& c : {Case{12, 7000000, 62001}, {5, 123456, 1234}, {0, -5, 0}}) {
    // Laser is the second value and options the seventh; shield and score units come last.
    ShipWeapons w{1, 2, 0, 3, 0, 2, 4, c.shield, ScoreUnits(c.total)};
    const auto list = SplitGameList(WeaponsMessage(2, w));
    ASSERT_EQ(list.size(), 1u);
    const auto back = ParseWeapons(list[0].body);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shield, c.shield);
    EXPECT_EQ(back->scoreUnits, c.units);
    EXPECT_EQ(back->laser, 2);
    EXPECT_EQ(back->options, 4);
  }
  // A score of 7,000,000 arrives as 6,200,100.
  const auto score = SplitGameList(ScoreMessage(3, 7000000));
  ASSERT_EQ(score.size(), 1u);
  // The same cap as ScoreUnits: 62,001 hundreds make 6,200,100.
  EXPECT_EQ(ParseScore(score[0].body), 6200100);
}

TEST(Messages, EnemyStates) {
  EnemyState s{1200, 40, 17, true, true, 88, 201, 3, 128};
  const auto list = SplitGameList(EnemyStateMessage(1, s));
  ASSERT_EQ(list.size(), 1u);
  const auto back = ParseEnemyState(list[0].body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->x, 1200);
  EXPECT_EQ(back->frame, 17);
  EXPECT_TRUE(back->dying && back->shotFired);
  EXPECT_EQ(back->damage, 88);
  EXPECT_EQ(back->id, 201);
  EXPECT_EQ(back->syncB, 128);
  EXPECT_FALSE(ParseEnemyState(list[0].body.substr(0, 7)));
}

TEST(Messages, ControlBodies) {
  const auto leave = ParseLeave(SplitControl(LeaveMessage(3, kProblems))->body);
  ASSERT_TRUE(leave);
  EXPECT_EQ(leave->player, 3);
  // kProblems reads back as the character '3'; a body of a player byte alone is refused.
  EXPECT_EQ(leave->reason, '3');
  EXPECT_FALSE(ParseLeave(B({3})));

  // Only the first four characters of the check travel, and the folder loses its surrounding
  // blanks.
  StageInfo info{"a1b2c3", 4, true, 62750, " Orbita "};
  const auto back = ParseStageInfo(SplitControl(StageInfoMessage(info))->body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->check, "a1b2");
  EXPECT_EQ(back->level, 4);
  EXPECT_TRUE(back->running);
  EXPECT_EQ(back->remainingMs, 62750);
  EXPECT_EQ(back->folder, "Orbita");
  // A check followed by two bytes and nothing more is refused.
  EXPECT_FALSE(ParseStageInfo("0000" + B({1, 1})));

  const auto missing = ParseStageMissing(SplitControl(StageMissingMessage(2, true, "Orbita"))->body);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->differs);
  EXPECT_EQ(missing->folder, "Orbita");
  EXPECT_FALSE(ParseStageMissing(B({2}) + "x"));

  struct VersionCase {
    std::string body;
    int version;
    bool ok;
  };
  // The version is the first three characters and all must be digits; anything after them, such as
  // an address, is allowed, but fewer than three characters are not.
  for (const VersionCase& c : {VersionCase{"044 10.0.0.1 ", 44, true}, {"043", 43, true}, {"4x4", 0, false}, {"04", 0, false}}) {
    const auto v = ParseVersion(c.body);
    EXPECT_EQ(v.has_value(), c.ok) << c.body;
    if (v) EXPECT_EQ(v->version, c.version);
  }
  // The address after the version is read back as sent.
  EXPECT_EQ(ParseVersion(SplitControl(VersionMessage(44, "1.2.3.4"))->body)->address, "1.2.3.4");
  // An enemy id travels alone; an empty body gives nothing.
  EXPECT_EQ(ParseDescribeEnemy(SplitControl(DescribeEnemyMessage(30))->body), 30);
  EXPECT_FALSE(ParseDescribeEnemy(""));

  // A newcomer turned away, and the host's clock: what a copy reads of them, as tables.
  EXPECT_EQ(SplitControl(RefusedMessage(Refusal::Busy))->code, kCtlRefused);
  EXPECT_EQ(ParseRefused(SplitControl(RefusedMessage(Refusal::NoName))->body), Refusal::NoName);
  // Each of these bodies is refused, so none can be taken for a reason.
  for (const char* body : {"", "0", "6", "11", "x"}) EXPECT_FALSE(ParseRefused(body)) << body;
  EXPECT_EQ(SplitControl(ClockMessage(1234567))->code, kCtlClock);
  struct ClockCase {
    std::string body;
    std::optional<int64_t> ms;
  };
  // The clock reads only unsigned decimal milliseconds: 86,400,000,123 needs more than 32 bits and
  // survives, while empty, non-digit, signed and sixteen-digit bodies read as nothing.
  for (const ClockCase& c : {ClockCase{SplitControl(ClockMessage(86400000123))->body, 86400000123},
                             {"0", 0}, {"", std::nullopt}, {"12a", std::nullopt}, {"-5", std::nullopt},
                             {std::string(16, '9'), std::nullopt}})
    EXPECT_EQ(ParseClock(c.body), c.ms) << c.body;
}

TEST(Messages, PlayerListsKeepOnlyPlacesOfASession) {
  const std::string body = SplitControl(PlayerListMessage({{1, "ana"}, {2, "bob$"}}))->body;
  auto list = ParsePlayerList(body);
  ASSERT_EQ(list.size(), 2u);
  // The "$" of "bob$" does not survive into the name.
  EXPECT_EQ(list[1].name, "bob");
  // Indexes 0, 9 and 255 (which arrives as 249), an empty name and a last entry without "$".
  list = ParsePlayerList(B({0}) + "zero$" + B({9}) + "nine$" + B({255}) + "big$" + B({3}) + "$" + B({8}) + "eve");
  // Of the five entries only index 8 with its unterminated name is kept; indexes outside 1..8 and
  // the empty name at 3 are dropped.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].index, 8);
  EXPECT_EQ(list[0].name, "eve");
}

}  // namespace
