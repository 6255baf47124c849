// A hosting session of a game window without a display, on 127.0.0.1, with guests played by raw
// sockets of the test: admission, numbering, refusals, relaying and hostile frames.
#include <SDL_net.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/net/messages.h"
#include "game/net/session.h"
#include "game/net/wire.h"
#include "game/player/jugador.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/web/web_service.h"
#include "tests/game/net/raw_guest.h"
#include "tests/game/player/ship_fixture.h"
#include "platform/paths.h"
#include "stageformat/stage_folder.h"
#include "stageformat/stage_list.h"

namespace {

using namespace game::net;
using net_test::RawGuest;

class HostSession : public player_test::ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    for (int n = 4; n <= 9; ++n) window.DXImageList.Add(player_test::MakePicture("Nave" + std::to_string(n), 40, 28, 9));
    window.Hooks.online = nullptr;
    window.Session()->Install();
    window.Frame.GameState = 4;
    ship->PlayState = game::kPlayStateInRoom;
    ship->Nombre = "host";
    window.Config.Conexiones.MapearPuerto = false;
    // A free port: try a few from one that depends on the process.
    for (int attempt = 0; attempt < 20 && !session().Connected(); ++attempt) {
      window.Config.Conexiones.Puerto = 20000 + (getpid() * 7 + attempt * 131) % 30000;
      session().OpenSession(true);
    }
    ASSERT_TRUE(session().Connected());
    port = static_cast<uint16_t>(window.Config.Conexiones.Puerto);
  }
  void TearDown() override { session().CloseSession(); }

  game::NetSession& session() { return *window.Session(); }
  // Host frames of 20 ms, each flushing the queue, with the guests reading in between.
  void Frames(int count, std::vector<RawGuest*> guests = {}) {
    for (int i = 0; i < count; ++i) {
      window.Frame.RawElapsed = 20;
      window.Frame.SendTimer = 1000;
      session().Poll(20);
      SDL_Delay(2);
      for (RawGuest* g : guests) g->Read();
    }
  }
  std::unique_ptr<RawGuest> Join(const std::string& name) {
    auto g = std::make_unique<RawGuest>(port);
    EXPECT_TRUE(g->Open());
    g->Send(name);
    Frames(10, {g.get()});
    return g;
  }
  int IndexOf(const std::string& name) {
    for (game::PlayerState* p : window.Frame.Players)
      if (p->Nombre == name) return game::Ship(p)->PlayerIndex;
    return -1;
  }
  bool ChatHas(const std::string& fragment) {
    return std::any_of(window.ChatLog.begin(), window.ChatLog.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  }
  uint16_t port = 0;
};

TEST_F(HostSession, GuestsTakeTheLowestFreeNumbersAndLearnThePlayersTheVersionAndTheStage) {
  auto ana = Join("Ana");
  auto bob = Join("bob");
  Frames(5, {ana.get(), bob.get()});
  EXPECT_EQ(IndexOf("ana"), 2);
  EXPECT_EQ(IndexOf("bob"), 3);
  EXPECT_TRUE(ChatHas("m42a ana m42b"));
  // The newcomer: the list, the version "044" and the stage information twice.
  ASSERT_FALSE(ana->Controls(kCtlPlayerList).empty());
  const auto list = ParsePlayerList(ana->Controls(kCtlPlayerList).back());
  std::vector<std::string> names;
  for (const ListedPlayer& p : list) names.push_back(std::to_string(p.index) + p.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1host", "2ana", "3bob"}));
  ASSERT_EQ(bob->Controls(kCtlVersion).size(), 1u);
  EXPECT_EQ(bob->Controls(kCtlVersion)[0].substr(0, 3), "044");
  EXPECT_EQ(bob->Controls(kCtlStageInfo).size(), 2u);
  EXPECT_FALSE(window.Config.Conexiones.NuncaHaConectado);
  EXPECT_EQ(window.Config.Conexiones.UltimoPuerto, port);

  // Ana's connection breaks: she is dropped (reason 2), everybody is told, and her number is free.
  ana->Close();
  Frames(10, {bob.get()});
  EXPECT_EQ(IndexOf("ana"), -1);
  EXPECT_TRUE(ChatHas("m42a ana m42h"));
  const auto leaves = bob->Controls(kCtlLeave);
  ASSERT_FALSE(leaves.empty());
  EXPECT_EQ(ParseLeave(leaves.back())->player, 2);
  EXPECT_EQ(ParseLeave(leaves.back())->reason, kDropped);
  auto cid = Join("cid");
  EXPECT_EQ(IndexOf("cid"), 2);
}

TEST_F(HostSession, ATakenNameInAnyCaseAndANinthPlayerAreRefused) {
  auto same = Join("HOST");
  ASSERT_EQ(same->Controls(kCtlNameTaken).size(), 1u);
  EXPECT_EQ(same->Controls(kCtlNameTaken)[0], "HOST");
  EXPECT_TRUE(ChatHas("m105"));
  EXPECT_EQ(window.Frame.Players.size(), 1u);

  std::vector<std::unique_ptr<RawGuest>> guests;
  for (int i = 2; i <= 8; ++i) guests.push_back(Join("g" + std::to_string(i)));
  EXPECT_EQ(window.Frame.Players.size(), 8u);
  for (int i = 2; i <= 8; ++i) EXPECT_EQ(IndexOf("g" + std::to_string(i)), i);
  auto ninth = Join("g9");
  Frames(5, {ninth.get()});
  EXPECT_EQ(IndexOf("g9"), -1);
  ASSERT_EQ(ninth->Controls(kCtlLeave).size(), 1u);
  EXPECT_EQ(ParseLeave(ninth->Controls(kCtlLeave)[0])->player, kHostIndex);
  EXPECT_EQ(ninth->Controls(kCtlRefused), std::vector<std::string>{"1"});   // full
  EXPECT_TRUE(ninth->closedByHost);
  EXPECT_EQ(window.Frame.Players.size(), 8u);
}

TEST_F(HostSession, HostileFramesCostOnlyTheirSender) {
  auto good = Join("good");
  struct Case {
    const char* name;
    std::string bytes;
    bool dropped;
  };
  auto frame = [](const std::string& payload) {
    std::string f;
    BuildFrame(payload, f);
    return f;
  };
  std::string b249(1, static_cast<char>(249));
  const Case cases[] = {
      {"announces 2049 bytes", std::string("\x01\x10", 2) + std::string(100, 'x'), true},
      {"announces the largest length", b249 + b249, true},
      {"player indexes 0, 9 and 255", frame(ChatMessage(0, "a") + ChatMessage(9, "b") + ScoreMessage(249, 5000) +
                                            PositionMessage(255, {}, 0)), false},
      {"another player's score", frame(ScoreMessage(2, 900000)), false},
      {"unknown codes", frame(std::string(1, static_cast<char>(EncodeByte(110)))) + frame(std::string("\x63\x02zz", 4)), false},
      {"control messages only the host sends", frame(PlayerListMessage({{1, "evil"}})) + frame(StartMessage(1000)) +
                                                  frame(NameTakenMessage("good")), false},
      {"a truncated body", frame(ScoreMessage(2, 100).substr(0, 3)), false},
  };
  for (const Case& c : cases) {
    auto bad = Join("bad");
    const int index = IndexOf("bad");
    ASSERT_GE(index, 2) << c.name;
    bad->SendRaw(c.bytes);
    Frames(10, {bad.get(), good.get()});
    EXPECT_EQ(IndexOf("bad") == -1, c.dropped) << c.name;
    EXPECT_EQ(IndexOf("good"), 2) << c.name;
    EXPECT_EQ(game::Ship(window.PlayerByIndex[2])->Score, 0) << c.name;
    EXPECT_EQ(window.Frame.Players.size(), c.dropped ? 2u : 3u) << c.name;
    if (c.dropped) EXPECT_TRUE(ChatHas("m42a bad m42i")) << c.name;
    bad->Close();
    Frames(5, {good.get()});
  }
  // A flood of chat lines from one guest: the host reads a bounded amount per frame, lets through
  // only its budget of lines, tells it (m108 in a private line) and goes on.
  auto flood = Join("flood");
  std::string lines;
  while (lines.size() < 60000) lines += frame(ChatMessage(IndexOf("flood"), "spam spam spam"));
  flood->SendRaw(lines);
  Frames(30, {good.get(), flood.get()});
  EXPECT_EQ(IndexOf("good"), 2);
  const auto spam = std::count_if(window.ChatLog.begin(), window.ChatLog.end(),
                                  [](const std::string& l) { return l.find("spam") != std::string::npos; });
  EXPECT_GE(spam, 8);
  EXPECT_LE(spam, 12);
  const auto told = flood->Games(kMsgChat);
  EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const GameMessage& m) { return m.body == "/flood m108"; }));
  // Player indexes from the wire never reached beyond the table.
  EXPECT_EQ(window.PlayerByIndex.size(), 9u);
  EXPECT_EQ(window.PlayerByIndex[1], ship);
}

