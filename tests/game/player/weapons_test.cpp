// The power-up bar's rules, every shot kind's volley, movement, map tests and end, the option
// trail and the loose options, on a game window without a display.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemies/enemy_shots.h"
#include "game/player/coger.h"
#include "game/player/collision.h"
#include "game/player/pickups.h"
#include "game/player/power_bar.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/enemy_contact.h"
#include "game/player/shots/shot_kinds.h"
#include "game/player/shots/volley.h"
#include "tests/game/player/weapons_fixture.h"

namespace player_test {
namespace {

using namespace game;

TEST(PositionText, SevenCharactersEachTruncatedTowardZero) {
  struct Case { double x, y; const char* text; } cases[] = {
      {0, 0, "00000000000000"},        {-12, 5, "-0000120000005"},   {12.9, -0.5, "00000120000000"},
      {640, 479.99, "00006400000479"}, {-999999, 1234567, "-9999991234567"}};
  for (const Case& c : cases) EXPECT_EQ(PositionText(c.x, c.y), c.text) << c.x << "," << c.y;
  double x = 1, y = 1;
  ParsePositionText("-0000120000005", x, y);
  EXPECT_EQ(x, -12);
  EXPECT_EQ(y, 5);
  ParsePositionText("abc", x, y);
  EXPECT_EQ(x, 0) << "a text that does not read gives 0";
  EXPECT_EQ(y, 0);
}

TEST_F(WeaponsTest, CapsulesWalkTheBarAndWrapAfterNine) {
  for (int n = 1; n <= 9; ++n) {
    TakeCapsule(*ship);
    EXPECT_EQ(ship->BarCursor, n);
  }
  TakeCapsule(*ship);
  EXPECT_EQ(ship->BarCursor, 1) << "the tenth capsule moves on past the wrap";
  EXPECT_EQ(ship->BarText, "SPEED UP#1");
  EXPECT_EQ(ship->Score, 2000);
  EXPECT_EQ(ship->TotalScore, 500);
  // Nine more bring the cursor back to where it was.
  for (int n = 0; n < 9; ++n) TakeCapsule(*ship);
  EXPECT_EQ(ship->BarCursor, 1);
}

TEST_F(WeaponsTest, SelectionRulesLimitsAndGroups) {
  struct Step { int slot; bool taken; const char* textAfter; };
  auto take = [&](int slot) {
    ship->BarCursor = static_cast<int16_t>(slot);
    ship->BarText = BarTextFor(*ship, slot, window.Config.Trucos.MaxOptions);
    return TakeBarSlot(*ship);
  };
  // The beam to 8-way, then ripple replaces it, then the beam slot offers NORMAL again.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(take(3));
  EXPECT_EQ(ship->BeamLevel, 4);
  EXPECT_EQ(ship->MaxShots, 8);
  EXPECT_FALSE(take(3)) << "8-way is the last beam step";
  EXPECT_EQ(ship->BarCursor, 3) << "an exhausted slot keeps the cursor";
  ASSERT_TRUE(take(6));
  EXPECT_EQ(ship->BeamLevel, 0);
  EXPECT_EQ(ship->MainWeapon, 1);
  EXPECT_EQ(ship->MaxShots, 2);
  EXPECT_EQ(BarTextFor(*ship, 3, 2), "NORMAL");
  ASSERT_TRUE(take(3));
  EXPECT_EQ(ship->BeamLevel, 1);
  EXPECT_EQ(ship->RippleLevel, 0);
  EXPECT_EQ(ship->MaxShots, 4);
  EXPECT_EQ(ship->MainWeapon, 0);
  // Laser steps choose the kind; the beam and ripple levels go.
  for (int kind : {3, 4, 5}) {
    ASSERT_TRUE(take(7));
    EXPECT_EQ(ship->MainWeapon, kind);
    EXPECT_EQ(ship->MaxShots, 1);
    EXPECT_EQ(ship->BeamLevel, 0);
  }
  // Side weapons exclude each other.
  ASSERT_TRUE(take(4));
  ASSERT_TRUE(take(5));
  EXPECT_EQ(ship->UpLaserLevel, 0);
  EXPECT_EQ(ship->DiagonalLevel, 1);
  ASSERT_TRUE(take(4));
  EXPECT_EQ(ship->DiagonalLevel, 0);
  // Shield, then force field; then the slot is exhausted.
  ASSERT_TRUE(take(9));
  EXPECT_EQ(ship->ShieldStrength, 10);
  EXPECT_TRUE(ship->FrontShield->Visible);
  ASSERT_TRUE(take(9));
  EXPECT_EQ(ship->ShieldLevel, 2);
  EXPECT_EQ(ship->ShieldStrength, 5);
  EXPECT_FALSE(ship->FrontShield->Visible);
  EXPECT_TRUE(ship->ForceField->Visible);
  EXPECT_FALSE(take(9));
  // Options up to MaxOptions.
  ASSERT_TRUE(take(8));
  ASSERT_TRUE(take(8));
  EXPECT_FALSE(take(8));
  EXPECT_EQ(ship->OptionCount, 2);
  EXPECT_EQ(ship->Options.size(), 3u);
  // Speed to level 6, then exhausted with an empty text.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(take(1));
  EXPECT_DOUBLE_EQ(ship->MaxSpeed, 4.5);
  EXPECT_FALSE(take(1));
  EXPECT_EQ(ship->BarCursor, 1);
  EXPECT_EQ(ship->BarText, "");
}

TEST_F(WeaponsTest, TakingAPowerUpFlashesAndASpeedStepFlashesTwice) {
  ship->BarCursor = 1;
  ASSERT_TRUE(TakeBarSlot(*ship));
  EXPECT_EQ(ship->BarCursor, 0) << "the flash puts the cursor back";
  ASSERT_EQ(Live<TCogerArma>().size(), 1u);
  ASSERT_EQ(Live<TCogerSpeed>().size(), 1u);
  ship->BarCursor = 2;
  ASSERT_TRUE(TakeBarSlot(*ship));
  EXPECT_EQ(Live<TCogerArma>().size(), 2u);
  EXPECT_EQ(Live<TCogerSpeed>().size(), 1u) << "only speed has the trailing flash";
  Tick();
  const TCogerArma* arma = Live<TCogerArma>()[0];
  const TCogerSpeed* speed = Live<TCogerSpeed>()[0];
  EXPECT_DOUBLE_EQ(arma->X + arma->Width / 2.0, ship->CentreX());
  EXPECT_DOUBLE_EQ(speed->X + speed->Width, ship->X);
  // Each plays its animation once.
  Ticks(1200);
  EXPECT_TRUE(Live<TCogerArma>().empty());
  EXPECT_TRUE(Live<TCogerSpeed>().empty());
}

TEST_F(WeaponsTest, BeamVolleysByLevelAndTheHeldButtonWaitsForEveryShot) {
  struct Case { int level; size_t shots; } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}};
  for (const Case& c : cases) {
    NewShip();
    Place(100, 200);
    ship->BeamLevel = static_cast<int16_t>(c.level);
    ship->MaxShots = static_cast<int16_t>(c.level == 4 ? 8 : 4);
    ASSERT_TRUE(Volley(*ship, false));
    EXPECT_EQ(Live<TDisparoNormal>().size(), c.shots) << c.level;
    EXPECT_EQ(ship->Options[0]->MainShots, static_cast<int>(c.shots));
    EXPECT_TRUE(ship->Fired);
  }
  // 8-way: holding the button fires again only once all eight are gone.
  Key(kFire, true);
  Ticks(300);
  EXPECT_EQ(Live<TDisparoNormal>().size(), 5u) << "the backward three have left; no refire while held";
  Key(kFire, false);
  Ticks(90);
  Key(kFire, true);
  Tick();
  EXPECT_EQ(Live<TDisparoNormal>().size(), 13u) << "a fresh press fires while fewer than 8 are alive";
  EXPECT_EQ(ship->Options[0]->MainShots, 13);
  Ticks(90);
  EXPECT_EQ(Live<TDisparoNormal>().size(), 13u) << "at 13 alive nothing more";
  EXPECT_EQ(ship->Options[0]->MainShots, 13);
}

