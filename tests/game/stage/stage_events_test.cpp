// The stage events pass: the twenty stage event types and the edge cases of the frame loop.
#include "game/stage/stage_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "game/stage/mapa.h"
#include "tests/game/stage/stage_fixture.h"

namespace game {
namespace {

TEvento Event(int pos, int tipo, int valor) {
  TEvento e;
  e.PosInicial = e.PosFinal = pos;
  e.Tipo = tipo;
  e.Valor = valor;
  return e;
}

class StageEventsTest : public stage_test::StageFixture {
public:
  void Load() {
    mapa.reset();   // the stage before goes first: unloading takes its pictures with it
    mapa = std::make_unique<TMapa>(ctx, stageName);
    ASSERT_TRUE(mapa->Loaded());
    mapa->CreateStarsAndClouds();
    ASSERT_TRUE(mapa->StartPlay());
    frame.GameState = 6;
  }
  // One pass at `position` after `raw` ms.
  void Pass(double position = 10000, int raw = 16) {
    frame.RawElapsed = raw;
    RunStageEvents(*mapa, ctx, position);
  }
  // Passes until the list is empty (at most `limit`); the number of passes it took.
  int PassesUntilEmpty(int raw, int limit = 10000) {
    for (int n = 1; n <= limit; ++n) {
      Pass(10000, raw);
      if (mapa->StageEvents.empty()) return n;
    }
    return -1;
  }
  std::unique_ptr<TMapa> mapa;
};

// Fades move by Valor x raw / 256 per frame; the event is freed in the frame after the fade is done.
TEST_F(StageEventsTest, LayerStarAndCloudFadesRunToTheirEndAndFinishOneFrameLater) {
  struct Case {
    int tipo;
    double start;      // opacity before the event
    int passes;        // until the event is freed, at Valor 16 and 64 ms per frame (4 per frame)
    bool visible;      // afterwards
    double opacity;
  } cases[] = {
      {1, 0, 51, true, 200},     // layer 1 fades up to its Alpha=200
      {5, 200, 51, false, 0},    // ... and down to 0, then hides
      {17, 0, 65, true, 255},    // stars up to 255
      {19, 255, 65, false, 0},
      {18, 0, 65, true, 255},    // clouds
      {20, 255, 65, false, 0},
  };
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo);
    std::vector<StageLayer*> group;
    if (c.tipo == 1 || c.tipo == 5) group = {mapa->Fondos[0]};
    if (c.tipo == 17 || c.tipo == 19) group = {mapa->Estrellas[0], mapa->Estrellas[1], mapa->Estrellas[2]};
    if (c.tipo == 18 || c.tipo == 20) group = {mapa->Nuves};
    for (StageLayer* l : group) {
      l->Opacity = c.start;
      l->Visible = c.start > 0;
    }
    mapa->StageEvents = {Event(1, c.tipo, 16)};
    EXPECT_EQ(PassesUntilEmpty(64), c.passes);
    for (StageLayer* l : group) {
      EXPECT_EQ(l->Visible, c.visible);
      EXPECT_DOUBLE_EQ(l->Opacity, c.opacity);
    }
  }
}

TEST_F(StageEventsTest, AnEventForALayerTheStageDoesNotHaveIsConsumedAtOnce) {
  Replace("Config.ini", "Estrellas=1\r\nNuves=1", "Estrellas=0\r\nNuves=0");
  Seal();
  Load();
  // Fondo2 names a picture that is not in Graficos\, Fondo3 and Fondo4 name none.
  for (int tipo : {2, 3, 4, 6, 8, 17, 18, 19, 20}) {
    SCOPED_TRACE(tipo);
    mapa->StageEvents = {Event(1, tipo, 16)};
    Pass();
    EXPECT_TRUE(mapa->StageEvents.empty());
  }
  EXPECT_FALSE(mapa->Fondos[1]->Visible);
}