TEST_F(HostSession, RandomFramesFromHostilePeersWhileAGoodGuestPlays) {
  auto good = Join("good");
  std::mt19937 random(12345);
  auto byte = [&] { return static_cast<char>(random() % 256); };
  for (int round = 0; round < 25; ++round) {
    auto bad = Join("bad" + std::to_string(round));
    std::string bytes;
    for (int f = 0; f < 20; ++f) {
      std::string payload(1 + random() % 300, '\0');
      for (char& c : payload) c = byte();
      if (f % 3 == 0) payload[0] = static_cast<char>(EncodeByte(1 + random() % 8));   // a game list
      std::string frame;
      if (BuildFrame(payload, frame)) bytes += frame;
    }
    if (round % 5 == 4) bytes += std::string(1, byte()) + byte() + byte();   // junk that may announce anything
    bad->SendRaw(bytes);
    const size_t before = good->frames.size();
    for (int k = 0; k < 5; ++k) {
      good->Send(PositionMessage(2, {100 + round, 200, 4, false, false, false, 0, 20}, 100));
      Frames(1, {good.get(), bad.get()});
    }
    EXPECT_EQ(IndexOf("good"), 2) << round;
    EXPECT_GT(good->frames.size(), before) << round;   // the host still talks to the good guest
    bad->Close();
    Frames(3, {good.get()});
  }
  // The good guest's ship plays on, gliding to the place it last reported.
  ASSERT_NE(window.PlayerByIndex[2], nullptr);
  EXPECT_EQ(window.PlayerByIndex[2]->Nombre, "good");
  EXPECT_EQ(window.PlayerByIndex[2]->PlayState, game::kPlayStatePlaying);
  EXPECT_GT(game::Ship(window.PlayerByIndex[2])->VelocityY, 0);
  EXPECT_EQ(window.PlayerByIndex[1], ship);
  EXPECT_LE(window.Frame.Players.size(), 3u);
}

TEST_F(HostSession, ANewcomerThatNeverNamesItselfIsClosedWithoutStallingTheHost) {
  RawGuest silent(port);
  ASSERT_TRUE(silent.Open());
  Frames(100, {&silent});   // 2 s of frames: still waiting
  EXPECT_FALSE(silent.closedByHost);
  Frames(200, {&silent});   // past 5 s
  EXPECT_TRUE(silent.closedByHost);
  EXPECT_EQ(silent.Controls(kCtlRefused), std::vector<std::string>{"5"});   // no name in time
  EXPECT_EQ(window.Frame.Players.size(), 1u);
}

