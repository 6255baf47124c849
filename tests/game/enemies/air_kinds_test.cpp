// The air kinds 2, 3 and 6 to 30: for each kind the behaviour that tells it apart, and the
// bounds every kind leaves by. Ground bases are plain class-"B" enemies listed in Bases, which
// is all the air kinds look at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/enemies/air/air_enemy.h"
#include "game/enemies/air/walker.h"
#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/player/capsula.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace enemy_test {
namespace {

using game::TAirEnemy;
using game::TEnemigo;

// 6/128 = 0.046875 px per ms: a 16 ms step scrolls 0.75 px, and 120000 ms of play scrolls 5625 px.
constexpr double kScroll = 6.0 / 128;   // px per ms, the stage's usual scroll

class AirKindTest : public EnemyTest {
protected:
  // An unchecked static_cast, fit only for events whose kind spawns a TAirEnemy.
  TAirEnemy* Air(const stage::TEvento& e) { return static_cast<TAirEnemy*>(Spawn(e)); }
  // `ms` of play in steps of `a` with the stage scrolling at `scroll` px per ms: every sprite
  // moves (the enemy, what it fires and releases); dead sprites are not freed, so pointers stay
  // valid. Stops early when `until` holds.
  void Play(int ms, double scroll = 0, int a = 16, const std::function<bool()>& until = nullptr) {
    for (int t = 0; t < ms; t += a) {
      // ScrollDX holds this step's distance, not a rate: with kScroll and a = 16 it is 0.75.
      window.Frame.ScrollDX = scroll * a;
      // The world shifts left by the same distance, so whatever is fixed to the stage drifts left
      // on the screen.
      window.DXSpriteEngine.WorldX -= scroll * a;
      // Every sound-throttle clock advances with play time, so throttled sounds can play again
      // later.
      for (int& clock : window.Frame.SoundThrottle) clock += a;
      window.DXSpriteEngine.Move(a);
      // Checked after each step, so play ends on the first step at which `until` holds; `ms` runs
      // in whole steps, e.g. 500 ms at a = 16 is 32 steps, 512 ms.
      if (until && until()) return;
    }
  }
  // A plain ground base of `w` x `h` at world (x, y).
  TEnemigo* Base(double x, double y) {
    TEnemigo* base = Bare('B', 1, 5);
    base->X = x;
    base->Y = y;
    // Listing the base in window.Bases is what lets the air kinds notice it.
    window.Bases.push_back(base);
    return base;
  }
  void PlaceShip(double x, double y) {
    ship->X = x;
    ship->Y = y;
  }
};

// Every kind leaves the play by its own bounds (the ship far away, no target, the stage
// scrolling); the trace tells how.
TEST_F(AirKindTest, EveryKindLeavesByItsBounds) {
  struct Case {
    int kind;
    int x, y, velocidad;
    const char* why;   // empty: any (kind 12 flies off at random, maybe far to the right)
  } cases[] = {
      {1, 300, 200, 64, "bounds"},  {2, 500, 200, 64, "bounds"},  {3, 600, 100, 64, "bounds"},
      {4, 500, 200, 64, "bounds"},  {5, 500, 200, 64, "bounds"},  {7, 500, 200, 64, "bounds"},
      {9, 300, 100, 64, "bounds"},  {10, 500, 200, 64, "bounds"}, {11, 300, 200, 64, "bounds"},
      {12, 300, 200, 64, ""}, {13, 300, 200, 64, "bounds"}, {14, 300, 300, 64, "bounds"},
      {15, 300, 200, 64, "bounds"}, {16, 500, 200, 64, "bounds"}, {17, 300, 200, 64, "bounds"},
      {18, 300, 200, 64, "bounds"}, {19, 500, 200, 64, "bounds"}, {20, 500, 100, 64, "bounds"},
      {21, 300, 200, 64, "bounds"}, {22, 600, 100, 64, "bounds"}, {23, 500, 200, 64, "bounds"},
      {25, 500, 200, 64, "bounds"}, {26, 500, 200, 8, "bounds"},  {27, 300, 500, 64, "bounds"},
      {28, 500, 200, 64, "bounds"}, {29, 300, 200, 64, "bounds"}, {30, 300, 200, 64, "bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each case starts again at world X 0, so its spawn coordinates mean the same place on the
    // screen.
    window.DXSpriteEngine.WorldX = 0;
    stage::TEvento e = Event('N', c.kind, c.x, c.y);
    e.Velocidad = c.velocidad;
    // Valor 100 + kind is the id the trace shows, which is how the second loop finds each enemy.
    e.Valor = 100 + c.kind;
    TEnemigo* enemy = Spawn(e);
    ASSERT_NE(enemy, nullptr);
    // Up to 7500 steps of 16 ms, ending as soon as the enemy is dead.
    Play(120000, kScroll, 16, [&] { return enemy->IsDead(); });
    EXPECT_TRUE(enemy->IsDead());
    // Frees what has died, then kills and frees every sprite left (shots, released enemies), so
    // the next case starts with an empty engine.
    window.DXSpriteEngine.Dead();
    for (const auto& s : window.DXSpriteEngine.Sprites()) s->Dead();
    window.DXSpriteEngine.Dead();
  }
  // The trace gathers lines from all cases, so it is searched once they have all run.
  for (const Case& c : cases) {
    const std::string id = "\"id\":" + std::to_string(100 + c.kind) + ",";
    int found = 0;
    for (const std::string& line : TraceLines("enemy_gone"))
      found += line.find(id) != std::string::npos && line.find(c.why) != std::string::npos ? 1 : 0;
    EXPECT_GE(found, 1) << c.kind;
  }
}

TEST_F(AirKindTest, KindTwoSpeedsUpAndSteersTowardItsTarget) {
  stage::TEvento e = Event('N', 2, 500, 100);
  e.TargetPlayer = 1;
  PlaceShip(100, 300);
  TEnemigo* fly = Spawn(e);
  fly->Step(16);
  // Speed 0.25 px per ms times a factor that grows by 16/2048 per 16 ms step: the first step moves
  // 4 × 1.0078125 = 4.03125 px left.
  EXPECT_NEAR(fly->X, 500 - 16 * 0.25 * (1 + 16.0 / 2048), 1e-9);
  // After 201 steps the factor would be 1 + 3216/2048, about 2.57, without its cap.
  for (int i = 0; i < 200; ++i) fly->Step(16);
  const double x = fly->X;
  fly->Step(16);
  // At the cap of 2, a 16 ms step covers 8 px.
  EXPECT_NEAR(x - fly->X, 16 * 0.25 * 2, 1e-9) << "the factor stops at 2";
  EXPECT_GT(fly->Y, 100) << "it went down toward the ship";
}

// The group bonus: the last living member of a group leaves a capsule whatever its event said.
TEST_F(AirKindTest, TheLastOfAGroupLeavesACapsule) {
  for (int kind : {3, 7, 22}) {
    SCOPED_TRACE(kind);
    std::vector<TEnemigo*> members;
    for (int i = 0; i < 3; ++i) {
      stage::TEvento e = Event('N', kind, 400 + 40 * i, 200);
      // Three members share group 5; the outsider alone makes up group 6.
      e.Grupo = 5;
      members.push_back(Spawn(e));
    }
    stage::TEvento other = Event('N', kind, 300, 300);
    other.Grupo = 6;
    TEnemigo* outsider = Spawn(other);
    const int capsules = Live<game::TCapsula>();
    members[0]->Hit(ship, members[0]->X, 5, members[0]->Y);
    members[1]->Hit(ship, members[1]->X, 5, members[1]->Y);
    // The two dead members are freed before counting, so only live capsules are compared.
    window.DXSpriteEngine.Dead();
    EXPECT_EQ(Live<game::TCapsula>(), capsules);
    // Killing the third empties group 5, and only now does a capsule appear.
    members[2]->Hit(ship, members[2]->X, 5, members[2]->Y);
    EXPECT_EQ(Live<game::TCapsula>(), capsules + 1);
    // Die is enough here: the outsider is the last of its own group.
    outsider->Die();
    EXPECT_EQ(Live<game::TCapsula>(), capsules + 2) << "alone in its group";
    window.DXSpriteEngine.Dead();
  }
}

TEST_F(AirKindTest, KindThreeTurnsAtTheMiddleAndClimbsWhenItCameInLow) {
  auto* scout = static_cast<TAirEnemy*>(Spawn(Event('N', 3, 600, 300)));
  Play(4000, 0, 16, [&] { return scout->State == 1; });
  // The 4.5 px tolerance allows about one 16 ms step at 0.25 px per ms (4 px) past the turning
  // point.
  EXPECT_NEAR(scout->X, 316, 4.5) << "it turns back at screen X 320";
  Play(4000, 0, 16, [&] { return scout->State == 2; });
  EXPECT_LT(scout->Y, 300) << "came in low, goes up";
  // After turning it is either back on the right or near the top edge.
  EXPECT_TRUE(scout->X > 530 || scout->Y < 10);
}

TEST_F(AirKindTest, KindSevenMembersOfARowStartOneAfterAnother) {
  stage::TEvento e = Event('N', 7, 600, 200);
  e.Orden = 3;
  e.Param1 = 32;
  TEnemigo* manta = Spawn(e);
  // A negative Age is the wait before its wave: this third member of the row still has 210 ms to
  // go.
  EXPECT_EQ(manta->Age, -210);
  // After 100 ms it is still 110 ms short of its turn, yet it has already flown 100 × 0.25 = 25 px
  // left.
  manta->Step(100);
  EXPECT_DOUBLE_EQ(manta->Y, 200) << "no wave before its turn";
  EXPECT_DOUBLE_EQ(manta->X, 600 - 25);
  for (int i = 0; i < 10; ++i) manta->Step(16);
  EXPECT_NE(manta->Y, 200);
  // Placed just past the left edge to check the wrap back to the right.
  manta->X = -1;
  manta->Step(16);
  EXPECT_GT(manta->X, -1) << "past the left edge it comes back to the right";
}

TEST_F(AirKindTest, KindSixStopsAimsFiresAndWalksOn) {
  stage::TEvento e = Event('N', 6, 300, 300);
  e.ProbDisparo = 100;   // 1 in 4 per step
  auto* walker = static_cast<game::TWalker*>(Spawn(e));
  PlaceShip(500, 300);
  // Walks with the stage scrolling until it first stops.
  Play(2000, kScroll, 16, [&] { return walker->Stopped; });
  ASSERT_TRUE(walker->Stopped);
  EXPECT_EQ(walker->Facing, 1) << "it faces the ship";
  EXPECT_GE(walker->CurrentFrame(), 4);
  const double x = walker->X;
  // Stopped for 560 ms with no shot yet; the next 100 ms bring it.
  Play(560, kScroll);
  EXPECT_DOUBLE_EQ(walker->X, x) << "stopped, it stays with the stage";
  EXPECT_EQ(Live<game::TDisparoEnemigoNormal1>(), 0);
  Play(100, kScroll);
  EXPECT_EQ(Live<game::TDisparoEnemigoNormal1>(), 1) << "the shot comes on the third tick";
  EXPECT_TRUE(walker->TurningBack);
  // Up to 800 ms for the turn back to finish.
  Play(800, kScroll, 16, [&] { return !walker->TurningBack; });
  EXPECT_FALSE(walker->TurningBack) << "it walks again (and may stop at once)";
  // Ceiling walkers are the "C" and "D" variants.
  for (const char* v : {"A", "B", "C", "D"}) {
    // Each one is spawned near the top, so only the variant decides whether it walks on the
    // ceiling.
    stage::TEvento c = Event('N', 6, 300, 50);
    c.Variante = v;
    EXPECT_EQ(static_cast<game::TWalker*>(Spawn(c))->Ceiling, *v >= 'C') << v;
  }
}

TEST_F(AirKindTest, KindTenFiresItsLaserAfterItsIntervalAndIdlesOffScreen) {
  stage::TEvento e = Event('N', 10, 500, 200);
  e.ProbDisparo = 100;
  e.Param1 = 5;   // 500 ms
  // The laser's picture, 75 × 12 with four frames, is in the enemy image list before the cannon
  // spawns and fires.
  window.DXImageListEnemigos.Add(MakePicture("Laser2", 75, 12, 4));
  TEnemigo* cannon = Spawn(e);
  // Param1 5 gives 500 ms: the interval is Param1 × 100 ms.
  EXPECT_EQ(cannon->ShotInterval, 500);
  EXPECT_EQ(cannon->HitScore, 100);
  EXPECT_EQ(cannon->KillScore, 500);
  // 480 ms is 30 steps, just short of the 500 ms interval.
  Play(480);
  EXPECT_EQ(Live<game::TDisparoEnemigo2>(), 0);
  // Then up to 400 ms more until the first laser appears.
  Play(400, 0, 16, [&] { return Live<game::TDisparoEnemigo2>() > 0; });
  ASSERT_EQ(Live<game::TDisparoEnemigo2>(), 1);
  EXPECT_EQ(Played("Disparo2"), 1);
  EXPECT_EQ(Live<game::TDisparoEnemigoNormal1>(), 0) << "no random aimed shot";
}

TEST_F(AirKindTest, KindTwelveCannotBeHitWhileItEmerges) {
  stage::TEvento e = Event('N', 12, 300, 200);
  e.Param1 = 10;   // 1000 ms
  e.TargetPlayer = 1;
  PlaceShip(100, 200);
  TEnemigo* pod = Spawn(e);
  // Half of its 1000 ms emergence.
  Play(500);
  EXPECT_TRUE(pod->Intangible);
  // A point at its own centre misses while it is intangible.
  EXPECT_FALSE(game::PointHits(*pod, pod->CentreX(), pod->CentreY(), 0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(pod->X, 300) << "motionless";
  EXPECT_EQ(pod->CurrentFrame(), 2) << "half way through its four emerging frames";
  // 1100 ms in all, past the emergence.
  Play(600);
  EXPECT_FALSE(pod->Intangible);
  EXPECT_TRUE(game::PointHits(*pod, pod->CentreX(), pod->CentreY(), 0, 0, 0, 0));
  EXPECT_LT(pod->X, 300) << "then it flies at the ship";
  EXPECT_GE(pod->CurrentFrame(), 4) << "on its second half of frames";
}

// Bombs and darts end on a ground base once armed; kind 21 bounces off its first contact.
TEST_F(AirKindTest, BombsAndDartsBurstOnABase) {
  // For kinds 13 and 15 the base lies below the bomb, and they end by bursting; kind 21 starts
  // below its base and ends by leaving the bounds.
  struct Case {
    int kind;
    int param1;
    bool bounces;
    int baseY, bombY;
  } cases[] = {{13, 0, false, 260, 200}, {15, 0, false, 330, 200}, {21, 0, true, 100, 140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TEnemigo* base = Base(290, c.baseY);
    stage::TEvento e = Event('N', c.kind, 300, c.bombY);
    e.Param1 = c.param1;
    e.Rand1 = 50;          // kind 13: straight up and down
    e.Rand2 = 0;
    e.TargetPlayer = 1;
    PlaceShip(280, 400);   // the dart flies straight down at it
    ship->LifeTimer = 1;   // and does not ram it
    auto* bomb = static_cast<TAirEnemy*>(Spawn(e));
    // Kind 21 gets no sideways speed, so it stays in line with the base.
    if (c.kind == 21) bomb->VX = 0;
    // The count of enemy_gone lines before this bomb; exactly one new line must follow.
    const int sparks = static_cast<int>(TraceLines("enemy_gone").size());
    Play(3000, 0, 16, [&] { return bomb->IsDead(); });
    EXPECT_TRUE(bomb->IsDead());
    const auto gone = TraceLines("enemy_gone");
    ASSERT_EQ(gone.size(), static_cast<size_t>(sparks + 1));
    // The newest line must name the expected end: bounds for the bouncing kind, burst for the
    // others.
    EXPECT_NE(gone.back().find(c.bounces ? "\"why\":\"bounds\"" : "\"why\":\"burst\""), std::string::npos)
        << gone.back();
    base->Dead();
    window.DXSpriteEngine.Dead();
  }
}

TEST_F(AirKindTest, IndestructibleKindsSpendShotsButKillShips) {
  for (int kind : {20, 21}) {
    TEnemigo* e = Spawn(Event('N', kind, 100, 200));
    // Hit returns the whole 7 given, and the enemy takes it without dying.
    EXPECT_EQ(e->Hit(ship, e->X, 7, e->Y), 7) << kind;
    EXPECT_FALSE(e->IsDead());
    PlaceShip(e->X, e->Y);
    ship->LifeTimer = 0;
    // One 1 ms step with the ship on top of it sets the ship's LifeTimer to 1.
    e->Step(1);
    EXPECT_EQ(ship->LifeTimer, 1) << kind;
  }
}

TEST_F(AirKindTest, KindFourteenClimbsToTheShipThenFliesAtItTwiceAsFast) {
  stage::TEvento e = Event('N', 14, 400, 400);
  e.TargetPlayer = 1;
  PlaceShip(100, 200);
  auto* fighter = static_cast<TAirEnemy*>(Spawn(e));
  EXPECT_TRUE(fighter->Flag) << "Param1 0 rises";
  Play(3000, 0, 16, [&] { return fighter->State == 2; });
  ASSERT_EQ(fighter->State, 2);
  // It levels off at or above the ship's centre.
  EXPECT_LE(fighter->CentreY(), ship->CentreY());
  EXPECT_EQ(fighter->Facing, -1);
  const double x = fighter->X;
  fighter->Step(16);
  // Twice the base 0.25 px per ms: 8 px in 16 ms.
  EXPECT_NEAR(x - fighter->X, 2 * 16 * 0.25, 1e-9);
}

// A fighter keeps the side it faced when it appeared: a ship that crosses over while it climbs
// does not turn it when it levels off.
TEST_F(AirKindTest, KindFourteenKeepsItsFacingWhenItLevelsOff) {
  struct Case { double shipAtSpawn, shipLater; int facing; } cases[] = {{100, 600, -1}, {600, 100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shipAtSpawn);
    stage::TEvento e = Event('N', 14, 400, 400);
    e.TargetPlayer = 1;
    PlaceShip(c.shipAtSpawn, 200);
    auto* fighter = static_cast<TAirEnemy*>(Spawn(e));
    // Set at spawn from the ship's side: a ship at X 100 is left of the fighter at 400, so −1.
    EXPECT_EQ(fighter->Facing, c.facing);
    // The ship crosses to the other side before the fighter levels off.
    PlaceShip(c.shipLater, 200);
    Play(3000, 0, 16, [&] { return fighter->State == 2; });
    ASSERT_EQ(fighter->State, 2);
    EXPECT_EQ(fighter->Facing, c.facing);
    const double x = fighter->X;
    fighter->Step(16);
    // The next 16 ms step moves 8 px in the direction of the facing kept from spawn.
    EXPECT_NEAR(fighter->X - x, c.facing * 2 * 16 * 0.25, 1e-9);
    fighter->Dead();
    window.DXSpriteEngine.Dead();
  }
}

// Straight shots start with their top-left corner on the point the kind fires from (they are not
// centred on it): kind 25 from its centre, kind 30 from its centre as it bursts.
TEST_F(AirKindTest, StraightShotsStartWithTheirCornerOnTheFiringPoint) {
  using game::TDisparoEnemigoNormal2;
  // Where a shot started: it has flown VX, VY for ShotAge ms since.
  const auto start = [](const TDisparoEnemigoNormal2& s) {
    // The firing point, traced back along the shot's velocity over its age.
    return std::pair{s.X - s.VX * s.ShotAge, s.Y - s.VY * s.ShotAge};
  };
  stage::TEvento e = Event('N', 25, 300, 300);
  // Param1 1 hides it for 100 ms (500 ms for 5), so it soon pops out and fires.
  e.Param1 = 1;
  auto* gunner = static_cast<TAirEnemy*>(Spawn(e));
  Play(3000, 0, 16, [&] { return Live<TDisparoEnemigoNormal2>() > 0; });
  // All six shots of one burst.
  ASSERT_EQ(Live<TDisparoEnemigoNormal2>(), 6);
  for (const auto& sprite : window.DXSpriteEngine.Sprites())
    if (auto* shot = dynamic_cast<TDisparoEnemigoNormal2*>(sprite.get())) {
      EXPECT_NEAR(start(*shot).first, gunner->CentreX(), 1e-6);
      EXPECT_NEAR(start(*shot).second, gunner->CentreY(), 1e-6);
      // These shots are killed so that the orb's four are counted alone after the free.
      shot->Dead();
    }
  window.DXSpriteEngine.Dead();
  TEnemigo* orb = Spawn(Event('N', 30, 300, 200));
  // Its centre is read before the hit, because the hit destroys it.
  const double cx = orb->CentreX(), cy = orb->CentreY();
  orb->Hit(ship, orb->X, 9, orb->Y);
  ASSERT_EQ(Live<TDisparoEnemigoNormal2>(), 4);
  for (const auto& sprite : window.DXSpriteEngine.Sprites())
    if (auto* shot = dynamic_cast<TDisparoEnemigoNormal2*>(sprite.get()); shot && !shot->IsDead()) {
      // Fired as it bursts, the shots have not moved yet, so their corner is still exactly on the
      // centre.
      EXPECT_DOUBLE_EQ(shot->X, cx);
      EXPECT_DOUBLE_EQ(shot->Y, cy);
    }
}

TEST_F(AirKindTest, KindFifteenSoundsAtMostEvery200Ms) {
  // The shot-sound clock stands at 200 ms, enough for one sound.
  window.Frame.SoundThrottle[game::kShotSoundClock] = 200;
  Spawn(Event('N', 15, 300, 200));
  // A second spawn at the same moment, within 200 ms of the first sound, stays silent.
  Spawn(Event('N', 15, 300, 220));
  EXPECT_EQ(Played("DisparoEnemigo"), 1);
  // Another 200 ms on the clock lets the third spawn sound.
  window.Frame.SoundThrottle[game::kShotSoundClock] += 200;
  Spawn(Event('N', 15, 300, 240));
  EXPECT_EQ(Played("DisparoEnemigo"), 2);
}

TEST_F(AirKindTest, KindSixteenOpensAndLaunchesAFanOfFiveBlades) {
  stage::TEvento e = Event('N', 16, 500, 200);
  e.Capsula = true;
  TEnemigo* carrier = Spawn(e);
  EXPECT_EQ(carrier->KillScore, 500);
  // 1000 + 4 × 200 + 100 = 1900 ms brings it to its open frame.
  Play(1000 + 4 * 200 + 100);
  EXPECT_EQ(carrier->CurrentFrame(), 4) << "open";
  // Open but no blades yet: the carrier is the only air enemy.
  EXPECT_EQ(Live<TAirEnemy>(), 1);
  // Another 200 ms launches the fan.
  Play(200);
  std::vector<double> slopes;
  for (TEnemigo* blade : window.Enemies)
    if (blade->KindNumber == 17) {
      slopes.push_back(static_cast<TAirEnemy*>(blade)->VY);
      EXPECT_DOUBLE_EQ(static_cast<TAirEnemy*>(blade)->VX, -0.125);
      // Blades share the carrier's id and carry its capsule, but score nothing themselves.
      EXPECT_EQ(blade->EnemyId, carrier->EnemyId);
      EXPECT_TRUE(blade->CarriesCapsule);
      EXPECT_EQ(blade->KillScore, 0);
    }
  ASSERT_EQ(slopes.size(), 5u);
  // Neighbouring slopes differ by 0.0625, so the five blades span 0.25 in VY.
  for (size_t i = 1; i < slopes.size(); ++i) EXPECT_NEAR(slopes[i] - slopes[i - 1], 0.5 / 8, 1e-9);
  Play(1000);
  EXPECT_EQ(carrier->CurrentFrame(), 0) << "closed again";
}

// The fan starts centred on the carrier's muzzle offset, which for an air enemy is (0, 0): its
// top-left corner.
TEST_F(AirKindTest, KindSixteenLaunchesItsBladesFromItsMuzzleOffset) {
  auto* carrier = static_cast<TAirEnemy*>(Spawn(Event('N', 16, 500, 200)));
  EXPECT_EQ(carrier->MuzzleX, 0);
  EXPECT_EQ(carrier->MuzzleY, 0);
  // Only the carrier is stepped, for up to 3000 ms, until it reaches state 3.
  for (int t = 0; t < 3000 && carrier->State != 3; t += 16) carrier->Step(16);
  ASSERT_EQ(carrier->State, 3);
  // Still only the carrier steps, so the blades stay where they were launched.
  for (int t = 0; t < 400 && window.Enemies.size() == 1; t += 16) carrier->Step(16);   // the blades stay put
  // The carrier and its five blades.
  ASSERT_EQ(window.Enemies.size(), 6u);
  for (TEnemigo* blade : window.Enemies)
    if (blade != carrier) {
      EXPECT_DOUBLE_EQ(blade->CentreX(), carrier->X + carrier->MuzzleX);
      EXPECT_DOUBLE_EQ(blade->CentreY(), carrier->Y + carrier->MuzzleY);
    }
}

TEST_F(AirKindTest, KindEighteenRunsToTheTopRightCornerFirst) {
  TEnemigo* patroller = Spawn(Event('N', 18, 300, 200));
  Play(4000, 0, 16, [&] { return static_cast<TAirEnemy*>(patroller)->State == 1; });
  EXPECT_NEAR(patroller->Y, 20, 4.5);
  // The right edge at 630, less its width.
  EXPECT_NEAR(patroller->X, 630 - patroller->Width, 4.5);
  Play(4000, 0, 16, [&] { return static_cast<TAirEnemy*>(patroller)->State == 2; });
  EXPECT_NEAR(patroller->X, 5, 4.5) << "then the top-left";
}

TEST_F(AirKindTest, KindNineteenBanksByItsDistanceToTheShip) {
  struct Case {
    double shipY;
    double angle, rate;
  } cases[] = {{210, 0, 0.25}, {270, -15, 0.5}, {400, -30, 1}, {120, 15, 0.5}, {900, 0, 0}};
  // With the jet at Y 200, a ship near its height gives no bank and a quarter rate; farther ones
  // bank 15 or 30 degrees at half or full rate; a ship at 900 neither banks it nor moves it.
  for (const Case& c : cases) {
    stage::TEvento e = Event('N', 19, 500, 200);
    e.TargetPlayer = 1;
    TEnemigo* jet = Spawn(e);
    PlaceShip(100, c.shipY);
    jet->Step(16);
    EXPECT_DOUBLE_EQ(jet->Angle, c.angle) << c.shipY;
    // The vertical move in one step is rate × 16 × 0.25: 2 px at half rate, 4 px at full rate.
    EXPECT_NEAR(std::fabs(jet->Y - 200), c.rate * 16 * 0.25, 1e-9) << c.shipY;
    jet->Dead();
  }
}

TEST_F(AirKindTest, KindTwentyBouncesOffABase) {
  Base(270, 300);
  stage::TEvento e = Event('N', 20, 320, 200);
  auto* bouncer = static_cast<TAirEnemy*>(Spawn(e));
  EXPECT_GT(bouncer->VY, 0) << "it starts downward";
  Play(2000, 0, 16, [&] { return bouncer->VY < 0; });
  EXPECT_LT(bouncer->VY, 0);
  // It turns before its bottom goes 16 px past the top of the base at 300.
  EXPECT_LT(bouncer->Y + bouncer->Height, 300 + 16);
}

TEST_F(AirKindTest, KindTwentyThreeLungesAtItsTarget) {
  stage::TEvento e = Event('N', 23, 500, 200);
  e.TargetPlayer = 1;
  PlaceShip(100, 200);
  TEnemigo* mine = Spawn(e);
  // 3000 ms is enough to lunge at least 20 px toward the ship on its left.
  Play(3000);
  EXPECT_LT(mine->X, 480);
  EXPECT_EQ(mine->KillScore, 200);
  // Without a target it waits.
  e.TargetPlayer = 0;
  TEnemigo* idle = Spawn(e);
  Play(1000);
  EXPECT_DOUBLE_EQ(idle->X, 500);
}

TEST_F(AirKindTest, KindTwentyFiveHidesThenPopsOutAndFiresSixShots) {
  stage::TEvento e = Event('N', 25, 300, 300);
  e.Param1 = 5;   // hides 500 ms
  auto* gunner = static_cast<TAirEnemy*>(Spawn(e));
  // Hidden, it takes the one point given and lives.
  EXPECT_EQ(gunner->Hit(ship, gunner->X, 1, gunner->Y), 1);
  EXPECT_FALSE(gunner->IsDead()) << "hidden, shots are spent on it";
  // 480 ms is still inside its 500 ms hide.
  Play(480);
  EXPECT_DOUBLE_EQ(gunner->Y, 300);
  // Runs until it has risen and fired.
  Play(2000, 0, 16, [&] { return gunner->State >= 4; });
  EXPECT_NEAR(gunner->Y, 250, 4.5) << "50 px up for variant A";
  EXPECT_EQ(Live<game::TDisparoEnemigoNormal2>(), 6);
  EXPECT_TRUE(gunner->Destructible);
  // Up to 5000 ms for it to sink back to state 1.
  Play(5000, 0, 16, [&] { return gunner->State == 1; });
  EXPECT_DOUBLE_EQ(gunner->Y, 300) << "back home, hiding again";
}

// A cell splits not once but whenever, past its first 5000 ms, its draw holds early in a lunge:
// the first cell splits again after its first split.
TEST_F(AirKindTest, KindTwentySixSplitsAgainAndAgain) {
  stage::TEvento e = Event('N', 26, 400, 200);
  e.TargetPlayer = 1;
  PlaceShip(350, 200);
  TEnemigo* cell = Spawn(e);
  ship->PlayState = 0;   // aimed at, never rammed
  Play(5000);
  EXPECT_EQ(window.Enemies.size(), 1u) << "no split in its first 5000 ms";
  // Then up to 60000 ms for the first split.
  Play(60000, 0, 16, [&] { return window.Enemies.size() > 1 || cell->IsDead(); });
  EXPECT_FALSE(cell->IsDead()) << cell->X << "," << cell->Y;
  ASSERT_EQ(window.Enemies.size(), 2u);
  TEnemigo* twin = window.Enemies[1];
  EXPECT_EQ(twin->EnemyId, cell->EnemyId);
  // The twin shares the cell's id and its target.
  EXPECT_EQ(twin->Target, ship);
  // The twin waits out its own first 5000 ms; the first cell may split again at once.
  twin->Dead();
  window.DXSpriteEngine.Dead();
  Play(60000, 0, 16, [&] { return window.Enemies.size() > 1 || cell->IsDead(); });
  EXPECT_FALSE(cell->IsDead());
  EXPECT_EQ(window.Enemies.size(), 2u) << "the first cell split a second time";
}

// Each variant comes in from its own edge (A from below, B from above, C from the right, D from
// the left) and is inside the screen once it reaches state 2.
TEST_F(AirKindTest, KindTwentySevenEntersByItsVariant) {
  struct Case {
    const char* variant;
    int x, y;
    std::function<bool(const TEnemigo&)> in;
  } cases[] = {
      {"A", 300, 500, [](const TEnemigo& w) { return w.CentreY() <= 300; }},
      {"B", 300, -20, [](const TEnemigo& w) { return w.CentreY() >= 180; }},
      {"C", 700, 350, [](const TEnemigo& w) { return w.CentreX() <= 320; }},
      {"D", -20, 350, [](const TEnemigo& w) { return w.CentreX() >= 320; }},
  };
  for (const Case& c : cases) {
    stage::TEvento e = Event('N', 27, c.x, c.y);
    e.Variante = c.variant;
    e.Param1 = 2;
    auto* wasp = static_cast<TAirEnemy*>(Spawn(e));
    Play(8000, 0, 16, [&] { return wasp->State == 2; });
    EXPECT_EQ(wasp->State, 2) << c.variant;
    EXPECT_TRUE(c.in(*wasp)) << c.variant;
    wasp->Dead();
  }
}

// Param1 0 gives no budget and no growth; Param1 5 grows, whether Param2 is 0 or 2.
TEST_F(AirKindTest, KindTwentyEightGrowsOnlyWithABudget) {
  struct Case {
    int param1, param2;
    bool grows;
  } cases[] = {{0, 0, false}, {5, 2, true}, {5, 0, true}};
  for (const Case& c : cases) {
    // Each case starts with no enemies left over.
    for (TEnemigo* e : window.Enemies) e->Dead();
    window.DXSpriteEngine.Dead();
    stage::TEvento e = Event('N', 28, 300, 200);
    e.Param1 = c.param1;
    e.Param2 = c.param2;
    e.Capsula = true;
    TEnemigo* coral = Spawn(e);
    // A coral does not carry the capsule its event asks for.
    EXPECT_FALSE(coral->CarriesCapsule);
    Play(3000);
    EXPECT_EQ(window.Enemies.size() > 1, c.grows) << c.param1;
    if (c.param2 == 2 && window.Enemies.size() > 1) {
      // With Param2 2, the new piece sits half the coral's width to the right, at the same Y.
      EXPECT_DOUBLE_EQ(window.Enemies[1]->X, 300 + coral->Width / 2.0) << "to the right";
      EXPECT_DOUBLE_EQ(window.Enemies[1]->Y, 200);
    }
  }
}

TEST_F(AirKindTest, KindTwentyNineSticksToABaseAndRidesIt) {
  TEnemigo* base = Base(360, 150);
  stage::TEvento e = Event('N', 29, 300, 160);
  auto* barnacle = static_cast<TAirEnemy*>(Spawn(e));
  // 0.25 px per ms to the right and no vertical speed: it meets the base at X 360.
  barnacle->VX = 0.25;   // straight at the base
  barnacle->VY = 0;
  Play(2000, kScroll, 16, [&] { return barnacle->State == 1; });
  ASSERT_EQ(barnacle->State, 1);
  // Its offset from the base at the moment it sticks.
  const double offset = barnacle->Y - base->Y;
  // The base drops 40 px, and the barnacle must keep the same offset.
  base->Y += 40;
  const double x = barnacle->X;
  Play(100, kScroll);
  EXPECT_DOUBLE_EQ(barnacle->Y - base->Y, offset);
  // X holds even though the stage scrolls.
  EXPECT_DOUBLE_EQ(barnacle->X, x) << "stuck, it stays with the stage";
  // The base freed first: the barnacle stays where it is.
  std::erase(window.Bases, base);
  base->Dead();
  window.DXSpriteEngine.Dead();
  Play(100, kScroll);
  EXPECT_FALSE(barnacle->IsDead());
}

// At X 300 it bursts into four shots; at X 760 it is outside its box and fires none.
TEST_F(AirKindTest, KindThirtyBurstsIntoFourShotsWhenDestroyedInsideItsBox) {
  struct Case {
    double x;
    int shots;
  } cases[] = {{300, 4}, {760, 0}};
  for (const Case& c : cases) {
    // Shots are counted against what was alive before the spawn.
    const int before = Live<game::TDisparoEnemigoNormal2>();
    TEnemigo* orb = Spawn(Event('N', 30, static_cast<int>(c.x), 200));
    orb->Hit(ship, orb->X, 9, orb->Y);
    EXPECT_TRUE(orb->IsDead());
    EXPECT_EQ(Live<game::TDisparoEnemigoNormal2>() - before, c.shots) << c.x;
  }
}

// The aimed start of kinds 11, 15, 17 and 30: the larger axis takes the whole speed.
TEST_F(AirKindTest, TheAimedStartPutsTheSpeedOnTheLargerAxis) {
  PlaceShip(100, 100);
  for (int kind : {11, 15, 17, 30}) {
    stage::TEvento e = Event('N', kind, 500, 300);
    e.TargetPlayer = 1;
    auto* flyer = static_cast<TAirEnemy*>(Spawn(e));
    // For example, a ship 400 px left and 200 px above would give VX −0.25 and VY −0.125.
    const double dx = ship->CentreX() - 500, dy = ship->CentreY() - 300;
    EXPECT_DOUBLE_EQ(flyer->VX, -0.25) << kind;
    EXPECT_DOUBLE_EQ(flyer->VY, 0.25 * dy / std::fabs(dx)) << kind;
  }
}

}  // namespace
}  // namespace enemy_test