TEST_F(StageEventsTest, AtMostOneEventFinishesPerFrameAndLaterOnesWait) {
  Load();
  // Music 3 is not in the stage: each of these finishes as soon as it is reached.
  mapa->StageEvents = {Event(100, 14, 0), Event(100, 14, 0), Event(500, 14, 0), Event(100, 21, 0)};
  stage::SortEvents(&mapa->StageEvents);
  Pass(99);
  EXPECT_EQ(mapa->StageEvents.size(), 4u);
  Pass(100);
  EXPECT_EQ(mapa->StageEvents.size(), 3u);
  Pass(100);
  EXPECT_EQ(mapa->StageEvents.size(), 2u);
  // An unknown type stays for ever but does not hold up the events after it.
  Pass(100);
  EXPECT_EQ(mapa->StageEvents.size(), 2u);
  Pass(500);
  ASSERT_EQ(mapa->StageEvents.size(), 1u);
  EXPECT_EQ(mapa->StageEvents[0].Tipo, 21);
  EXPECT_EQ(mapa->CurrentMusic, 1);
}

TEST_F(StageEventsTest, StopUntilAnEnemyDiesHoldsTheScrollOnlyWhileThatEnemyLives) {
  Load();
  mapa->StageEvents = {Event(1, 9, 7)};
  Pass();
  EXPECT_EQ(frame.ScrollFactor, 1.0);  // enemy 7 has not been created yet
  aliveEnemy = 7;
  for (int i = 0; i < 3; ++i) {
    Pass();
    EXPECT_EQ(frame.ScrollFactor, 0);
  }
  aliveEnemy = -1;
  Pass();
  EXPECT_EQ(frame.ScrollFactor, 1.0);
  EXPECT_EQ(mapa->StageEvents.size(), 1u);  // stays, without effect
}

TEST_F(StageEventsTest, StopForSecondsHoldsTheScrollForThatLongOfFrameTime) {
  Load();
  mapa->StageEvents = {Event(1, 10, 3)};
  // Every pass but the last stops the scroll; the event lasts until 3000 ms have gone by.
  int passes = 0, stopped = 0;
  while (!mapa->StageEvents.empty() && passes < 1000) {
    Pass(10000, 16);
    ++passes;
    if (frame.ScrollFactor == 0) ++stopped;
  }
  EXPECT_EQ(passes, 188);   // 188 x 16 = 3008 >= 3000 > 187 x 16
  EXPECT_EQ(stopped, passes - 1);
  EXPECT_EQ(frame.ScrollFactor, 1.0);
  EXPECT_EQ(mapa->StopTimer, 0);
}

TEST_F(StageEventsTest, ChangingTheScrollSpeedRampsByOnePer1024Ms) {
  struct Case {
    int target;
    double from;
    int passes;   // at 16 ms per frame
  } cases[] = {{3, 1.0, 128}, {1, 2.0, 64}, {0, 1.0, 64}};
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    frame.ScrollFactor = c.from;
    mapa->StageEvents = {Event(1, 11, c.target)};
    EXPECT_EQ(PassesUntilEmpty(16), c.passes);
    EXPECT_EQ(frame.ScrollFactor, c.target);
  }
  // A speed of 0 is a stop for one frame only: the next pass starts at 1.0 again.
  Pass();
  EXPECT_EQ(frame.ScrollFactor, 1.0);
}

TEST_F(StageEventsTest, InTheRoomOnlyLayersAndMusicChange) {
  Load();
  frame.GameState = 4;
  aliveEnemy = 7;
  mapa->StageEvents = {Event(1, 9, 7), Event(1, 10, 1), Event(1, 11, 5), Event(1, 1, 16)};
  Pass(10000, 16);
  EXPECT_EQ(frame.ScrollFactor, 1.0);
  EXPECT_EQ(mapa->StopTimer, 0);
  EXPECT_TRUE(mapa->Fondos[0]->Visible);
  EXPECT_DOUBLE_EQ(mapa->Fondos[0]->Opacity, 1);
  EXPECT_EQ(mapa->StageEvents.size(), 4u);
}

TEST_F(StageEventsTest, MusicEventsCrossFadeToTheStagesOwnTracks) {
  WithSound();
  Replace("Config.ini", "Musica3=falta.wav", "Musica2=uno.wav");
  Seal();
  Load();
  mapa->StageEvents = {Event(1, 13, 0), Event(2, 14, 0)};
  Pass();
  EXPECT_EQ(mapa->CurrentMusic, 2);
  EXPECT_EQ(sonido->PendingMusic(), "Mapa2");
  Pass();  // music 3 is not in the stage
  EXPECT_EQ(mapa->CurrentMusic, 2);
  EXPECT_TRUE(mapa->StageEvents.empty());
}