TEST_F(HostSession, ChatIsRelayedAndAPrivateLineReachesOnlyItsAddressee) {
  auto ana = Join("ana");
  auto bob = Join("bob");
  ana->Send(ChatMessage(2, "hola a todos"));
  ana->Send(ChatMessage(2, "/host solo para ti"));
  Frames(10, {ana.get(), bob.get()});
  EXPECT_TRUE(ChatHas("ana\xC2\xAChola a todos"));
  EXPECT_TRUE(ChatHas("b8\xC2\xAC(ana) solo para ti"));
  // Relayed to every guest, the sender included; the private one too (each copy filters it).
  for (RawGuest* g : {ana.get(), bob.get()}) {
    const auto chats = g->Games(kMsgChat);
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].player, 2);
    EXPECT_EQ(chats[0].body, "hola a todos");
  }
  // The host's own private line to a name nobody has is refused and not sent: a chat line of
  // its own, no window.
  session().SendChat(1, "/nadie hola");
  EXPECT_TRUE(window.OutBuffer.empty());
  EXPECT_TRUE(ChatHas("error\xC2\xACm37nadie"));
  // A guest's line to nobody goes nowhere and shows nowhere.
  ana->Send(ChatMessage(2, "/nadie secreto"));
  Frames(10, {ana.get(), bob.get()});
  EXPECT_FALSE(ChatHas("secreto"));
  EXPECT_EQ(bob->Games(kMsgChat).size(), 2u);
}

TEST_F(HostSession, AGuestThatStopsReadingIsDroppedAsAProblemWithoutHoldingUpTheOthers) {
  auto good = Join("good");
  auto deaf = Join("deaf");   // reads no more from here on
  const int index = IndexOf("deaf");
  ASSERT_EQ(index, 3);
  // Far more than the system buffers of a connection hold: the rest waits in the session's queue.
  const std::string line(1500, 'x');
  for (int i = 0; i < 6000 && IndexOf("deaf") == index; ++i) {
    session().SendTo(index, ChatMessage(kHostIndex, line));
    if (i % 500 == 0) Frames(1, {good.get()});
  }
  Frames(200, {good.get()});   // 4 s of frames: past the time a queue may stay over its bound
  EXPECT_EQ(IndexOf("deaf"), -1);
  EXPECT_TRUE(ChatHas("m42a deaf m42i"));
  const auto leaves = good->Controls(kCtlLeave);
  ASSERT_FALSE(leaves.empty());
  EXPECT_EQ(ParseLeave(leaves.back())->player, index);
  EXPECT_EQ(ParseLeave(leaves.back())->reason, kProblems);
  EXPECT_EQ(IndexOf("good"), 2);
}

TEST_F(HostSession, GuestsSilentInTheRoomAreTimedOut) {
  window.Config.Conexiones.TiempoCaida = 1000;
  auto quiet = Join("quiet");
  auto talks = Join("talks");
  for (int i = 0; i < 75; ++i) {   // 1.5 s, "talks" saying its room state every 100 ms
    if (i % 5 == 0) talks->Send(RoomStateMessage(3, 3));
    Frames(1, {talks.get()});
  }
  EXPECT_EQ(IndexOf("quiet"), -1);
  EXPECT_TRUE(ChatHas("m42a quiet m42h"));
  EXPECT_EQ(IndexOf("talks"), 3);
}

TEST_F(HostSession, NewcomersWithoutANameCannotLockOthersOut) {
  // Silent connections from one address, reconnecting as they are pushed out: the oldest of them
  // is told why (busy: 120, then a leave notice from the host, which every copy shows) and closed.
  std::vector<std::unique_ptr<RawGuest>> holders;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 8; ++i) holders.push_back(std::make_unique<RawGuest>(port));
    Frames(5);
  }
  std::vector<RawGuest*> all;
  for (auto& h : holders) all.push_back(h.get());
  Frames(5, all);
  int told = 0;
  for (auto& h : holders)
    if (h->closedByHost && !h->Controls(kCtlLeave).empty()) {
      EXPECT_EQ(ParseLeave(h->Controls(kCtlLeave)[0])->player, kHostIndex);
      EXPECT_EQ(ParseLeave(h->Controls(kCtlLeave)[0])->reason, kProblems);
      EXPECT_EQ(h->Controls(kCtlRefused), std::vector<std::string>{"2"});   // busy
      ++told;
    }
  EXPECT_EQ(told, 8);   // sixteen places for one address
  // A newcomer that names itself gets in while they hold on.
  auto bea = Join("bea");
  EXPECT_EQ(IndexOf("bea"), 2);
  EXPECT_FALSE(bea->Controls(kCtlPlayerList).empty());
}

TEST_F(HostSession, ChatLinesAtTheFrameLimitTakeNothingAfterThemAlong) {
  auto ana = Join("ana");
  auto bob = Join("bob");
  struct Case {
    size_t length;    // of the line ana sends (its frame holds 2 + length + 2 bytes)
    size_t relayed;   // of the line the others receive
  };
  const Case cases[] = {{2000, 2000}, {2041, 2041}, {2042, 2041}, {2043, 2041}, {2044, 2041}};
  for (const Case& c : cases) {
    Frames(60, {ana.get(), bob.get()});   // the chat budget fills up again
    bob->frames.clear();
    // Framed by hand: a copy of the game would not send a frame this long, another program may.
    const std::string chat = ChatMessage(2, std::string(c.length, 'a'));
    ana->SendRaw(std::string{static_cast<char>(EncodeByte(chat.size() % 128)), static_cast<char>(EncodeByte(chat.size() / 128))} + chat);
    ana->Send(ScoreMessage(2, 12300));
    Frames(5, {ana.get(), bob.get()});
    const auto chats = bob->Games(kMsgChat);
    ASSERT_EQ(chats.size(), 1u) << c.length;
    EXPECT_EQ(chats[0].body.size(), c.relayed) << c.length;
    EXPECT_FALSE(bob->Games(kMsgScore).empty()) << c.length;
  }
}

