#include "game/player/jugador.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/player/collision.h"
#include "game/player/power_bar.h"
#include "tests/game/player/ship_fixture.h"

namespace player_test {
namespace {

using game::TJugador;
constexpr int kRight = 39, kLeft = 37, kUp = 38, kDown = 40, kSpeedKey = 16;

TEST_F(ShipTest, ANewShipIsListedHiddenAndResetForANewGame) {
  EXPECT_EQ(window.Frame.Players.size(), 1u);
  EXPECT_EQ(window.PlayerByIndex[1], ship);
  EXPECT_EQ(ship->Nombre, "ana");
  EXPECT_EQ(ship->Lives, 3);
  EXPECT_EQ(ship->LifeTimer, -4000);
  EXPECT_EQ(ship->Y, 120);
  EXPECT_EQ(ship->Width, 40);
  ASSERT_EQ(ship->Options.size(), 1u) << "the fire point";
  EXPECT_FALSE(ship->Options[0]->Visible);
  EXPECT_EQ(ship->Z, 10);
  // A second ship takes the next free picture and unlists itself when freed.
  TJugador* other = TJugador::Create(window.Ships(), 2, false, "Bea");
  other->LoadShipImage(true);
  EXPECT_EQ(other->ShipNumber, 2);
  EXPECT_EQ(window.WatchedPlayer, other);
  other->Dead();
  window.DXSpriteEngine.Dead();
  EXPECT_EQ(window.Frame.Players.size(), 1u);
  EXPECT_EQ(window.PlayerByIndex[2], nullptr);
  EXPECT_EQ(window.WatchedPlayer, nullptr);
}

TEST_F(ShipTest, SpeedKeyWithRightRaisesTheFlameAfterASecondThenEvery300msWithoutMoving) {
  ship->LifeTimer = 0;
  const double x = ship->X;
  Key(kRight, true);
  Key(kSpeedKey, true);
  struct Case { int untilMs; int flame; } cases[] = {{990, 6}, {1005, 7}, {1290, 7}, {1305, 8}, {1605, 9}, {5000, 16}};
  int elapsed = 0;
  for (const Case& c : cases) {
    while (elapsed < c.untilMs) {
      Frame();
      elapsed += 15;
    }
    EXPECT_EQ(ship->FlameLevel, c.flame) << "after " << elapsed << " ms";
  }
  EXPECT_DOUBLE_EQ(ship->X, x) << "the speed key holds the ship";
  // Left with the speed key lowers it again, to at least 1.
  Key(kRight, false);
  Key(kLeft, true);
  Run(8000);
  EXPECT_EQ(ship->FlameLevel, 1);
  // Releasing the speed key restarts the count.
  Key(kSpeedKey, false);
  Frame();
  EXPECT_EQ(ship->SpeedKeyTimer, 0);
}

TEST_F(ShipTest, TiltRelaxesTowardLevel) {
  ship->LifeTimer = 0;
  struct Case { int start, after; } cases[] = {
      {0, 15}, {15, 0}, {-10, 5}, {1, -14}, {512, 497}, {600, 512}, {-600, -512}, {-512, -497}};
  for (const Case& c : cases) {
    ship->VTilt = ship->HTilt = c.start;
    Frame();
    EXPECT_EQ(ship->VTilt, c.after) << c.start;
    EXPECT_EQ(ship->HTilt, c.after) << c.start;
  }
  // With nothing held the ship alternates between 0 and the frame time: frame 4, level.
  ship->VTilt = 0;
  for (int i = 0; i < 6; ++i) {
    Frame();
    EXPECT_EQ(ship->TiltFrame, 4);
    EXPECT_EQ(ship->AnimPos, 4);
  }
  // Holding up climbs to the last frame and stays at 512.
  Key(38, true);
  Run(1500);
  EXPECT_EQ(ship->VTilt, 512);
  EXPECT_EQ(ship->TiltFrame, 8);
}

TEST_F(ShipTest, ExtraShipsComeAtTheFourScores) {
  ship->LifeTimer = 0;
  struct Case { int score; int lives; int next; } cases[] = {
      {99999, 3, 100000}, {100000, 4, 250000}, {249999, 4, 250000},
      {250000, 5, 400000}, {400000, 6, 550000}, {550000, 7, 700000}};
  for (const Case& c : cases) {
    ship->Score = c.score;
    Frame();
    EXPECT_EQ(ship->Lives, c.lives) << c.score;
    EXPECT_EQ(window.NextExtraLife, c.next) << c.score;
  }
  EXPECT_EQ(window.Config.Perfil.Record, 550000) << "the machine's record follows the score";
}

TEST_F(ShipTest, ResetPutsTheBarCursorOnSlotOneWhenItWasOnAnySlot) {
  for (int cursor = 0; cursor <= 9; ++cursor) {
    ship->BarCursor = static_cast<int16_t>(cursor);
    ship->BarText = "x";
    ship->SpeedLevel = 4;
    ship->ResetShip(true, false);
    EXPECT_EQ(ship->BarCursor, cursor == 0 ? 0 : 1) << cursor;
    EXPECT_EQ(ship->BarText, cursor == 0 ? "" : "SPEED UP#1") << cursor;
    EXPECT_EQ(ship->SpeedLevel, 0);
    EXPECT_EQ(ship->BeamLevel, 1);
  }
  ship->BarCursor = 5;
  ship->ResetShip(true, true);
  EXPECT_EQ(ship->BarCursor, 0) << "a new game starts with no slot lit";
}

TEST_F(ShipTest, PositionFlagsCarryProtectionAndDeathOnlyWithoutInvulnerable) {
  struct Case { bool invulnerable; int lifeTimer; bool fired; int flags; } cases[] = {
      {false, -100, false, 4 + 16}, {false, 0, false, 4}, {false, 50, false, 4 + 32}, {false, 0, true, 4 + 64},
      {true, -100, false, 4},       {true, 50, false, 4}, {true, -100, true, 4 + 64}};
  ship->AnimPos = 4;
  for (const Case& c : cases) {
    window.Config.Trucos.Invulnerable = c.invulnerable;
    ship->LifeTimer = c.lifeTimer;
    ship->Fired = c.fired;
    const std::string m = ship->PositionMessage();
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(m[5]), c.flags) << c.invulnerable << " " << c.lifeTimer;
    EXPECT_FALSE(ship->Fired) << "building the message clears Fired";
  }
}

TEST_F(ShipTest, MessagesSplitPositionsAndCapScores) {
  ship->X = 300.4;
  ship->Y = 260;
  const std::string p = ship->PositionMessage();
  // 300 mod 250 = 50; 260 mod 250 = 10 travels as 252; (1 * 125 + 1) = 126.
  EXPECT_EQ(static_cast<unsigned char>(p[0]), 2);
  EXPECT_EQ(static_cast<unsigned char>(p[1]), 1);
  EXPECT_EQ(static_cast<unsigned char>(p[2]), 50);
  EXPECT_EQ(static_cast<unsigned char>(p[3]), 252);
  EXPECT_EQ(static_cast<unsigned char>(p[4]), 126);

  ship->TotalScore = 9999999;
  ship->ShieldLevel = 2;
  ship->ShieldStrength = 4;
  ship->WeaponsTimer = 300;
  const std::string w = ship->WeaponsMessage();
  ASSERT_EQ(w.size(), 12u);
  EXPECT_EQ(static_cast<unsigned char>(w[9]), 14) << "force field: strength + 10";
  EXPECT_EQ(static_cast<unsigned char>(w[10]), 1) << "62001 mod 250";
  EXPECT_EQ(static_cast<unsigned char>(w[11]), 248) << "62001 div 250";
  EXPECT_EQ(ship->WeaponsTimer, 0);

  ship->Score = 12345;
  const std::string s = ship->ScoreMessage();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 8);
  EXPECT_EQ(static_cast<unsigned char>(s[2]), 123);
  EXPECT_EQ(static_cast<unsigned char>(s[3]), 250) << "0 travels as 250";
}

