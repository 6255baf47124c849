// The replay file: what is written is read back whole, the header reads as text, the frames stay
// small, and a damaged, forged or oversized file is refused with a reason instead of being read.
#include <gtest/gtest.h>

#include <zlib.h>

#include "game/replay/replay_file.h"

namespace {

using namespace game::replay;

Replay Sample() {
  Replay r;
  r.stage = "Orbita";
  r.stageDigest = "0123456789abcdef0123456789abcdef";
  r.stageVersion = "1.2";
  r.program = "0.44B";
  r.player = "piloto";
  r.date = "2026-12-13 21:30:00 UTC";
  r.random = 0xFEDCBA9876543210ull;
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
  for (int i = 0; i < 3000; ++i)
    r.frames.push_back({static_cast<uint16_t>(15 + (i % 7 == 0)), static_cast<uint8_t>((i / 40) % 2 ? kBitFire | kBitUp : kBitFire)});
  r.events = {{10, EventKind::Cheat, 1}, {10, EventKind::Cheat, 4}, {1200, EventKind::Clock, -37},
              {3000, EventKind::GiveUp, 0}};
  return r;
}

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
  EXPECT_EQ(back.Cheats(), (std::vector<int>{1, 4}));
  // About 45 s of play in well under a kilobyte.
  EXPECT_LT(bytes.size(), 1500u);
}

TEST(ReplayFile, TheHeaderIsTextAPersonReads) {
  const std::string bytes = Write(Sample());
  const std::string header = bytes.substr(0, bytes.find("\n\n") + 1);
  for (const char* line : {"Stage: Orbita\n", "Player: piloto\n", "Score: 34100\n", "Total: 52000\n",
                           "Cleared: yes\n", "CheatWords: 1 4\n", "Frames: 3000\n", "Date: 2026-12-13 21:30:00 UTC\n",
                           "Cheat: 10 4\n", "GiveUp: 3000\n"})
    EXPECT_NE(header.find(line), std::string::npos) << line;
  Replay only;
  std::string error;
  ASSERT_TRUE(ReadHeader(bytes, only, error)) << error;
  EXPECT_EQ(only.total, 52000);
  EXPECT_TRUE(only.frames.empty());
}

TEST(ReplayFile, ALineBreakInAValueCannotForgeAKey) {
  Replay r = Sample();
  r.player = "eve\nScore: 999999";
  Replay back;
  std::string error;
  ASSERT_TRUE(Read(Write(r), back, error)) << error;
  EXPECT_EQ(back.score, 34100);
  EXPECT_EQ(back.player, "eveScore: 999999");
}

TEST(ReplayFile, DamagedForgedOrOversizedFilesAreRefused) {
  const std::string good = Write(Sample());
  const size_t body = good.find("\n\n") + 2;
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Frames of another count, deflated properly.
  std::string raw = "\x05\x05\x0F\x05\x00";
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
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
    Replay r;
    std::string error;
    EXPECT_FALSE(Read(c.bytes, r, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
