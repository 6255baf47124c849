// The replay file: what is written is read back whole, the header reads as text, the frames stay
// small, and a damaged, forged or oversized file is refused with a reason instead of being read.
// An online game's (version 2) keeps the players and what the session received, and its own
// malformed parts are refused as well; an offline game's stays version 1.
#include <gtest/gtest.h>

#include <zlib.h>

#include "game/replay/replay_file.h"

namespace {

using namespace game::replay;

// Builds one offline replay that fills every field the tests compare, with 3000 frames and four
// events; the other tests either compare against it or edit copies of it. Changing a value here
// changes the header text asserted below, such as "Score: 34100" and "Frames: 3000".
Replay Sample() {
  Replay r;
  r.stage = "Orbita";
  r.stageDigest = "0123456789abcdef0123456789abcdef";
  r.stageVersion = "1.2";
  r.program = "0.44B";
  r.player = "piloto";
  r.date = "2026-12-13 21:30:00 UTC";
  r.random = 0xFEDCBA9876543210ull;
  r.ticket = "00112233445566778899aabbccddeeff";
  r.from = 1234.5;
  r.timeLeftMs = 179985;
  r.settings = {5, 4, 8, true, true};
  r.ship.score = 2500;
  r.ship.options = 2;
  r.ship.barCursor = 3;
  r.held = kBitFire;
  r.score = 34100;
  r.total = 52000;
  r.cleared = true;
  // The durations are 15 except on every seventh frame, where they are 16 (i = 0, 7, 14, …). The
  // held bits switch between fire and fire-plus-up every 40 frames. So the body is not uniform yet
  // still has long runs.
  for (int i = 0; i < 3000; ++i)
    r.frames.push_back({static_cast<uint16_t>(15 + (i % 7 == 0)), static_cast<uint8_t>((i / 40) % 2 ? kBitFire | kBitUp : kBitFire)});
  // The events are in non-decreasing frame order, and two cheats share frame 10. The last event
  // sits on frame 3000, equal to the frame count; the damaged-file test shows that moving it to
  // 3001, or moving the clock event before frame 10, is refused.
  r.events = {{10, EventKind::Cheat, 1}, {10, EventKind::Cheat, 4}, {1200, EventKind::Clock, -37},
              {3000, EventKind::GiveUp, 0}};
  return r;
}

// Uses zlib's one-shot compress. The buffer is sized by compressBound, the worst case for that
// input length, and then shrunk to the length that compress stores back into size.
std::string Deflated(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  return packed;
}

// This is an online copy of the sample. Its events are cleared, an OnlineStart is set, and two
// other players are listed: one with non-default ship, timing and position fields, one with only
// an index and a name. Five messages of four kinds are added, the last at frame 2999, inside the
// 3000 frames.
Replay OnlineSample() {
  Replay r = Sample();
  r.events.clear();
  // The aggregate's order is the order of the "Online:" line checked in the next test: host=0
  // index=3 utf8=1 silence=120 send=60 drop=30000 half_drop=10000.
  r.online = OnlineStart{false, 3, true, 120, 60, 30000, 10000, {}};
  OnlinePlayer host;
  host.index = 1;
  host.name = "hugo el grande";
  host.ship.shipNumber = 2;
  host.ship.playState = 1;
  host.ship.beam = 2;
  host.total = 1200;
  host.lifeTimer = -3985;
  host.sinceUpdate = 45;
  host.lastInterval = 60;
  host.stageMatch = true;
  host.x = 123.25;
  host.y = 0.1;
  host.velocityX = -0.0625;
  host.scrollOffset = 9876.5;
  OnlinePlayer other;
  other.index = 2;
  other.name = "ana";
  // The others carry indices 1 and 2, apart from this copy's index 3; the malformed-part test
  // shows that reusing 3 or repeating an index is refused.
  r.online->others = {host, other};
  // The explicit length builds a two-byte prefix. "\x65" "chat" is split into two literals because
  // 'c' is a hex digit, and a single literal "\x65chat" would read it as part of the escape.
  r.net = {{0, NetKind::Received, 1, std::string("\x02\x01", 2) + "position"},
           {0, NetKind::Received, 1, "\x65" "chat"},
           {700, NetKind::Removed, 2, "2"},
           {701, NetKind::Admitted, 2, "bea"},
           {2999, NetKind::Lost, 1, ""}};
  return r;
}

// Round-trips the sample through Write and Read field by field. It also checks the encoded size,
// which proves the frame body is compact.
TEST(ReplayFile, WhatIsWrittenIsReadBackWhole) {
  const Replay r = Sample();
  const std::string bytes = Write(r);
  Replay back;
  std::string error;
  ASSERT_TRUE(Read(bytes, back, error)) << error;
  EXPECT_EQ(back.stage, r.stage);
  EXPECT_EQ(back.stageDigest, r.stageDigest);
  EXPECT_EQ(back.stageVersion, r.stageVersion);
  EXPECT_EQ(back.player, r.player);
  EXPECT_EQ(back.random, r.random);
  EXPECT_EQ(back.ticket, r.ticket);
  EXPECT_EQ(back.from, r.from);
  EXPECT_EQ(back.timeLeftMs, r.timeLeftMs);
  EXPECT_EQ(back.settings, r.settings);
  EXPECT_EQ(back.ship, r.ship);
  EXPECT_EQ(back.held, r.held);
  EXPECT_EQ(back.score, r.score);
  EXPECT_EQ(back.total, r.total);
  EXPECT_TRUE(back.cleared);
  EXPECT_EQ(back.events, r.events);
  EXPECT_EQ(back.frames, r.frames);
  // Cheats() collects the values of the cheat events, here the 1 and the 4 both logged at frame
  // 10, in the order written.
  EXPECT_EQ(back.Cheats(), (std::vector<int>{1, 4}));
  // About 45 s of play in well under a kilobyte.
  EXPECT_LT(bytes.size(), 1500u);
}

TEST(ReplayFile, AnOnlineGameIsReadBackWholeAndAnOfflineOneStaysVersionOne) {
  const Replay r = OnlineSample();
  const std::string bytes = Write(r);
  // The first line holds the magic that tells the two versions apart: kMagicOnline when online is
  // set, kMagic otherwise, as the offline half checks.
  EXPECT_EQ(bytes.substr(0, bytes.find('\n')), kMagicOnline);
  EXPECT_NE(bytes.find("\nOnline: host=0 index=3 utf8=1 silence=120 send=60 drop=30000 half_drop=10000\n"),
            std::string::npos);
  // The name field ends its line, so a name containing spaces is written as is, up to the newline.
  EXPECT_NE(bytes.find(" name=hugo el grande\n"), std::string::npos);
  Replay back;
  std::string error;
  ASSERT_TRUE(Read(bytes, back, error)) << error;
  ASSERT_TRUE(back.online);
  EXPECT_EQ(*back.online, *r.online);
  EXPECT_EQ(back.net, r.net);
  EXPECT_EQ(back.frames, r.frames);
  // ReadHeader, which leaves frames empty as the header test shows, still reports that the replay
  // is online.
  Replay header;
  ASSERT_TRUE(ReadHeader(bytes, header, error)) << error;
  EXPECT_TRUE(header.online);

  // back still holds the online replay here, so reading the offline file into it also shows that
  // Read resets online and net.
  const std::string offline = Write(Sample());
  EXPECT_EQ(offline.substr(0, offline.find('\n')), kMagic);
  ASSERT_TRUE(Read(offline, back, error)) << error;
  EXPECT_FALSE(back.online);
  EXPECT_TRUE(back.net.empty());
}

// Builds a small online file (two frames, no messages) and keeps its text header. Hand-made
// deflated bodies or header edits are then attached, and Read must refuse each with an error.
TEST(ReplayFile, AMalformedOnlinePartIsRefused) {
  Replay one = OnlineSample();
  one.frames.resize(2);
  one.net.clear();
  const std::string good = Write(one);
  // Adding 2 keeps both newlines of the blank line that ends the header, so the attached deflated
  // data starts where Write put the body.
  const std::string header = good.substr(0, good.find("\n\n") + 2);
  // The frames (2 of 15 ms, no input) and then the messages as given.
  const auto withNet = [&](const std::string& net) { return header + Deflated(std::string("\x02\x02\x0F\x02\x00", 5) + net); };
  // Every header edit is made on the same baseline body, so only the edited text can cause the
  // refusal.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = withNet(std::string(1, '\0'));
    // If from is absent, find returns npos and replace throws std::out_of_range. So each searched
    // text must occur in the baseline, for example "x=-100 y=-100" as written for the player left
    // at default position.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // This is a complete player line with every field at a plain value and the name left open. The
  // six copies named c to h, added to the two existing players, make eight others, and this copy
  // is the ninth player.
  const std::string peer = "Peer: index=2 total=0 result=0 life=0 since=0 host_since=0 interval=0 match=1 score=0 lives=3 "
                           "next_life=0 number=1 speed=0 missile=0 beam=1 up=0 diagonal=0 ripple=0 laser=0 options=0 "
                           "shield=0 strength=0 shots=4 weapon=0 cursor=0 state=0 x=0 y=0 vx=0 vy=0 scroll=0 name=";
  Replay r;
  std::string error;
  // This is the accepted control: without it, each refusal below could come from a layout mistake
  // in withNet rather than from the damage named.
  ASSERT_TRUE(Read(withNet(std::string("\x01\x01\x00\x01\x01\x61", 6)), r, error)) << error;
  ASSERT_EQ(r.net.size(), 1u);
  EXPECT_EQ(r.net[0], (NetMessage{1, NetKind::Received, 1, "a"}));
  // Each case carries the description printed on failure, so a failing expectation names which
  // damage was wrongly accepted.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no messages part", withNet("")},
      {"a message count beyond the bytes", withNet("\x05")},
      {"a message of an unknown kind", withNet(std::string("\x01\x00\x04\x01\x01x", 6))},
      {"a message longer than a frame", withNet(std::string("\x01\x00\x00\x01\x81\x10", 6) + std::string(2049, 'x'))},
      {"a length past the end", withNet(std::string("\x01\x00\x00\x01\x09" "abc", 8))},
      {"a message after the last frame", withNet(std::string("\x01\x02\x00\x01\x01x", 6))},
      {"a player past 8", withNet(std::string("\x01\x00\x00\x09\x01x", 6))},
      {"an empty newcomer's name", withNet(std::string("\x01\x00\x02\x02\x00", 5))},
      {"a removal without its reason", withNet(std::string("\x01\x00\x01\x02\x00", 5))},
      {"bytes after the messages", withNet(std::string("\x00\x00", 2))},
      {"the online line missing", replaced("Online: ", "Offline: ")},
      {"the online line twice", replaced("Online: ", "Online: host=1 index=1 utf8=0 silence=0 send=60 drop=1 half_drop=1\nOnline: ")},
      {"a player numbered as this copy", replaced("Peer: index=2", "Peer: index=3")},
      {"a player twice", replaced("Peer: index=2", "Peer: index=1")},
      {"a player without a name", replaced("name=ana", "name=")},
      {"a player out of the field", replaced("x=-100 y=-100", "x=1e300 y=-100")},
      {"a ninth player", replaced("Peer: ", peer + "c\n" + peer + "d\n" + peer + "e\n" + peer + "f\n" + peer + "g\n" +
                                                 peer + "h\nPeer: ")},
      {"an offline replay larger than 2 MB", Write(Sample()) + std::string(kMaxReplayBytes, '\0')},
      {"an online one larger than 16 MB", good + std::string(kMaxOnlineReplayBytes, '\0')},
  };
  // r and error are reused from case to case.
  for (const auto& c : cases) {
    EXPECT_FALSE(Read(c.bytes, r, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(ReplayFile, APlayTicketIsReadOnlyInItsFormAndMakesItsRandomState) {
  Replay r = Sample();
  r.ticket.clear();
  Replay back;
  std::string error;
  ASSERT_TRUE(Read(Write(r), back, error)) << error;
  // An empty ticket reads back empty, and the next line shows that Write then omits the Ticket
  // line.
  EXPECT_EQ(back.ticket, "") << "a replay without a ticket";
  EXPECT_EQ(Write(r).find("Ticket:"), std::string::npos);
  const std::string with = Write(Sample());
  // Refused are uppercase hex, four digits, 33 digits and non-hex characters. The replacement
  // overwrites the 32 characters after "Ticket: " (8 characters), so shorter or longer values
  // change the line's length.
  for (const char* bad : {"00112233445566778899AABBCCDDEEFF", "0011", "00112233445566778899aabbccddeeff0", "zz112233445566778899aabbccddeeff"}) {
    std::string text = with;
    text.replace(text.find("Ticket: ") + 8, 32, bad);
    EXPECT_FALSE(Read(text, back, error)) << bad;
  }
  // TicketRandom gives the same state for the same ticket and a different one when only the last
  // digit differs.
  EXPECT_EQ(TicketRandom("00112233445566778899aabbccddeeff"), TicketRandom("00112233445566778899aabbccddeeff"));
  EXPECT_NE(TicketRandom("00112233445566778899aabbccddeeff"), TicketRandom("00112233445566778899aabbccddeef0"));
}

TEST(ReplayFile, TheHeaderIsTextAPersonReads) {
  const std::string bytes = Write(Sample());
  // Adding 1 keeps the header's last newline, so every expected line, including the last, can be
  // matched with its own newline.
  const std::string header = bytes.substr(0, bytes.find("\n\n") + 1);
  // "Cheat: 10 4" gives the event line's layout: key, frame, then value; "CheatWords: 1 4" lists
  // the values of the two cheat events.
  for (const char* line : {"Stage: Orbita\n", "Player: piloto\n", "Score: 34100\n", "Total: 52000\n",
                           "Cleared: yes\n", "CheatWords: 1 4\n", "Frames: 3000\n", "Date: 2026-12-13 21:30:00 UTC\n",
                           "Cheat: 10 4\n", "GiveUp: 3000\n"})
    EXPECT_NE(header.find(line), std::string::npos) << line;
  Replay only;
  std::string error;
  ASSERT_TRUE(ReadHeader(bytes, only, error)) << error;
  EXPECT_EQ(only.total, 52000);
  // ReadHeader fills header values such as total but not frames.
  EXPECT_TRUE(only.frames.empty());
}

TEST(ReplayFile, ALineBreakInAValueCannotForgeAKey) {
  Replay r = Sample();
  // The line break is dropped on write, so the forged "Score:" stays inside the player name and
  // the real score 34100 is read back.
  r.player = "eve\nScore: 999999";
  Replay back;
  std::string error;
  ASSERT_TRUE(Read(Write(r), back, error)) << error;
  EXPECT_EQ(back.score, 34100);
  EXPECT_EQ(back.player, "eveScore: 999999");
}

TEST(ReplayFile, DamagedForgedOrOversizedFilesAreRefused) {
  const std::string good = Write(Sample());
  // The offset of the first body byte, just past the blank line that ends the header.
  const size_t body = good.find("\n\n") + 2;
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Frames of another count, deflated properly.
  std::string raw = "\x05\x05\x0F\x05\x00";
  // These are the same steps as Deflated, so the replacement body is valid zlib and only its
  // content differs from the header.
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  // The cases cover the outer form (empty, wrong magic, no blank line, size), the zlib body (cut,
  // garbled, swapped) and header values checked against the body or a range.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a replay", "hello\n\n"},
      {"body cut short", good.substr(0, good.size() - 10)},
      {"body garbled", good.substr(0, body) + std::string(good.size() - body, 'x')},
      {"a frame count other than the body's", replaced("Frames: 3000", "Frames: 2999")},
      {"the frames of another replay", good.substr(0, body) + packed},
      {"an event after the last frame", replaced("GiveUp: 3000", "GiveUp: 3001")},
      {"events out of order", replaced("Clock: 1200 -37", "Clock: 5 -37")},
      {"a cheat that is not one", replaced("Cheat: 10 4", "Cheat: 10 17")},
      {"a ship level out of range", replaced("missile=0", "missile=99")},
      {"a missing header line", replaced("Random: ", "Rnd: ")},
      {"no end of the header", good.substr(0, body - 2)},
      {"too large", good + std::string(kMaxReplayBytes, '\0')},
  };
  for (const auto& c : cases) {
    // Unlike the online test, each case gets a fresh Replay and error string.
    Replay r;
    std::string error;
    EXPECT_FALSE(Read(c.bytes, r, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