TEST_F(WeaponsTest, AShotStraightUpLeavesOnlyByTheVerticalBound) {
  auto* shot = window.DXSpriteEngine.Make<TDisparoNormal>(ship, -1, 0, ship->Options[0]);
  shot->X = 900;   // far right of the screen: no horizontal bound applies
  shot->Y = 100;
  EXPECT_EQ(shot->AnimStart, 2 * shot->AnimCount) << "the up group";
  Ticks(390);
  EXPECT_TRUE(Alive(shot));
  Ticks(30);
  EXPECT_TRUE(Live<TDisparoNormal>().empty()) << "at screen Y -100";
  EXPECT_EQ(ship->Options[0]->MainShots, 0);
}

TEST_F(WeaponsTest, LaserChainsLayTheirSegmentsFollowTheSourceAndCountOnce) {
  struct Case { uint8_t kind; size_t segments; const char* origin; } cases[] = {
      {kLaserKind, 8, "DisparoLaserOrigen"}, {kMeteoKind, 13, "DisparoMeteoOrigen"}, {kScrewKind, 18, "DisparoScreewOrigen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ship->MainWeapon = c.kind;
    ship->BeamLevel = 0;
    ship->MaxShots = 1;
    TOption* source = ship->Options[0];
    ASSERT_TRUE(Volley(*ship, false));
    EXPECT_EQ(source->LaserLength, static_cast<int>(c.segments));
    EXPECT_TRUE(source->LaserOrigin->Visible);
    EXPECT_EQ(source->LaserOrigin->GetPicture()->Name(), c.origin);
    size_t most = 0;
    bool tailSeen = false;
    for (int t = 0; t < 900; t += 16) {
      Tick(16);   // a segment's width or more a frame: each segment still waits its turn
      const auto segments = Live<TDisparoLaser>();
      most = std::max(most, segments.size());
      if (segments.size() == c.segments) {
        auto [left, right] = std::minmax_element(segments.begin(), segments.end(),
                                                 [](auto* a, auto* b) { return a->X < b->X; });
        EXPECT_GE((*right)->X - (*left)->X, (c.segments - 1) * (*left)->Width - 1.0) << "the chain is laid out, not heaped";
      }
      EXPECT_LE(source->MainShots, 1) << "a chain counts once";
      // While the glow shows, every segment keeps the source's height.
      if (source->LaserOrigin->Visible)
        for (const TDisparoLaser* s : segments) EXPECT_DOUBLE_EQ(s->CentreY(), source->CentreY());
      for (const TDisparoLaser* s : segments) tailSeen |= s->SegmentNo == static_cast<int>(c.segments);
      // The ship climbs while the chain is laid.
      ship->Y -= 1;
    }
    EXPECT_EQ(most, c.segments);
    EXPECT_TRUE(tailSeen);
    EXPECT_FALSE(source->LaserOrigin->Visible) << "the tail hides the glow";
    EXPECT_TRUE(Live<TDisparoLaser>().empty());
    EXPECT_EQ(source->MainShots, 0);
  }
}

TEST_F(WeaponsTest, DiagonalQuadLaysFourChainsOfFiveThatAgeOut) {
  ship->DiagonalLevel = 3;
  ship->BeamLevel = 0;
  ship->MainWeapon = 0;
  ship->MaxShots = 0;
  Place(100, 260);
  TOption* source = ship->Options[0];
  ASSERT_TRUE(Volley(*ship, false));
  EXPECT_EQ(source->SideShots, 4);
  std::vector<int> fronts;
  for (const TDisparoDiagonal* d : Live<TDisparoDiagonal>()) {
    fronts.push_back(d->Direction);
    EXPECT_EQ(d->Reflect, true) << "a quad reflects on all four";
  }
  EXPECT_EQ(fronts, (std::vector<int>{1, 2, 3, 4}));
  Ticks(300);
  EXPECT_EQ(Live<TDisparoDiagonal>().size(), 20u);
  EXPECT_EQ(source->SideShots, 4) << "each chain counts once";
  EXPECT_FALSE(Volley(*ship, false)) << "the side weapon waits for the whole volley";
  Ticks(2700);
  EXPECT_TRUE(Live<TDisparoDiagonal>().empty());
  EXPECT_EQ(source->SideShots, 0);
}

TEST_F(WeaponsTest, AReflectingChainBouncesOffTheMapAndAPlainOneEnds) {
  for (int level : {2, 1}) {
    SCOPED_TRACE(level);
    NewShip();
    Place(100, 300);
    auto* front = window.DXSpriteEngine.Make<TDisparoDiagonal>(ship, nullptr, true, 1, ship->Options[0]);
    front->X = 100;
    front->Y = 300;
    front->OriginX = 100;
    front->OriginY = 300;
    front->Reflect = level > 1;
    // A ceiling that the rising front meets after about 100 ms.
    for (int x = 0; x < 640; x += 32) Block(x, 226);
    Ticks(300, 10);
    if (level == 1) {
      EXPECT_FALSE(Alive(front)) << "a plain chain's front ends on the ceiling";
      for (const TDisparoDiagonal* d : Live<TDisparoDiagonal>()) EXPECT_NE(d->Direction, 2) << "nothing bounced";
      continue;
    }
    ASSERT_TRUE(Alive(front));
    EXPECT_EQ(front->Direction, 2) << "up-right bounced to down-right";
    EXPECT_GT(front->Y, 250);
    Ticks(200, 10);
    for (const TDisparoDiagonal* d : Live<TDisparoDiagonal>())
      if (d->SegmentNo > 1) EXPECT_EQ(d->Direction, 2) << "the turn runs down the chain";
  }
}

TEST_F(WeaponsTest, MissilesFallCrawlAndClimbByLevel) {
  // A floor at y 300 and a wall from x 300 up to y 204.
  for (int x = 0; x < 700; x += 32) Block(x, 300);
  for (int y = 204; y < 300; y += 32) Block(300, y);
  struct Case { int level; bool ends; int state; } cases[] = {
      {1, true, 0},    // plain: ends on the ground
      {2, true, 1},    // land: crawls to the wall and ends there after 40 ms
      {3, false, 2},   // hawk: climbs the wall
      {4, false, 2},   // homing without a base: a hawk falling from the ship
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ship->MissileLevel = static_cast<int16_t>(c.level);
    auto* missile = window.DXSpriteEngine.Make<TDisparoMissile>(ship, ship->Options[0]);
    missile->X = 200;
    missile->Y = 240;
    EXPECT_EQ(ship->Options[0]->Missiles, 1);
    bool crawled = false;
    double lowest = 0;
    for (int t = 0; t < 1200; t += 10) {
      Tick(10);
      if (!Alive(missile)) break;
      crawled |= missile->MissileState == TDisparoMissile::kCrawling;
      if (missile->MissileState == TDisparoMissile::kCrawling) lowest = std::max(lowest, missile->Y);
      if (missile->MissileState == TDisparoMissile::kClimbing) break;
    }
    if (c.ends) {
      EXPECT_TRUE(Live<TDisparoMissile>().empty());
      EXPECT_EQ(ship->Options[0]->Missiles, 0);
      if (c.level == 2) EXPECT_TRUE(crawled);
    } else {
      ASSERT_TRUE(Alive(missile));
      EXPECT_EQ(missile->MissileState, c.state);
      EXPECT_TRUE(crawled);
      EXPECT_LT(lowest, 300) << "it crawled on the floor, not in it";
      const double y = missile->Y;
      Ticks(100, 10);
      EXPECT_LT(missile->Y, y) << "climbing";
      missile->Dead();
      Tick();
    }
  }
}

// A missile reports to the enemy's Hit the test point that touched it (for a falling missile P1
// is its bottom-right corner, P2 its top-left): reporting P1 whatever touched put the point outside
// a ground base's core box, so homing missiles did a base no damage.
TEST_F(WeaponsTest, AMissileReportsThePointThatTouchedTheEnemyItHits) {
  struct Recorder : TEnemigo {
    using TEnemigo::TEnemigo;
    double hitX = -1, hitY = -1;
    int Hit(game::TJugador*, double x, int damage, double y) override {
      hitX = x;
      hitY = y;
      return damage;
    }
  };
  struct Case { double x, y; bool p1; const char* touching; } cases[] = {
      {320, 210, false, "P2, the top-left corner"},    // the enemy (300...332 x 200...224) lies under the
      {290, 190, true, "P1, the bottom-right corner"},  // missile's (16 x 16) top-left only, or bottom-right only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.touching);
    auto* enemy = window.DXSpriteEngine.Make<Recorder>(window.Enemigos(), 9, "A", 4, 'N');
    enemy->SetPicture(window.DXImageListEnemigos.Find("Enemy04A"));
    enemy->X = 300;
    enemy->Y = 200;
    ship->MissileLevel = 1;
    auto* missile = window.DXSpriteEngine.Make<TDisparoMissile>(ship, ship->Options[0]);
    missile->X = c.x;
    missile->Y = c.y;
    ASSERT_EQ(missile->MissileState, TDisparoMissile::kFalling);
    const double width = missile->Width, height = missile->Height;   // the missile is freed as it hits
    Tick(1);
    EXPECT_FALSE(Alive(missile));
    EXPECT_NEAR(enemy->hitX, c.x + (c.p1 ? width : 0), 0.5);
    EXPECT_NEAR(enemy->hitY, c.y + (c.p1 ? height : 0), 0.5);
    enemy->Dead();
    Tick();
  }
}

TEST_F(WeaponsTest, UpLaserExpandWidensEvenlyAndLeavesAboveTheScreen) {
  auto* laser = window.DXSpriteEngine.Make<TDisparoUpLaser>(ship, 2, ship->Options[0]);
  laser->X = 200;
  laser->Y = 200;
  const double centre = laser->X + laser->Width / 2.0;
  Ticks(160, 16);
  EXPECT_EQ(laser->Width, 32 + 10 * 4);
  EXPECT_NEAR(laser->X + laser->Width / 2.0, centre, 0.5);
  EXPECT_EQ(ship->Options[0]->SideShots, 1);
  Ticks(900, 16);
  EXPECT_TRUE(Live<TDisparoUpLaser>().empty());
  EXPECT_EQ(ship->Options[0]->SideShots, 0);
}

TEST_F(WeaponsTest, ARippleSpendsPowerOnDestructiblesAndEndsOnSolidScenery) {
  TDisparoRipple* ripple = window.DXSpriteEngine.Make<TDisparoRipple>(ship, false, ship->Options[0]);
  ripple->X = 100;
  ripple->Y = 200;
  Block(200, 208, true);
  Block(240, 208, true);
  Ticks(200);
  EXPECT_EQ(map.hits, 2);
  EXPECT_EQ(ripple->Power, 2);
  Block(400, 208);
  Ticks(300);
  EXPECT_FALSE(Alive(ripple));
}

TEST_F(WeaponsTest, OptionsKeepTheirScreenPlaceWhileStillAndFollow180msBehindWhenMoving) {
  ship->AddOption();
  TOption* option = ship->Options[1];
  platform::SpriteEngine& engine = window.DXSpriteEngine;
  Ticks(300, 30);
  // Standing still while the stage scrolls: the option stays where it is on the screen.
  const double screenX = option->X + engine.WorldX, screenY = option->Y + engine.WorldY;
  for (int i = 0; i < 20; ++i) {
    engine.WorldX -= 2;
    window.Frame.ScrollDX = 2;
    Tick(30);
  }
  window.Frame.ScrollDX = 0;
  EXPECT_DOUBLE_EQ(option->X + engine.WorldX, screenX);
  EXPECT_DOUBLE_EQ(option->Y + engine.WorldY, screenY);
  // Moving: the option takes the fire point's place of six samples (180 ms) before.
  Key(kDown, true);
  std::vector<std::string> samples;
  for (int n = 0; n < 14; ++n) {
    Tick(30);
    samples.push_back(ship->Options[0]->Trail.back());
    if (n >= 6) EXPECT_EQ(PositionText(option->X + engine.WorldX, option->Y + engine.WorldY), samples[n - 6]) << n;
  }
  EXPECT_EQ(option->Trail.size(), static_cast<size_t>(TOption::kTrailLength));
}

TEST_F(WeaponsTest, LooseOptionsGoToTheFirstLivingShipThatTouchesThem) {
  struct Case { int lifeTimer; int owned; bool removed; bool gained; } cases[] = {
      {0, 0, true, true},
      {-1000, 0, true, true},    // protected ships collect too
      {0, 4, true, false},       // at MaxOptionsTotal: removed without a gain
      {5, 0, false, false},      // a destroyed ship does not
  };
  for (const Case& c : cases) {
    NewShip();
    Place(100, 200);
    for (int i = 0; i < c.owned; ++i) ship->AddOption();
    ship->LifeTimer = c.lifeTimer;
    TOptionSuelto* loose = TOptionSuelto::Leave(window.Ships(), 125, 208);
    ASSERT_NE(loose, nullptr);
    Tick();
    EXPECT_EQ(!Alive(loose), c.removed) << c.lifeTimer << " " << c.owned;
    EXPECT_EQ(ship->OptionCount, c.owned + (c.gained ? 1 : 0)) << c.lifeTimer << " " << c.owned;
  }
  window.Frame.GameState = 4;
  EXPECT_EQ(TOptionSuelto::Leave(window.Ships(), 0, 0), nullptr) << "only while a stage is played";
}

TEST_F(WeaponsTest, ADestroyedShipLeavesItsOptionsLoose) {
  ship->AddOption();
  ship->AddOption();
  for (size_t i = 1; i < ship->Options.size(); ++i) ship->Options[i]->X = 100.0 + 30 * i;
  ship->LifeTimer = 1;
  Tick();
  EXPECT_EQ(ship->Options.size(), 1u);
  EXPECT_EQ(Live<TOptionSuelto>().size(), 2u);
}

TEST_F(WeaponsTest, PickUpsSinkIntoThePlayingBandAndLeaveOffTheLeft) {
  TOptionSuelto* loose = TOptionSuelto::Leave(window.Ships(), 400, 0);
  Tick(100);
  EXPECT_DOUBLE_EQ(loose->Y, 10);
  loose->Y = 440;
  Tick(100);
  EXPECT_DOUBLE_EQ(loose->Y, 430);
  window.DXSpriteEngine.WorldX = -441;   // its screen X is -41, more than two widths off
  Tick();
  EXPECT_TRUE(Live<TOptionSuelto>().empty());
}

TEST_F(WeaponsTest, ShotsSpendTheirDamageOnTheEnemiesTheyHit) {
  // A beam ends on the first enemy it touches, whatever the hit did.
  struct Case { char clase; int hitPoints; bool intangible; int coreLeft; int damage; bool beamEnds; } cases[] = {
      {'N', 3, false, 0, 1, true},     // an air enemy takes 1
      {'N', 3, true, 0, 0, false},     // an intangible one is passed through
      {'N', -1, false, 0, 0, true},    // an indestructible one spends the shot for nothing
      {'B', 3, false, 20, 0, true},    // a base hit beside its core box: a miss
      {'B', 3, false, 0, 1, true},     // ... and in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.clase) + std::to_string(c.hitPoints) + (c.intangible ? " intangible" : ""));
    TEnemigo* enemy = Enemy(c.clase, c.hitPoints, 300, 200);
    enemy->Intangible = c.intangible;
    enemy->CoreLeft = c.coreLeft;
    auto* beam = window.DXSpriteEngine.Make<TDisparoNormal>(ship, 0, 1, ship->Options[0]);
    beam->X = 270;
    beam->Y = 208;
    Ticks(60);
    EXPECT_EQ(enemy->Damage, c.damage);
    EXPECT_EQ(Alive(beam), !c.beamEnds);
    if (Alive(beam)) beam->Dead();
    if (Alive(enemy)) enemy->Dead();
    window.Bases.clear();
    Tick();
  }
}

// The enemies gathered near a box answer every point as the game's whole list does: overlapping
// enemies in the list's order, an intangible and a dead one passed, points outside the box.
TEST_F(WeaponsTest, TheEnemiesGatheredNearAShotFindWhatTheWholeListFinds) {
  TEnemigo* under = Enemy('N', 5, 300, 200);
  Enemy('N', 5, 290, 196);                       // overlaps it, later in the list
  Enemy('B', 5, 310, 210)->Intangible = true;
  Enemy('N', 5, 330, 190)->Dead();
  Enemy('N', 5, 352, 230);                        // partly outside the box
  Enemy('N', 5, 500, 400);                        // far outside
  EnemyContext& enemies = window.Enemigos();
  EnemiesNear near;
  near.Gather(enemies, 295, 195, 360, 240);
  int found = 0;
  for (double x = 250; x < 420; x += 1.5)
    for (double y = 150; y < 280; y += 1.5) {
      TEnemigo* expected = EnemyUnder(enemies, x, y);
      ASSERT_EQ(near.Under(enemies, x, y), expected) << x << "," << y;
      found += expected ? 1 : 0;
    }
  EXPECT_GT(found, 500);
  EXPECT_EQ(near.Under(enemies, 301, 205), under) << "the first of the list where two overlap";
}

// The tests of a step see the enemies where they are when the shot steps: an enemy moved into a
// beam's way earlier in the same move pass (after another beam has tested near there) is hit in
// that frame, and of two enemies under the same point the first in the game's list is hit.
TEST_F(WeaponsTest, AShotHitsTheFirstEnemyOfTheListWhereItIsWhenTheShotSteps) {
  struct Mover : platform::Sprite {
    TEnemigo* enemy = nullptr;
    void Step(double) override {
      if (enemy) enemy->X = 300, enemy->Y = 200;
      enemy = nullptr;
    }
  };
  TEnemigo* moved = Enemy('N', 5, 600, 60);
  TEnemigo* second = Enemy('N', 5, 300, 196);   // under the beam's point too, later in the list
  auto* before = window.DXSpriteEngine.Make<TDisparoNormal>(ship, 0, 1, nullptr);
  before->X = 250;
  before->Y = 190;
  window.DXSpriteEngine.Make<Mover>()->enemy = moved;
  auto* beam = window.DXSpriteEngine.Make<TDisparoNormal>(ship, 0, 1, nullptr);
  beam->X = 280;
  beam->Y = 208;
  Tick();
  EXPECT_EQ(moved->Damage, 1);
  EXPECT_EQ(second->Damage, 0);
  EXPECT_FALSE(Alive(beam));
}

// A shot tests its way over the frame: its first contact with a target is where a shot moving in
// small steps would first touch, at any frame length, and a core box behind the front of the
// picture is never reached through it (a 50 ms beam jumps 42 px, a 50 ms laser 50 px). A laser
// reports the point a third into its segment, so its core box must reach in front of the picture.
TEST_F(WeaponsTest, AShotFirstTouchesItsTargetWhereSmallStepsWouldAtAnyFrameLength) {
  struct Kind { const char* name; int laser; } kinds[] = {{"beam", 0}, {"laser", kLaserKind}, {"meteo", kMeteoKind}};
  for (const Kind& kind : kinds) {
    for (const int coreLeft : {kind.laser ? -24 : 0, 20}) {
      for (const int ms : {5, 10, 15, 16, 20, 33, 50}) {
        SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(ms) + " ms, core from " + std::to_string(coreLeft));
        TEnemigo* base = Enemy('B', 5, 400, 190);
        base->CoreLeft = coreLeft;
        TDisparo* shot = nullptr;
        double front = 0;   // of the point that leads the shot
        if (kind.laser == 0) {
          shot = window.DXSpriteEngine.Make<TDisparoNormal>(ship, 0, 1, nullptr);
          front = 17;
        } else {
          shot = window.DXSpriteEngine.Make<TDisparoLaser>(ship, false, true, kind.laser, nullptr);
          front = shot->Width - 1;
        }
        shot->X = 203 - front;
        shot->Y = kind.laser == kMeteoKind ? 180 : 200;
        for (int t = 0; t < 1000 && !shot->IsDead(); t += ms) window.DXSpriteEngine.Move(ms);
        ASSERT_TRUE(shot->IsDead());
        EXPECT_GE(shot->X + front, 400);
        EXPECT_LT(shot->X + front, 400 + kSweepPx);
        EXPECT_EQ(base->Damage, coreLeft < 20 ? 1 : 0);
        base->Dead();
        window.Bases.clear();
        window.DXSpriteEngine.Dead();
      }
    }
  }
}