TEST_F(HostSession, EachCopySpeaksOfItsOwnShipAndNothingOfASessionOutlivesIt) {
  auto ana = Join("ana");
  window.OutBuffer.clear();
  game::TJugador* remote = game::Ship(window.PlayerByIndex[2]);
  ASSERT_NE(remote, nullptr);
  remote->ResetShip(true, true);
  EXPECT_TRUE(SplitGameList(window.OutBuffer).empty()) << "weapons of a ship of another copy";
  ship->ResetShip(true, true);
  const auto queued = SplitGameList(window.OutBuffer);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].code, kMsgWeapons);
  EXPECT_EQ(queued[0].player, kHostIndex);
  // A line still queued when the session closes never reaches the next one.
  session().SendChat(1, "adios");
  session().CloseSession();
  EXPECT_TRUE(window.OutBuffer.empty());
}

TEST_F(HostSession, TheStartOfAGameCarriesThePlayerList) {
  auto ana = Join("ana");
  ana->frames.clear();
  window.Flow().StartChosenStage();
  Frames(3, {ana.get()});
  const auto first = [&](int code) {
    const auto at = std::find_if(ana->frames.begin(), ana->frames.end(),
                                 [&](const std::string& f) { return SplitControl(f) && SplitControl(f)->code == code; });
    return at - ana->frames.begin();
  };
  ASSERT_LT(first(kCtlPlayerList), static_cast<long>(ana->frames.size()));
  EXPECT_LT(first(kCtlPlayerList), first(kCtlStart));
  EXPECT_EQ(ana->Controls(kCtlStart).size(), 2u);
}

TEST_F(HostSession, NamesAndChatInAnyScriptBetweenCopiesThatAgreeOnUtf8) {
  // Guests that accept the host's offer send names in UTF-8; an older one keeps to the western
  // code page and gets every text in it.
  struct Guest {
    std::string wireName;   // as it sends it
    bool utf8;
    std::string name;       // as the host keeps it
  };
  const Guest guests[] = {
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", true, "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"},   // Иван
      {"\xD0\x9F\xD0\xB5\xD1\x82\xD1\x8F", true, "\xD0\xBF\xD0\xB5\xD1\x82\xD1\x8F"},   // Петя, as long
      {"\xCE\xBD\xCE\xAF\xCE\xBA\xCE\xB7", true, "\xCE\xBD\xCE\xAF\xCE\xBA\xCE\xB7"},   // νίκη
      {"Jos\xE9", false, "jos\xC3\xA9"},                                                          // José in the code page
  };
  std::vector<std::unique_ptr<RawGuest>> raw;
  for (const Guest& g : guests) {
    raw.push_back(std::make_unique<RawGuest>(port));
    Frames(2, {raw.back().get()});
    ASSERT_FALSE(raw.back()->Controls(kCtlUtf8).empty());   // offered at once
    if (g.utf8) raw.back()->Send(Utf8Message());
    raw.back()->Send(g.wireName);
    Frames(5, {raw.back().get()});
  }
  std::vector<RawGuest*> all;
  for (auto& r : raw) all.push_back(r.get());
  Frames(5, all);
  for (size_t i = 0; i < std::size(guests); ++i) EXPECT_EQ(IndexOf(guests[i].name), static_cast<int>(i) + 2) << i;
  // Each guest's player list in its own encoding: the older one sees "?" for what the code page lacks.
  auto names = [](RawGuest& g) {
    std::vector<std::string> out;
    for (const ListedPlayer& p : ParsePlayerList(g.Controls(kCtlPlayerList).back()))
      out.push_back(std::to_string(p.index) + p.name);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(*raw[0]), (std::vector<std::string>{"1host", "2" + guests[0].name, "3" + guests[1].name,
                                                      "4" + guests[2].name, "5jos\xC3\xA9"}));
  EXPECT_EQ(names(*raw[3]), (std::vector<std::string>{"1host", "2????", "3????", "4????", "5jos\xE9"}));
  // A line in Cyrillic from one, an accented one from the older: each arrives in each encoding.
  raw[0]->Send(ChatMessage(2, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));   // привет
  raw[3]->Send(ChatMessage(5, "\xA1hola!"));
  Frames(10, all);
  EXPECT_TRUE(ChatHas("\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD\xC2\xAC\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
  EXPECT_TRUE(ChatHas("jos\xC3\xA9\xC2\xAC\xC2\xA1hola!"));
  auto bodies = [](RawGuest& g) {
    std::vector<std::string> out;
    for (const GameMessage& m : g.Games(kMsgChat)) out.push_back(m.body);
    return out;
  };
  EXPECT_EQ(bodies(*raw[1]), (std::vector<std::string>{"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xC2\xA1hola!"}));
  EXPECT_EQ(bodies(*raw[3]), (std::vector<std::string>{"??????", "\xA1hola!"}));
}

TEST_F(HostSession, CopiesFromOneAddressJoiningTogetherAreAllAdmittedWhileThereIsRoom) {
  // Eight copies behind one address connect within the same moment; like the game, each names
  // itself only after the host's offer of UTF-8 has come back to it (a round trip later). Seven
  // places are free: seven are admitted, the eighth is told that the game is full.
  std::vector<std::unique_ptr<RawGuest>> copies;
  for (int i = 0; i < 8; ++i) copies.push_back(std::make_unique<RawGuest>(port));
  std::vector<RawGuest*> all;
  for (auto& c : copies) all.push_back(c.get());
  for (int i = 0; i < 20 && std::any_of(all.begin(), all.end(), [](RawGuest* c) { return c->Controls(kCtlUtf8).empty(); }); ++i)
    Frames(1, all);
  for (size_t i = 0; i < copies.size(); ++i) {
    ASSERT_FALSE(copies[i]->Controls(kCtlUtf8).empty()) << i;
    copies[i]->Send(Utf8Message());
    copies[i]->Send("p" + std::to_string(i));
  }
  Frames(10, all);
  int admitted = 0;
  for (size_t i = 0; i < copies.size(); ++i) admitted += IndexOf("p" + std::to_string(i)) > 0;
  EXPECT_EQ(admitted, 7);
  EXPECT_EQ(window.Frame.Players.size(), 8u);
  int full = 0;
  for (RawGuest* c : all) {
    if (c->Controls(kCtlRefused).empty()) continue;
    EXPECT_EQ(c->Controls(kCtlRefused), std::vector<std::string>{"1"});
    ++full;
  }
  EXPECT_EQ(full, 1);
}

TEST_F(HostSession, AGuestNotHeardForTwoSecondsIsShownUntilItSpeaksOrIsDropped) {
  window.Config.Conexiones.TiempoCaida = 6000;
  automation.GetTrace().Close();
  const std::string tracePath = testing::TempDir() + "/silent_links_" + std::to_string(getpid()) + ".jsonl";
  ASSERT_TRUE(automation.GetTrace().Open(tracePath));
  auto ana = Join("ana");
  auto bob = Join("bob");
  auto talk = [&](int frames, std::vector<RawGuest*> talkers) {
    for (int i = 0; i < frames; ++i) {
      if (i % 5 == 0)
        for (RawGuest* g : talkers) g->Send(RoomStateMessage(IndexOf(g == ana.get() ? "ana" : "bob"), 3));
      Frames(1, {ana.get(), bob.get()});
    }
  };
  talk(50, {ana.get(), bob.get()});   // 1 s: both heard
  EXPECT_TRUE(session().SilentLinkLines().empty());
  talk(110, {bob.get()});             // 2.2 s of ana's silence
  EXPECT_EQ(session().SilentLinkLines().size(), 1u);
  talk(20, {ana.get(), bob.get()});   // ana is heard again
  EXPECT_TRUE(session().SilentLinkLines().empty());
  talk(350, {bob.get()});             // 7 s: ana is dropped at 6 s
  EXPECT_EQ(IndexOf("ana"), -1);
  EXPECT_TRUE(session().SilentLinkLines().empty());
  automation.GetTrace().Close();
  std::ifstream trace(tracePath);
  std::vector<std::string> steps;
  for (std::string line; std::getline(trace, line);) {
    for (const char* step : {"link_silent\"", "link_silent_end\"", "player_removed\""})
      if (line.find(std::string("\"step\":\"") + step) != std::string::npos && line.find("\"player\":2") != std::string::npos)
        steps.push_back(std::string(step, std::strlen(step) - 1) + (line.find("\"detail\":\"ana 2") != std::string::npos ? " 2s" : ""));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"link_silent 2s", "link_silent_end", "link_silent 2s", "player_removed",
                                             "link_silent_end"}));
}