TEST_F(ShipTest, MessagesAreQueuedOnlyOnline) {
  ship->ResetShip(true, false);
  EXPECT_EQ(window.OutBuffer.size(), 12u) << "a reset queues a weapons message";
  online = false;
  window.OutBuffer.clear();
  ship->ResetShip(true, false);
  window.Frame.SendTimer = 100;
  Frame();
  EXPECT_TRUE(window.OutBuffer.empty()) << "offline nothing would ever send the buffer";
}

TEST_F(ShipTest, ALostLifeRespawnsProtectedAndTheLastEndsTheGame) {
  window.Config.Trucos.NumVidas = 1;
  ship->ResetShip(true, true);
  window.DXSpriteEngine.WorldX = -1000;   // scrolled 1000 px
  ship->LifeTimer = 1;
  Frame();
  EXPECT_FALSE(ship->Visible);
  int waited = 15;
  for (; ship->Lives == 1 && waited < 5000; waited += 15) Frame();
  EXPECT_GT(waited, 2000);
  EXPECT_LE(waited, 2015);
  EXPECT_EQ(ship->Lives, 0);
  EXPECT_EQ(ship->LifeTimer, -4000);
  EXPECT_TRUE(ship->Visible);
  EXPECT_EQ(ship->X, 1000 - 40) << "just left of the screen";
  Frame();
  EXPECT_DOUBLE_EQ(ship->X, 1000 - 40 + 15 * 1.5 * 0.1) << "flown in";
  Run(3900 - 30);
  // Protected for 4 s.
  EXPECT_LT(ship->LifeTimer, 0);
  Run(200);
  EXPECT_EQ(ship->LifeTimer, 0);
  EXPECT_EQ(ship->Alpha, 255);

  ship->LifeTimer = 1;
  Run(2100);
  EXPECT_EQ(ship->Lives, -1) << "game over";
  EXPECT_EQ(window.Frame.GameState, 6);
  Run(9000);
  EXPECT_EQ(window.Frame.GameState, 3);
  EXPECT_TRUE(ship->GameOverDone);
  EXPECT_EQ(ship->ResultCode, game::kResultGameOver);
  EXPECT_EQ(ship->Lives, 1) << "reset for a new game";
}