TEST_F(WeaponsTest, ARippleLosesWhatEachEnemyAbsorbsAndFliesOn) {
  TEnemigo* weak = Enemy('N', 1, 200, 190);
  TDisparoRipple* ripple = window.DXSpriteEngine.Make<TDisparoRipple>(ship, true, ship->Options[0]);
  ripple->X = 150;
  ripple->Y = 180;
  Ticks(90);
  EXPECT_FALSE(Alive(weak));
  EXPECT_EQ(ripple->Power, 7) << "a 1-point enemy takes 1 of the super ripple's 8";
  TEnemigo* tough = Enemy('N', 3, ripple->X + 60, 190);
  Ticks(120);
  EXPECT_FALSE(Alive(tough));
  EXPECT_EQ(ripple->Power, 4);
  ASSERT_TRUE(Alive(ripple));
  Enemy('N', 9, ripple->X + 60, 190);
  Ticks(150);
  EXPECT_FALSE(Alive(ripple)) << "spent on the last";
}

TEST_F(WeaponsTest, AHomingMissileSteersIntoTheNearestBaseWithin500Pixels) {
  ship->MissileLevel = 4;
  TEnemigo* far = Enemy('B', 20, 620, 420);    // more than 500 px away
  TEnemigo* near = Enemy('B', 20, 380, 400);
  // The missile reports its upper front corner, up to its own height above the base's top
  // when its lower corner touches: the core box reaches that high.
  near->CoreTop = -16;
  TEnemigo* dying = Enemy('B', 20, 200, 300);
  dying->Dying = true;
  auto* missile = Centred(window.DXSpriteEngine.Make<TDisparoMissile>(ship, ship->Options[0]));
  EXPECT_EQ(missile->MissileState, TDisparoMissile::kHoming);
  EXPECT_EQ(missile->Target, near);
  for (int t = 0; t < 3000 && Alive(missile); t += 15) Tick();
  EXPECT_FALSE(Alive(missile));
  EXPECT_EQ(near->Damage, 4) << "homing missiles do damage 4";
  EXPECT_EQ(far->Damage, 0);
  // Without a base in reach it falls like a hawk missile.
  near->Dead();
  window.Bases = {far};
  Tick();
  auto* lone = Centred(window.DXSpriteEngine.Make<TDisparoMissile>(ship, ship->Options[0]));
  EXPECT_EQ(lone->MissileState, TDisparoMissile::kFalling);
  EXPECT_EQ(lone->Target, nullptr);
}