// A web service of the test on 127.0.0.1: every request is answered with `reply` and its first line
// kept, one connection at a time.
class TinyService {
public:
  explicit TinyService(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    serving_ = std::thread([this] {
      for (;;) {
        const int c = accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        std::string request;
        char buffer[2048];
        for (ssize_t got; request.find("\r\n\r\n") == std::string::npos && (got = recv(c, buffer, sizeof buffer, 0)) > 0;)
          request.append(buffer, static_cast<size_t>(got));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(request.substr(0, request.find("\r\n")));
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply_.size()) +
                                   "\r\nConnection: close\r\n\r\n" + reply_;
        send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(c);
      }
    });
  }
  ~TinyService() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    serving_.join();
  }
  size_t Count(const std::string& script) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                             [&](const std::string& r) { return r.find(script) != std::string::npos; }));
  }
  uint16_t port = 0;

private:
  std::string reply_;
  int listener_ = -1;
  std::thread serving_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

TEST_F(HostSession, TheHostStaysListedThroughAStageLongerThanTheLobbyKeepsAGame) {
  // The lobby forgets a game not updated for 15 minutes: a host in a 16-minute stage publishes
  // again every 10 minutes of play, and of the pause or windows, as in the room.
  TinyService lobby("OK&&127.0.0.1#FFIINN");
  window.Config.Conexiones.URL = "http://127.0.0.1:" + std::to_string(lobby.port) + "/skarnid/online/";
  game::WebService& web = window.Flow().Web();
  ASSERT_TRUE(web.CreateGame(port));
  ASSERT_TRUE(web.Published);
  window.Frame.GameState = 6;
  window.Frame.GameRunning = true;
  for (int second = 0; second < 16 * 60; ++second) {
    session().Poll(1000);
    while (web.WebBusy()) SDL_Delay(1);
  }
  EXPECT_EQ(lobby.Count("actualizarpartida.php"), 1u);
}

// A copy of the game that joins a host played by the test.
class GuestSession : public player_test::ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    window.Hooks.online = nullptr;
    window.Session()->Install();
    window.Frame.GameState = 4;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener_, 4), 0);
    ASSERT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n), 0);
    session().JoinAddress = "127.0.0.1";
    session().JoinPort = ntohs(a.sin_port);
    ASSERT_TRUE(session().OpenSession(false));
    host_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(host_, 0);
  }
  void TearDown() override {
    session().CloseSession();
    if (host_ >= 0) close(host_);
    close(listener_);
  }
  game::NetSession& session() { return *window.Session(); }
  int listener_ = -1, host_ = -1;
};

TEST_F(GuestSession, ItsNameGoesInUtf8OnlyToAHostThatOffersIt) {
  ship->Nombre = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";   // Иван
  struct Case {
    bool offered;
    std::string received;   // the frames the host got
  };
  const Case cases[] = {
      {true, std::string{static_cast<char>(kCtlUtf8)} + "UTF-8" + "|\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD"},
      {false, "????"},
  };
  for (const Case& c : cases) {
    if (c.offered) {
      std::string offer;
      BuildFrame(Utf8Message(), offer);
      ASSERT_EQ(send(host_, offer.data(), offer.size(), 0), static_cast<ssize_t>(offer.size()));
    }
    // Within a second the name leaves, with or without the offer.
    for (int i = 0; i < 60; ++i) {
      SDL_Delay(1);
      session().Poll(20);
    }
    char buffer[256];
    const ssize_t n = recv(host_, buffer, sizeof buffer, MSG_DONTWAIT);
    ASSERT_GT(n, 0);
    FrameReader reader;
    reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    std::string payload, frames;
    while (reader.Next(payload) == FrameStatus::Frame) frames += (frames.empty() ? "" : "|") + payload;
    EXPECT_EQ(frames, c.received);
    EXPECT_EQ(session().Utf8Agreed(), c.offered);
    // Joined again for the next case.
    session().CloseSession();
    close(host_);
    ASSERT_TRUE(session().OpenSession(false));
    host_ = accept(listener_, nullptr, nullptr);
  }
}