// The game-over screen is left early by the fire button only when it is pressed anew after the
// screen has shown for 1.5 s: fire held through the loss, or pressed at once, leaves it up.
TEST_F(ShipTest, TheGameOverScreenIsLeftByAFreshFirePressOnlyAfterItHasShown) {
  constexpr int kFire = 32;
  window.Config.Trucos.NumVidas = 0;
  window.Frame.GameState = 6;
  ship->ResetShip(true, true);
  ship->LifeTimer = 1;
  ship->FireTimer = 500;   // not firing when it was lost
  Key(kFire, true);        // held through the loss
  Run(2100);
  ASSERT_EQ(ship->Lives, -1) << "game over";
  Key(kFire, false);
  Frame();
  Key(kFire, true);        // pressed at once
  Run(600);
  EXPECT_EQ(window.Frame.GameState, 6) << "still on the game-over screen";
  Key(kFire, false);
  Run(900);
  EXPECT_EQ(window.Frame.GameState, 6);
  Key(kFire, true);        // 1.5 s after the game over showed
  Frame();
  EXPECT_EQ(window.Frame.GameState, 3);
  EXPECT_TRUE(ship->GameOverDone);
}

TEST_F(ShipTest, InvulnerableShipIsNeverDestroyed) {
  window.Config.Trucos.Invulnerable = true;
  ship->LifeTimer = 1;
  Frame();
  EXPECT_EQ(ship->LifeTimer, 0);
  EXPECT_EQ(ship->Lives, 3);
}

TEST_F(ShipTest, TheHullHitsSolidTerrainPixelsOnlyDuringPlay) {
  ship->LifeTimer = 0;
  ship->X = 100;
  ship->Y = 100;
  platform::ImageSprite* wall = window.DXSpriteEngine.Make<platform::ImageSprite>(
      window.DXImageList.Add(MakePicture("Wall", 64, 64, 1, true)));
  struct Case { double wallX; int state; bool hit; } cases[] = {
      {90, 6, true},     // solid right half under the hull points
      {90, 4, false},    // not playing
      {200, 6, false},   // beyond the ship
      {115, 6, false},   // only the transparent left half under the hull
  };
  for (const Case& c : cases) {
    wall->X = c.wallX;
    wall->Y = 90;
    window.Frame.GameState = c.state;
    EXPECT_EQ(game::CollidesWith(*ship, *wall, 0, 0, 0, 0), c.hit) << c.wallX << " " << c.state;
  }
  // The stage's scan reports the wall: the ship is destroyed.
  window.Frame.GameState = 6;
  wall->X = 90;
  window.Ships().scanMapObjects = [&](double, const std::function<bool(platform::Sprite&)>& hit) { return hit(*wall); };
  Frame();
  EXPECT_GE(ship->LifeTimer, 1);
}