// A base destroyed after the missile's step is freed at that frame's end; the next step must
// neither read it nor take a new base that was given its memory for it.
TEST_F(WeaponsTest, AHomingMissileWhoseBaseWasFreedFallsAndFollowsNoNewcomer) {
  ship->MissileLevel = 4;
  TEnemigo* base = Enemy('B', 20, 380, 400);
  auto* missile = Centred(window.DXSpriteEngine.Make<TDisparoMissile>(ship, ship->Options[0]));
  ASSERT_EQ(missile->Target, base);
  Tick();
  ASSERT_EQ(missile->MissileState, TDisparoMissile::kHoming);
  base->Dead();
  window.DXSpriteEngine.Dead();
  Enemy('B', 20, 300, 100);   // often placed where the freed base was
  Tick();
  EXPECT_EQ(missile->Target, nullptr);
  EXPECT_EQ(missile->MissileState, TDisparoMissile::kFalling);
}

TEST_F(WeaponsTest, TheFrontShieldAbsorbsShotsUntilItIsGone) {
  ship->SetShield(1);
  Tick();
  const TShield& shield = *ship->FrontShield;
  int strength = 10;
  for (int damage : {3, 3, 3, 3}) {
    auto* shot = window.DXSpriteEngine.Make<TDisparoEnemigoNormal2>(window.Enemigos(), 4, "DisparoEnemigo", 0, 0, -1,
                                                                    shield.Y + 18, shield.X + 3);
    shot->ShotDamage = static_cast<int16_t>(damage);
    EXPECT_FALSE(CollidesWith(*ship, *shot, 0, 0, 0, 0));
    EXPECT_TRUE(shot->IsDead());
    strength -= damage;
    EXPECT_EQ(ship->ShieldStrength, strength);
  }
  EXPECT_EQ(ship->ShieldLevel, 0) << "gone below 1";
  EXPECT_FALSE(ship->FrontShield->Visible);
  Tick();
}

TEST_F(WeaponsTest, TheForceFieldStopsAirEnemiesButNotGroundBases) {
  ship->SetShield(2);
  TEnemigo* air = Enemy('N', 2, ship->X + 10, ship->Y + 5);
  EXPECT_FALSE(CollidesWith(*ship, *air, 0, 0, 0, 0));
  EXPECT_EQ(ship->ShieldStrength, 3) << "the enemy absorbed 2 of the field's 5";
  EXPECT_TRUE(air->Dying);
  TEnemigo* base = Enemy('B', 20, ship->X + 10, ship->Y + 5);
  EXPECT_TRUE(CollidesWith(*ship, *base, 0, 0, 0, 0)) << "a base still destroys the ship";
  EXPECT_EQ(ship->ShieldStrength, 3);
}

}  // namespace
}  // namespace player_test
