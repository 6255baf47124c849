/*
 * Tests the flight of enemy kinds 1, 4 and 5 and the enemy pass that turns stage events into
 * enemies. The pass compares each event's position with the frame's lead position and elapsed
 * time. It consumes one-shot events one per frame and repeats ranged events on a countdown while a
 * ship is inside their stretch. `EnemyPassTest` keeps an event list and sets the frame fields
 * before each `RunEnemyPass`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemies/enemy_pass.h"
#include "game/enemies/enemy_shots.h"
#include "game/player/jugador.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace enemy_test {
namespace {

using game::TEnemigo;

TEST_F(EnemyTest, KindOneStartsRightAndTurnsTowardItsTarget) {
  stage::TEvento e = Event('N', 1, 300, 200);
  e.TargetPlayer = 1;
  TEnemigo* flyer = Spawn(e);
  ship->X = 100;   // left of it, level
  ship->Y = flyer->CentreY() - ship->Height / 2.0;
  // At speed 0.25 per ms, 10 ms moves it 2.5 px.
  flyer->Step(10);
  EXPECT_NEAR(flyer->X, 300 + 10 * 0.25, 0.05) << "heading 180 moves right at first";
  // Turning at 0.1 degree per ms, after ~1800 ms it flies left, toward the ship.
  for (int i = 0; i < 120; ++i) flyer->Step(15);
  const double x = flyer->X;
  flyer->Step(15);
  EXPECT_LT(flyer->X, x);
  // Without a target it turns toward heading 0 and flies off; once its world X is below -2 x
  // Width it is gone.
  flyer->Target = nullptr;
  for (int i = 0; i < 2000 && !flyer->IsDead(); ++i) flyer->Step(15);
  EXPECT_TRUE(flyer->IsDead());
}

TEST_F(EnemyTest, KindFourFliesLeftAndWavesWithParam1) {
  struct Case { int param1; bool waves; } cases[] = {{0, false}, {32, true}};
  for (const Case& c : cases) {
    stage::TEvento e = Event('N', 4, 500, 200);
    e.Param1 = c.param1;
    TEnemigo* fish = Spawn(e);
    window.Frame.ScrollDX = 1;   // keeps to the screen: the scroll is added
    double minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 100; ++i) {
      fish->Step(10);
      minY = std::min(minY, fish->Y);
      maxY = std::max(maxY, fish->Y);
    }
    // Each 10 ms step adds scroll 1 and moves left 2.5, so 100 steps give 500 − 150 = 350.
    EXPECT_NEAR(fish->X, 500 + 100 * (1 - 10 * 0.25), 1e-6);
    EXPECT_EQ(maxY - minY > 10, c.waves) << c.param1;
    // Screen X −80 is past its left edge, so one more step removes it.
    fish->X = -80 - window.DXSpriteEngine.WorldX;
    fish->Step(10);
    EXPECT_TRUE(fish->IsDead());
  }
}

TEST_F(EnemyTest, KindFiveLooksAtItsTarget) {
  stage::TEvento e = Event('N', 5, 400, 100);
  e.TargetPlayer = 1;
  TEnemigo* eye = Spawn(e);
  window.Frame.ScrollDX = 3;
  struct Case { double shipScreenX; int frame; } cases[] = {
      {400, 5}, {310, 4}, {490, 6}, {0, 1}, {-500, 0}, {1200, 10}, {535, 7}};
  for (const Case& c : cases) {
    ship->X = c.shipScreenX - window.DXSpriteEngine.WorldX;
    eye->Step(15);
    EXPECT_EQ(eye->CurrentFrame(), c.frame) << c.shipScreenX;
  }
  EXPECT_DOUBLE_EQ(eye->X, 400) << "it stays with the stage";
  eye->Target = nullptr;
  eye->Step(15);
  EXPECT_EQ(eye->CurrentFrame(), 7) << "without a target the frame stays";
}

// The enemy pass: a list of events walked against the lead position.
class EnemyPassTest : public EnemyTest {
protected:
  // The pass reads LeadPosition and RawElapsed from the frame, so both are set before each run.
  void Pass(double lead, int elapsed = 15) {
    window.Frame.LeadPosition = lead;
    window.Frame.RawElapsed = elapsed;
    game::RunEnemyPass(ctx(), events);
  }
  stage::TEvento At(int pos, int numero, int orden = 0) {
    stage::TEvento e = Event('N', numero);
    e.PosInicial = e.PosFinal = pos;
    e.Orden = orden;
    return e;
  }
  std::vector<stage::TEvento> events;
};

TEST_F(EnemyPassTest, OneShotEventsAtOnePositionFireOnConsecutiveFrames) {
  // Three one-shot events share position 100, and one sits at 300.
  events = {At(100, 1, 0), At(100, 4, 1), At(100, 5, 2), At(300, 4)};
  Pass(99);
  EXPECT_TRUE(window.Enemies.empty());
  std::vector<int> kinds;
  for (int frame = 0; frame < 4; ++frame) {
    Pass(150);
    // After the third frame nothing new appears, so `back()` still shows kind 5.
    kinds.push_back(window.Enemies.empty() ? 0 : window.Enemies.back()->KindNumber);
  }
  EXPECT_EQ(kinds, (std::vector<int>{1, 4, 5, 5})) << "one per frame, in list order, then nothing";
  EXPECT_EQ(events.size(), 1u);
  Pass(300);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(window.Enemies.size(), 4u);
  // An unknown kind's event is consumed all the same.
  events = {At(10, 2)};
  Pass(300);
  EXPECT_TRUE(events.empty());
}

TEST_F(EnemyPassTest, RepeatingEventsSpawnEveryIntervalWhileAShipIsInTheirStretch) {
  stage::TEvento e = At(100, 4);
  e.PosFinal = 400;
  e.Intervalo = 500;
  events = {e};
  ship->ScrollOffset = 150;
  int spawned = 0;
  // 20 passes of 100 ms make 2000 ms. The ship's ScrollOffset of 150 lies inside the stretch from
  // 100 to 400.
  for (int t = 0; t < 2000; t += 100) {
    const size_t before = window.Enemies.size();
    Pass(150, 100);
    spawned += static_cast<int>(window.Enemies.size() - before);
  }
  EXPECT_EQ(spawned, 4) << "at 0, 500, 1000, 1500 ms";
  EXPECT_EQ(events.size(), 1u);
  // Past its stretch the event stays but creates nothing.
  ship->ScrollOffset = 401;
  const size_t before = window.Enemies.size();
  for (int t = 0; t < 2000; t += 100) Pass(401, 100);
  EXPECT_EQ(window.Enemies.size(), before);
  // A 2-second stall takes 2000 ms off the countdown at once.
  ship->ScrollOffset = 150;
  // One pass of 2000 ms takes 2100 down to 100.
  events[0].Countdown = 2100;
  Pass(150, 2000);
  EXPECT_EQ(events[0].Countdown, 100);
}

TEST_F(EnemyPassTest, VariationStaysWithinItsRangeAndTheEventKeepsItsPlace) {
  stage::TEvento e = At(0, 4);
  e.PosFinal = 1000;
  e.VarX = 30;
  e.VarY = 10;
  events = {e};
  ship->ScrollOffset = 0;
  double minX = 1e9, maxX = -1e9;
  for (int i = 0; i < 200; ++i) {
    Pass(0);
    const TEnemigo* last = window.Enemies.back();
    minX = std::min(minX, last->X);
    maxX = std::max(maxX, last->X);
    // VarY 10 keeps Y in [90, 110) around 100. VarX 30 keeps X in [370, 430), and the spread check
    // proves that X really varies.
    EXPECT_GE(last->Y, 90);
    EXPECT_LT(last->Y, 110);
  }
  EXPECT_GE(minX, 370);
  EXPECT_LT(maxX, 430);
  EXPECT_GT(maxX - minX, 40);
  // The drawn offsets go to the enemy only. The stored event keeps X 400 and has TargetPlayer 1
  // set.
  EXPECT_EQ(events[0].X, 400);
  EXPECT_EQ(events[0].TargetPlayer, 1);
  // Random parameters are drawn for kinds 13, 20 and 21 only.
  struct Case { int numero; bool drawn; } cases[] = {{13, true}, {20, true}, {21, true}, {4, false}};
  for (const Case& c : cases) {
    stage::TEvento r = At(0, c.numero);
    // Five draws make a zero draw on both values unlikely for the kinds that draw.
    for (int i = 0; i < 5; ++i) game::VaryEvent(ctx(), r);
    EXPECT_EQ(r.Rand1 != 0 || r.Rand2 != 0, c.drawn) << c.numero;
    EXPECT_LT(r.Rand1, 100);
  }
}

TEST_F(EnemyPassTest, AGuestCreatesNothingButConsumesItsEvents) {
  // A guest is online but not hosting.
  online = true;
  window.Hosting = false;
  events = {At(0, 4)};
  Pass(10);
  EXPECT_TRUE(window.Enemies.empty());
  EXPECT_TRUE(events.empty());
  window.Hosting = true;
  events = {At(0, 4)};
  Pass(10);
  EXPECT_EQ(window.Enemies.size(), 1u);
}

}  // namespace
}  // namespace enemy_test