// Solid blocks of 64 x 64 that the stage's scan reports to the ship.
class TerrainTest : public ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    block = window.DXImageList.Add(MakePicture("Rock", 64, 64, 1));
    window.Ships().scanMapObjects = [this](double, const std::function<bool(platform::Sprite&)>& hit) {
      for (platform::ImageSprite* rock : rocks)
        if (hit(*rock)) return true;
      return false;
    };
  }
  void Rock(double x, double y) {
    platform::ImageSprite* rock = window.DXSpriteEngine.Make<platform::ImageSprite>(block);
    rock->X = x;
    rock->Y = y;
    rocks.push_back(rock);
  }
  platform::Picture* block = nullptr;
  std::vector<platform::ImageSprite*> rocks;
};

// While protected the ship cannot fly into the terrain (the ceiling here). Its protection ends
// on time even when terrain holds it: a ship left inside then meets the terrain and is lost.
TEST_F(TerrainTest, AProtectedShipIsKeptOutOfTheTerrain) {
  ship->ResetShip(true, true);
  ship->X = 200;
  ship->Y = 150;
  for (int x = 0; x < 640; x += 64) Rock(x, 40);   // a ceiling down to y 104
  Key(kUp, true);
  Run(3900);
  EXPECT_LT(ship->LifeTimer, 0);
  EXPECT_GE(ship->Y + 11, 104) << "held under the ceiling (its hull starts 11 px down)";
  Key(kUp, false);
  Run(300);
  EXPECT_EQ(ship->LifeTimer, 0) << "the protection ended and the ship lives";

  // Put inside the terrain while protected: the protection ends at its time all the same, and the
  // terrain destroys the ship there.
  ship->ResetShip(true, true);
  ship->X = 200;
  ship->Y = 60;
  Run(3900);
  EXPECT_LT(ship->LifeTimer, 0) << "protected for its 4 s";
  Run(200);
  EXPECT_GT(ship->LifeTimer, 0) << "not protected beyond them: the buried ship is destroyed";
}

// A ship coming back starts at the height nearest its usual one whose lane ahead is free: twice
// in a row in front of a column, it never starts in line with it.
TEST_F(TerrainTest, ARespawnStartsAtAFreeHeight) {
  window.DXSpriteEngine.WorldX = -1000;
  const double usualY = ship->PlayerIndex * 40 + 80;
  Rock(1200, usualY - 20);   // a column across the usual height, 200 px into the screen
  Rock(1200, usualY + 44);
  for (int life = 0; life < 2; ++life) {
    SCOPED_TRACE(life);
    ship->ResetShip(true, false);
    // The hull (rows 11 ... 17 of the ship) passes above or below the column.
    EXPECT_TRUE(ship->Y + 17 < usualY - 20 || ship->Y + 11 > usualY + 108) << ship->Y;
    EXPECT_LT(std::fabs(ship->Y - usualY), 120) << "near its usual height";
  }
  rocks.clear();
  ship->ResetShip(true, false);
  EXPECT_DOUBLE_EQ(ship->Y, usualY) << "a free lane keeps the usual height";
}