TEST_F(GuestSession, AConnectionToTheHostThatEndsEndsTheSessionAtOnce) {
  struct Case {
    const char* name;
    std::string bytes;   // what the host sends before it closes; nothing: it just closes
    bool closes;
  };
  const Case cases[] = {
      {"closed", "", true},
      {"a frame announced too long", std::string(2, static_cast<char>(249)), false},
  };
  for (const Case& c : cases) {
    if (!c.bytes.empty()) ASSERT_EQ(send(host_, c.bytes.data(), c.bytes.size(), 0), static_cast<ssize_t>(c.bytes.size()));
    if (c.closes) {
      close(host_);
      host_ = -1;
    }
    SDL_Delay(20);
    session().Poll(20);
    EXPECT_FALSE(session().Connected()) << c.name;
    EXPECT_EQ(window.Frame.GameState, 1) << c.name;   // back to the menu
    // Joined again for the next case.
    window.Frame.GameState = 4;
    if (host_ >= 0) close(host_);
    ASSERT_TRUE(session().OpenSession(false));
    host_ = accept(listener_, nullptr, nullptr);
  }
}

// What a guest's trace says of it (the notices it showed, ...): the given step's details.
std::vector<std::string> TracedDetails(const std::string& path, const std::string& step) {
  std::vector<std::string> out;
  std::ifstream trace(path);
  const std::string mark = "\"step\":\"" + step + "\"";
  for (std::string line; std::getline(trace, line);) {
    if (line.find(mark) == std::string::npos) continue;
    const size_t at = line.find("\"detail\":\"");
    if (at != std::string::npos) out.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
  }
  return out;
}