TEST_F(StageEventsTest, EachFinishedEventIsTraced) {
  platform::AutomationOptions options;
  options.trace = root + "/events.trace";
  std::string error;
  ASSERT_TRUE(automation.Configure(options, error)) << error;
  Load();
  mapa->StageEvents = {Event(40, 14, 0)};
  Pass(41);
  automation.GetTrace().Close();
  std::string trace;
  ASSERT_TRUE(platform::ReadFileBytes(options.trace, trace));
  EXPECT_NE(trace.find(R"("event":"stage_event","tipo":14,"name":"Change to music 3","pos":40,"valor":0,"scroll":41)"),
            std::string::npos)
      << trace;
}

// Test play from a position: the stage events before it, settled at once, leave the stage as a
// run from the start (one position every 4 frames of 16 ms, time enough for every fade) does.
TEST_F(StageEventsTest, SettlingBeforeAPositionLeavesWhatARunFromTheStartLeaves) {
  WithSound();
  Replace("Config.ini", "Musica3=falta.wav", "Musica2=uno.wav");
  Seal();
  constexpr double kFrom = 480;
  // Speed 3, then a stop that brings it back to 1.0; enemy 4 of the stage comes at 500, after
  // the position, so its stop stays without effect, like the unknown type 21.
  const std::vector<TEvento> events = {Event(100, 1, 16),  Event(150, 19, 16), Event(200, 11, 3), Event(300, 10, 1),
                                       Event(400, 13, 0),  Event(420, 20, 16), Event(430, 21, 0), Event(440, 9, 4),
                                       Event(600, 5, 16)};
  struct Outcome {
    std::vector<std::pair<bool, double>> layers;   // background 1, the stars, the clouds
    double scrollFactor = 0;
    int music = 0;
    std::vector<std::pair<int, int>> left;         // (position, type) of the events still listed
  };
  auto outcome = [&] {
    Outcome o;
    for (StageLayer* l : {static_cast<StageLayer*>(mapa->Fondos[0]), static_cast<StageLayer*>(mapa->Estrellas[1]),
                          static_cast<StageLayer*>(mapa->Nuves)})
      o.layers.emplace_back(l->Visible, l->Opacity);
    o.scrollFactor = frame.ScrollFactor;
    o.music = mapa->CurrentMusic;
    for (const TEvento& e : mapa->StageEvents) o.left.emplace_back(e.PosInicial, e.Tipo);
    return o;
  };

  Load();
  mapa->StageEvents = events;
  for (int n = 0; n < kFrom * 4 + 400; ++n) Pass(std::min(n / 4.0, kFrom - 1), 16);
  const Outcome run = outcome();

  Load();
  mapa->StageEvents = events;
  SettleStageEvents(*mapa, ctx, kFrom);
  const Outcome settled = outcome();

  EXPECT_EQ(settled.layers, run.layers);
  EXPECT_EQ(run.layers, (std::vector<std::pair<bool, double>>{{true, 200}, {false, 0}, {false, 0}}));
  EXPECT_EQ(settled.scrollFactor, run.scrollFactor);
  EXPECT_EQ(run.scrollFactor, 1.0);
  EXPECT_EQ(settled.music, run.music);
  EXPECT_EQ(run.music, 2);
  EXPECT_EQ(settled.left, run.left);
  EXPECT_EQ(run.left, (std::vector<std::pair<int, int>>{{430, 21}, {440, 9}, {600, 5}}));
}

// A "stop until enemy dies" before the position held the scroll only when its enemy came before
// the position too: then the scroll runs at 1.0 again after it.
TEST_F(StageEventsTest, SettlingAStopUntilAnEnemyDiesDependsOnWhereItsEnemyComes) {
  struct Case {
    double from;
    double scrollFactor;
  } cases[] = {{480, 3.0}, {600, 1.0}};   // the stage's enemy 4 comes at 500
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Load();
    mapa->StageEvents = {Event(100, 11, 3), Event(200, 9, 4)};
    SettleStageEvents(*mapa, ctx, c.from);
    EXPECT_EQ(frame.ScrollFactor, c.scrollFactor);
    ASSERT_EQ(mapa->StageEvents.size(), 1u);
    EXPECT_EQ(mapa->StageEvents[0].Tipo, 9);
  }
}

}  // namespace
}  // namespace game