TEST(PointHits, RectangleMarginsAndTransparentPixels) {
  auto picture = MakePicture("P", 10, 10, 2, true);
  platform::ImageSprite sprite(picture.get());
  sprite.X = 100;
  sprite.Y = 50;
  struct Case { double x, y; int left, bottom, right, top; int frame; bool hit; } cases[] = {
      {107, 55, 0, 0, 0, 0, 0, true},  {102, 55, 0, 0, 0, 0, 0, false},  // transparent half
      {110, 55, 0, 0, 0, 0, 0, false}, {99, 55, 0, 0, 0, 0, 0, false},   // outside
      {107, 55, 0, 0, 4, 0, 0, false}, {107, 51, 0, 0, 0, 2, 0, false},  // margins
      {107, 55, 0, 0, 0, 0, 1, true},  {100, 59, 0, 0, 0, 0, 1, false},  // frame 1 and its key pixel
  };
  for (const Case& c : cases) {
    sprite.AnimPos = c.frame;
    EXPECT_EQ(game::PointHits(sprite, c.x, c.y, c.left, c.bottom, c.right, c.top), c.hit) << c.x << "," << c.y;
  }
}

// What a stage start leaves of a ship: its own options carried out of a flight, or options made
// afresh as a replay's fresh process makes them (from a fire point trail of its own), give the
// same start: clocks, tilt, the fire point's laser and trail, and each option's trail and place.
TEST_F(ShipTest, AStageStartStartsCarriedAndFreshOptionsAlike) {
  struct Start {
    int optionTimer, speedKeyTimer, weaponsTimer, tiltFrame, flameDelta;
    std::vector<std::deque<std::string>> trails;
    std::vector<std::pair<double, double>> places;
    int laserLength;
    bool operator==(const Start&) const = default;
  };
  const auto stageStart = [&] {
    ship->ResetShip(false, false);
    ship->StartStage();
    Start s{ship->OptionTimer, ship->SpeedKeyTimer, ship->WeaponsTimer, ship->TiltFrame, ship->FlameDelta, {}, {},
            ship->Options.front()->LaserLength};
    for (const game::TOption* o : ship->Options) {
      s.trails.push_back(o->Trail);
      s.places.emplace_back(o->X, o->Y);
    }
    return s;
  };
  ship->LifeTimer = 0;
  ship->AddOption();
  ship->AddOption();
  // A flight: up and right with the speed key, so every clock, the tilt and the trails move on.
  Key(kUp, true);
  Key(kRight, true);
  Key(kSpeedKey, true);
  Run(700);
  Key(kSpeedKey, false);
  Run(400);
  ship->Options.front()->LaserLength = 7;
  ASSERT_NE(ship->TiltFrame, 4);
  ASSERT_NE(ship->Options[1]->Trail.front(), ship->Options[2]->Trail.back());
  Key(kUp, false);
  Key(kRight, false);
  const Start carried = stageStart();
  EXPECT_EQ(carried.optionTimer, 0);
  EXPECT_EQ(carried.speedKeyTimer, 0);
  EXPECT_EQ(carried.tiltFrame, 4);
  EXPECT_EQ(carried.flameDelta, 0);
  EXPECT_EQ(carried.laserLength, 0);
  ASSERT_EQ(carried.trails.size(), 3u) << "the fire point and two options";
  EXPECT_EQ(carried.trails[0].size(), 1u);
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(carried.trails[i], std::deque<std::string>(6, carried.trails[0].front())) << i;
  EXPECT_EQ(ship->OptionCount, 2);

  // The same ship's options made again the way a replay gives a fresh ship its options.
  ship->RemoveOptions(false);
  ship->OptionCount = 0;
  ship->Options.front()->Trail.assign(1, game::PositionText(-100, -100));
  ship->AddOption();
  ship->AddOption();
  ship->OptionTimer = 29;
  EXPECT_EQ(stageStart(), carried);
}

TEST_F(ShipTest, BarTextNamesTheNextStepOfEachSlot) {
  struct Case { int slot; int level; const char* text; } cases[] = {
      {1, 0, "SPEED UP#1"}, {1, 6, ""}, {3, 1, "TAIL BEAM"}, {3, 4, ""}, {7, 2, "SCREW"}, {8, 2, ""}, {9, 1, "FORCE FIELD"}};
  for (const Case& c : cases) {
    ship->SpeedLevel = ship->BeamLevel = ship->LaserLevel = ship->OptionCount = ship->ShieldLevel =
        static_cast<int16_t>(c.level);
    EXPECT_EQ(game::BarTextFor(*ship, c.slot, 2), c.text) << c.slot << " " << c.level;
  }
}

}  // namespace
}  // namespace player_test