// A guest that the test's host turned away, or whose frames come late, or fail.
class GuestTraced : public GuestSession {
protected:
  void SetUp() override {
    GuestSession::SetUp();
    automation.GetTrace().Close();
    tracePath = testing::TempDir() + "/guest_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    ASSERT_TRUE(automation.GetTrace().Open(tracePath));
    ship->Nombre = "bea";
  }
  void TearDown() override {
    GuestSession::TearDown();
    automation.GetTrace().Close();
  }
  void Send(const std::string& payload) {
    std::string frame;
    ASSERT_TRUE(BuildFrame(payload, frame));
    ASSERT_EQ(::send(host_, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  }
  void Polls(int n, int ms = 20) {
    for (int i = 0; i < n && session().Connected(); ++i) {
      SDL_Delay(2);
      window.Frame.SendTimer = 1000;
      session().Poll(ms);
    }
  }
  void Rejoin() {
    session().CloseSession();
    if (host_ >= 0) close(host_);
    window.Frame.GameState = 4;
    ASSERT_TRUE(session().OpenSession(false));
    host_ = accept(listener_, nullptr, nullptr);
  }
  std::string tracePath;
};

TEST_F(GuestTraced, AJoinerTurnedAwayIsToldWhy) {
  struct Case {
    std::string refusal;   // 120's body, before the leave notice; empty: an older host's notice alone
    const char* shown;
  };
  const Case cases[] = {{"1", "m160"}, {"2", "m161"}, {"3", "m162"}, {"4", "m163"}, {"5", "m164"}, {"", "m102"}};
  for (const Case& c : cases) {
    Polls(60);   // its name leaves
    if (!c.refusal.empty()) Send(std::string(1, static_cast<char>(kCtlRefused)) + c.refusal);
    Send(LeaveMessage(kHostIndex, kExpelled));
    Polls(5);
    EXPECT_FALSE(session().Connected()) << c.shown;
    EXPECT_EQ(window.Frame.GameState, 1) << c.shown;
    const auto notices = TracedDetails(tracePath, "notice");
    ASSERT_FALSE(notices.empty()) << c.shown;
    EXPECT_EQ(notices.back(), c.shown);
    Rejoin();
  }
}

TEST_F(GuestTraced, AFrameThatFailsCostsOnlyItselfAndAFaultAroundTheFramesEndsTheSession) {
  std::vector<int> made;
  session().EnemyHooks.spawn = [&](const stage::TEvento& e) {
    if (e.Valor == 13) throw std::runtime_error("enemy 13 cannot be made");
    made.push_back(e.Valor);
  };
  stage::TEvento e;
  e.Clase = 'A';
  e.Numero = 1;
  Polls(60);
  Send(PlayerListMessage({{1, "host"}, {2, "bea"}}));
  Polls(3);
  ASSERT_TRUE(session().Listed());
  // In one poll: a creation that fails, a chat line and another creation; then the same under a
  // window (which has no guard of its own).
  for (int under = 0; under < 2; ++under) {
    e.Valor = 13;
    Send(SpawnMessage(kHostIndex, e));
    Send(ChatMessage(kHostIndex, "linea " + std::to_string(under)));
    e.Valor = 20 + under;
    Send(SpawnMessage(kHostIndex, e));
    SDL_Delay(20);
    if (under) EXPECT_NO_THROW(session().PollUnderWindow());
    else EXPECT_NO_THROW(session().Poll(20));
  }
  EXPECT_EQ(made, (std::vector<int>{20, 21}));
  EXPECT_TRUE(std::any_of(window.ChatLog.begin(), window.ChatLog.end(),
                          [](const std::string& l) { return l.find("linea 1") != std::string::npos; }));
  EXPECT_EQ(TracedDetails(tracePath, "frame_error").size(), 2u);
  EXPECT_TRUE(session().Connected());
  // A fault while the host's frames are read (here: keeping them for the replay) loses the
  // session: m44, and back to the menu.
  session().OnInput = [](const game::NetSession::Input&) { throw std::runtime_error("the disk is full"); };
  Send(ChatMessage(kHostIndex, "otra"));
  SDL_Delay(20);
  EXPECT_NO_THROW(session().PollUnderWindow());
  session().OnInput = nullptr;
  EXPECT_FALSE(session().Connected());
  EXPECT_EQ(window.Frame.GameState, 1);
  EXPECT_EQ(TracedDetails(tracePath, "notice"), std::vector<std::string>{"m44"});
}

TEST_F(GuestTraced, EnemiesMadeLongAgoOnTheHostAreNotMadeLateAfterAnOutage) {
  std::vector<int> made;
  session().EnemyHooks.spawn = [&](const stage::TEvento& e) { made.push_back(e.Valor); };
  session().EnemyHooks.apply = [&](const EnemyState& state, bool) {
    return std::find(made.begin(), made.end(), state.id) != made.end();
  };
  stage::TEvento e;
  e.Clase = 'A';
  e.Numero = 1;
  auto spawn = [&](int64_t hostMs, int id) {
    Send(ClockMessage(hostMs));
    e.Valor = id;
    Send(SpawnMessage(kHostIndex, e));
  };
  Polls(60);
  Send(PlayerListMessage({{1, "host"}, {2, "bea"}}));
  Polls(3);
  spawn(5000, 1);
  Polls(3);
  // The host goes on while nothing reaches this copy for 20 s; the line shows the host's silence.
  Polls(20, 1000);
  ASSERT_TRUE(session().Connected());
  EXPECT_EQ(session().SilentLinkLines().size(), 1u);
  // Then what it sent arrives at once: the creations of 20 and 10 s ago are not made, the last
  // ones are; an enemy of the lost ones that still lives there is asked for when its states come.
  spawn(5100, 2);
  spawn(15000, 3);
  spawn(24000, 4);
  spawn(25000, 5);
  EnemyState state;
  state.id = 2;
  for (int i = 0; i < 11; ++i) Send(EnemyStateMessage(kHostIndex, state));
  Polls(3);
  EXPECT_EQ(made, (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(TracedDetails(tracePath, "late_spawn_dropped").size(), 2u);
  EXPECT_TRUE(session().SilentLinkLines().empty());
  char buffer[4096];
  const ssize_t n = recv(host_, buffer, sizeof buffer, MSG_DONTWAIT);
  ASSERT_GT(n, 0);
  FrameReader reader;
  reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  std::string payload;
  bool asked = false;
  while (reader.Next(payload) == FrameStatus::Frame)
    if (auto m = SplitControl(payload); m && m->code == kCtlDescribeEnemy) asked = ParseDescribeEnemy(m->body) == 2;
  EXPECT_TRUE(asked);
}

// ---- a stage sent to guests ----

// A stage of the host's program folder, 300 KB with its noise, chosen in the room.
class HostSharing : public HostSession {
protected:
  void SetUp() override {
    HostSession::SetUp();
    folder_ = "Cinco" + std::to_string(getpid());
    dir_ = window.ProgramFolder() + "/Mapas/" + folder_;
    std::filesystem::create_directories(dir_ + "/Musicas");
    for (const char* f : {"Info.ini", "mapa.pmg", "eventos.pme"}) ASSERT_TRUE(platform::WriteFileBytes(dir_ + "/" + f, f));
    std::string noise(300 * 1024, '\0');
    std::mt19937 random(3);
    for (char& c : noise) c = static_cast<char>(random());
    ASSERT_TRUE(platform::WriteFileBytes(dir_ + "/Musicas/tema.mid", noise));
    window.Flow().Stages = stage::ListStages(window.ProgramFolder());
    window.Flow().ChosenStage = folder_;
  }
  void TearDown() override {
    HostSession::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The bytes of stage data a guest has received, and whether the end came.
  static uint64_t DataOf(const RawGuest& g, bool* ended = nullptr) {
    uint64_t n = 0;
    for (const std::string& body : g.Controls(kCtlStageData)) {
      std::string bytes;
      EXPECT_TRUE(Unescape(body, bytes));
      n += bytes.size();
    }
    if (ended) *ended = !g.Controls(kCtlStageEnd).empty();
    return n;
  }
  std::string folder_, dir_;
};

TEST_F(HostSharing, AGuestThatLeavesMidwayTakesOnlyItsOwnTransferAway) {
  auto ana = Join("ana");
  auto bob = Join("bob");
  for (RawGuest* g : {ana.get(), bob.get()}) g->Send(StageAskMessage(folder_));
  Frames(3, {ana.get(), bob.get()});
  for (RawGuest* g : {ana.get(), bob.get()}) {
    ASSERT_EQ(g->Controls(kCtlStageOffer).size(), 1u);
    const auto offer = ParseStageOffer(g->Controls(kCtlStageOffer)[0]);
    ASSERT_TRUE(offer && offer->shared);
    EXPECT_EQ(offer->files, 4u);
    g->Send(StageAnswerMessage(StageAnswer::Accepted));
  }
  // A few frames in, bob goes; ana's transfer goes on to the end.
  Frames(3, {ana.get(), bob.get()});
  const uint64_t bobGot = DataOf(*bob);
  EXPECT_GT(bobGot, 0u);
  bob->Close();
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    Frames(1, {ana.get()});
    DataOf(*ana, &ended);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(DataOf(*ana), 300u * 1024 + 8 + 8 + 11);
  EXPECT_EQ(IndexOf("bob"), -1);
  EXPECT_EQ(IndexOf("ana"), 2);
  // Every frame the host sent fitted a frame of the protocol and ana never counted as not reading.
  ana->Send(StageHaveMessage(2, folder_));
  Frames(3, {ana.get()});
  EXPECT_TRUE(ChatHas("m146"));
}

TEST_F(HostSharing, AHostThatDoesNotShareSaysSoAndQuestionsComeSeldom) {
  window.Config.Conexiones.CompartirFases = false;
  auto ana = Join("ana");
  for (int i = 0; i < 20; ++i) ana->Send(StageAskMessage(folder_));
  Frames(3, {ana.get()});
  ASSERT_EQ(ana->Controls(kCtlStageOffer).size(), 1u);   // one answer for the burst
  const auto offer = ParseStageOffer(ana->Controls(kCtlStageOffer)[0]);
  ASSERT_TRUE(offer);
  EXPECT_FALSE(offer->shared);
  EXPECT_EQ(offer->folder, folder_);
  EXPECT_TRUE(ana->Controls(kCtlStageData).empty());
}

TEST_F(GuestSession, AHostThatLeavesMidTransferLeavesNothingHalfInstalled) {
  const std::string user = testing::TempDir() + "/guest_stages_" + std::to_string(getpid());
  std::filesystem::remove_all(user);
  stage::SetUserStagesFolder(user);
  window.Config.Conexiones.RecibirFases = 2;
  ship->Nombre = "bea";
  auto send = [&](const std::string& payload) {
    std::string frame;
    ASSERT_TRUE(BuildFrame(payload, frame));
    ASSERT_EQ(::send(host_, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  };
  auto polls = [&](int n) {   // a small frame after another may wait for the first one's acknowledgement
    for (int i = 0; i < n; ++i) {
      SDL_Delay(5);
      window.Frame.SendTimer = 1000;
      session().Poll(20);
    }
  };
  polls(60);   // its name leaves
  send(PlayerListMessage({{1, "host"}, {2, "bea"}}));
  send(StageInfoMessage({"abcd", 1, false, 0, "Lejos"}));
  polls(5);
  send(StageOfferMessage({true, std::string(32, 'a'), 2, 100, "Lejos"}));
  polls(5);
  send(StageFileMessage(50, "mapa.pmg"));
  send(std::string(1, static_cast<char>(kCtlStageData)) + std::string(20, 'x'));
  polls(20);
  ASSERT_TRUE(session().StageTransfer().shown);
  EXPECT_EQ(session().StageTransfer().received, 20u);
  close(host_);
  host_ = -1;
  polls(2);
  EXPECT_FALSE(session().Connected());
  EXPECT_FALSE(session().StageTransfer().shown);
  // The stages folder is there, empty: the temporary folder went with the session.
  EXPECT_TRUE(std::filesystem::exists(user));
  EXPECT_TRUE(std::filesystem::is_empty(user));
  stage::SetUserStagesFolder("");
  std::filesystem::remove_all(user);
}

TEST_F(GuestSession, TheGuestsSettingItsPlayerAndItsOwnStagesDecide) {
  const std::string digest = "1234" + std::string(28, 'e');
  struct Case {
    const char* what;
    int setting;                       // RecibirFases
    bool refuse;                       // the player answers F8
    bool ownCopy;                      // a stage of another folder with the offered digest is here
    std::string codes;                 // the host's control messages from the guest after the announcement
    const char* line;                  // in the room
  } cases[] = {
      {"the setting says never", 0, false, false, "h", "m148"},
      {"the player refuses", 1, true, false, "hkr", "m141"},
      {"a copy under another name", 1, false, true, "hkrs", "m147"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.Config.Conexiones.RecibirFases = c.setting;
    window.ChatLog.clear();
    window.Flow().Stages.clear();
    if (c.ownCopy) {
      stage::StageListing mine;
      mine.folder = "Mia";
      mine.info.Digest = digest;
      window.Flow().Stages.push_back(mine);
    }
    ship->Nombre = "bea";
    std::string heard;   // what the host read, as letters: h 104, k 111, r 114, s 119
    std::string answers;
    FrameReader reader;
    auto exchange = [&](const std::string& payload, int polls) {
      std::string frame;
      if (!payload.empty()) {
        ASSERT_TRUE(BuildFrame(payload, frame));
        ASSERT_EQ(::send(host_, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
      }
      for (int i = 0; i < polls; ++i) {
        SDL_Delay(5);
        session().Poll(20);
        char buffer[4096];
        const ssize_t n = recv(host_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        std::string got;
        while (reader.Next(got) == FrameStatus::Frame) {
          const auto m = SplitControl(got);
          if (!m) continue;
          if (m->code == kCtlStageMissing) heard += 'h';
          if (m->code == kCtlStageAsk) heard += 'k';
          if (m->code == kCtlStageAnswer) heard += 'r', answers += m->body;
          if (m->code == kCtlStageHave) heard += 's';
        }
      }
    };
    exchange("", 60);   // its name leaves
    exchange(PlayerListMessage({{1, "host"}, {2, "bea"}}), 5);
    exchange(StageInfoMessage({digest.substr(0, 4), 1, false, 0, "Lejos"}), 10);
    if (c.setting > 0) exchange(StageOfferMessage({true, digest, 5, 1000, "Lejos"}), 10);
    if (c.refuse) {
      EXPECT_TRUE(session().StageTransfer().asking);
      session().AnswerStageOffer(false);
      exchange("", 10);
    }
    EXPECT_EQ(heard, c.codes);
    if (c.refuse) EXPECT_EQ(answers, "0");
    if (c.ownCopy) EXPECT_EQ(answers, "2");
    EXPECT_FALSE(session().StageTransfer().shown);
    EXPECT_TRUE(std::any_of(window.ChatLog.begin(), window.ChatLog.end(),
                            [&](const std::string& l) { return l.find(c.line) != std::string::npos; }));
    // Joined again for the next case.
    session().CloseSession();
    close(host_);
    ASSERT_TRUE(session().OpenSession(false));
    host_ = accept(listener_, nullptr, nullptr);
  }
}

}  // namespace
