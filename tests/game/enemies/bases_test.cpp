// Ground bases: a scenario per kind with the shipped records and pictures, the edge cases of
// their hits, wrapping and releases, the chain step, and a guest following the host's state.
#include <cmath>
#include <functional>

#include "game/enemies/enemy_shots.h"
#include "game/enemies/enemy_wiring.h"
#include "game/enemies/explosion.h"
#include "game/net/enemy_messages.h"
#include "game/net/wire.h"
#include "game/player/jugador.h"
#include "tests/game/enemies/bases_bosses_fixture.h"

namespace enemy_test {
namespace {

using game::TEnemigo;

// Counts the lines that contain `fragment` anywhere, once per line however often it occurs there;
// the scenarios pass JSON pieces such as "\"kind\":14" to count the releases of one kind in the
// trace.
int CountWith(const std::vector<std::string>& lines, const std::string& fragment) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

// One row of the scenario table: the base kind and variant, the event's ProbDisparo, Param1 and
// Param2, how many ms to play, the text shown by SCOPED_TRACE, and the check run on the
// still-living base once play ends.
struct BaseCase {
  int kind;
  const char* variant;
  int prob, param1, param2, ms;
  const char* what;
  std::function<void(BossTest&, TEnemigo&, double startY)> check;
};

TEST_F(BossTest, EveryBaseKindPlaysItsPart) {
  window.Config.Trucos.Invulnerable = true;
  const BaseCase cases[] = {
      {1, "A", 50, 10, 2, 3500, "a hatch opens and releases six hatchlings",
       [](BossTest& t, TEnemigo& b, double) {
         // Six releases of kind 14 in the trace, and the base's kill award is 500.
         EXPECT_EQ(CountWith(t.TraceLines("enemy_release"), "\"kind\":14"), 6);
         EXPECT_EQ(b.KillScore, 500);
       }},
      {2, "A", 50, 0, 0, 600, "a platform sinks and cannot be hurt",
       [](BossTest&, TEnemigo& b, double y0) {
         EXPECT_GT(b.Y, y0 + 100);
         EXPECT_EQ(b.Hit(nullptr, b.CentreX(), 5, b.CentreY()), 5) << "the shot is spent without effect";
         EXPECT_EQ(b.Damage, 0);
       }},
      {4, "A", 100, 0, 0, 6000, "a laser turret opens, releases darts and fires its laser",
       [](BossTest& t, TEnemigo& b, double) {
         EXPECT_GE(CountWith(t.TraceLines("enemy_shot"), "\"type\":\"laser3\""), 1);
         EXPECT_GE(CountWith(t.TraceLines("enemy_release"), "\"kind\":15"), 1);
         EXPECT_EQ(b.Damage, 0);
       }},
      {4, "A", 0, 0, 0, 6000, "a laser turret that never opens fires nothing",
       [](BossTest& t, TEnemigo& b, double) {
         EXPECT_TRUE(t.TraceLines("enemy_shot").empty());
         EXPECT_EQ(b.CurrentFrame(), 0);
         EXPECT_FALSE(b.Destructible);
       }},
      {5, "A", 0, 0, 0, 2000, "a piston raises its spike and waits on the last frame",
       [](BossTest&, TEnemigo& b, double) {
         EXPECT_EQ(b.CurrentFrame(), b.AnimCount - 1);
         EXPECT_FALSE(b.Destructible);
       }},
      {6, "A", 100, 0, 0, 2200, "a skeleton rises to frame 4 with a sound for every frame",
       [](BossTest& t, TEnemigo& b, double) {
         EXPECT_GE(b.CurrentFrame(), 4);
         EXPECT_EQ(t.Played("Esqueleto"), 4);
       }},
      {7, "A", 0, 0, 0, 5600, "a pod waits, moves, opens and fires a ring of eight",
       [](BossTest& t, TEnemigo&, double) {
         EXPECT_EQ(t.Live<game::TDisparoEnemigoNormal2>(), 8);
       }},
      {8, "C", 0, 0, 0, 300, "a brain creature grows two arms of seven parts",
       [](BossTest& t, TEnemigo&, double) { EXPECT_EQ(t.Parts(), 14); }},
      {9, "A", 0, 0, 0, 2000, "a hanging chain reaches toward the ship",
       [](BossTest& t, TEnemigo& b, double) {
         EXPECT_EQ(t.Parts(), 4);
         EXPECT_LT(b.X, 300) << "the body left its anchor for the ship on the left";
       }},
      {10, "A", 0, 0, 0, 1000, "a generator sweeps eight links in front of it",
       [](BossTest& t, TEnemigo& b, double) {
         EXPECT_EQ(t.Parts(), 8);
         const auto* last = t.First<game::TParte>();
         EXPECT_LT(last->X, b.X);
       }},
      {11, "A", 0, 0, 0, 5000, "a gate counts its lamps down to open",
       [](BossTest&, TEnemigo& b, double) { EXPECT_EQ(b.CurrentFrame(), 0); }},
      {12, "A", 0, 0, 0, 100, "a radar gives 1000 points when destroyed",
       [](BossTest& t, TEnemigo& b, double) {
         const int before = t.ship->Score;
         // At most 40 hits of power 1, two pixels inside the core's top-left corner, until the
         // radar dies; the score difference is then the kill award alone.
         for (int i = 0; i < 40 && !b.IsDead(); ++i) b.Hit(t.ship, b.X + b.CoreLeft + 2, 1, b.Y + b.CoreTop + 2);
         EXPECT_EQ(t.ship->Score - before, 1000);
       }},
      {13, "A", 50, 0, 0, 6400, "a mine tower grows and launches four mines",
       [](BossTest& t, TEnemigo& b, double) {
         // Mines leave in launches of four, so the count is a multiple of 4, and the second check
         // makes sure at least one launch happened.
         EXPECT_EQ(CountWith(t.TraceLines("enemy_release"), "\"kind\":23") % 4, 0);
         EXPECT_GE(CountWith(t.TraceLines("enemy_release"), "\"kind\":23"), 4);
         EXPECT_GE(b.CurrentFrame(), 1);
       }},
      {14, "A", 50, 5, 10, 2700, "a hive opens its portal and releases six wasps",
       [](BossTest& t, TEnemigo&, double) {
         EXPECT_EQ(CountWith(t.TraceLines("enemy_release"), "\"kind\":27"), 6);
         EXPECT_EQ(t.Live<game::TPieza>(), 1);
       }},
      {15, "B", 50, 0, 0, 400, "a fortress rises and takes 100 points a hit",
       [](BossTest& t, TEnemigo& b, double y0) {
         EXPECT_LT(b.Y, y0 - 50);
         const int before = t.ship->Score;
         b.Hit(t.ship, b.X + b.CoreLeft + 2, 1, b.Y + b.CoreTop + 2);
         EXPECT_EQ(t.ship->Score - before, 100);
       }},
  };
  // Each case starts from an emptied sprite list, no recorded sounds and a reopened trace, so the
  // counts read by one check come only from its own scenario.
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    game::ClearEnemySprites(ctx());
    window.DXSpriteEngine.Dead();
    sounds.clear();
    automation.GetTrace().Close();
    ASSERT_TRUE(automation.GetTrace().Open(tracePath));
    // Kind 7 is spawned at y 100 and every other kind at (300, 300); the check still receives 300
    // as the start Y, which only kinds 2 and 15 read.
    stage::TEvento e = Event('B', c.kind, 300, c.kind == 7 ? 100 : 300);
    e.Variante = c.variant;
    e.ProbDisparo = c.prob;
    e.Param1 = c.param1;
    e.Param2 = c.param2;
    TEnemigo* base = Spawn(e);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->Clase, "B");
    EXPECT_TRUE(base->Networked);
    // Exactly one entry in window.Bases, since the previous case's sprites were cleared.
    ASSERT_EQ(window.Bases.size(), 1u);
    Play(c.ms);
    // Every check reads the base's state, so each scenario needs it alive when play ends.
    ASSERT_FALSE(base->IsDead());
    c.check(*this, *base, 300);
  }
}

TEST_F(BossTest, TurretsCanOnlyBeHurtWhileOpenAndStayAsWrecks) {
  stage::TEvento e = Event('B', 3, 300, 300);
  e.ProbDisparo = 0;   // never opens
  TEnemigo* turret = Spawn(e);
  Play(300);
  // The aim point is 4 px inside the core's top-left corner, measured from the sprite's position.
  const double x = turret->X + turret->CoreLeft + 4, y = turret->Y + turret->CoreTop + 4;
  // On a closed turret Hit hands back the whole power of 3, and no damage is recorded.
  EXPECT_EQ(turret->Hit(ship, x, 3, y), 3);
  EXPECT_EQ(turret->Damage, 0);
  EXPECT_EQ(Live<game::TExplosion>(), 0) << "no hit explosion on a closed turret";
  // Open it: with ProbDisparo 100 it opens within a few frames.
  turret->ShotChance = 4;
  // One 15 ms frame at a time, at most 100 frames (1.5 s), stopping as soon as frame 1 shows.
  for (int i = 0; i < 100 && turret->CurrentFrame() != 1; ++i) Play(15);
  ASSERT_EQ(turret->CurrentFrame(), 1);
  // At most 20 hits of power 1 until the turret starts dying.
  for (int i = 0; i < 20 && !turret->Dying; ++i) turret->Hit(ship, x, 1, y);
  ASSERT_TRUE(turret->Dying);
  // After 100 ms the turret shows frame 2, stays in window.Bases and is not dead.
  Play(100);
  EXPECT_FALSE(turret->IsDead()) << "a wreck stays";
  EXPECT_EQ(turret->CurrentFrame(), 2);
  EXPECT_TRUE(turret->Intangible) << "a wreck neither collides nor takes hits";
  EXPECT_EQ(window.Bases.size(), 1u);
}

TEST_F(BossTest, PlatformsWrapThroughTheScreen) {
  // Each case starts a platform beyond one edge, moving further out at Velocidad ±64; after 120 ms
  // it must appear past the opposite edge: from y 490 downward it ends above 0, from y -70 upward
  // it ends below 400.
  struct Case { const char* what; double y; double speed; bool below; } cases[] = {
      {"leaving the bottom it comes back above the top", 490, 64, false},
      {"leaving the top it comes back at the bottom", -70, -64, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game::ClearEnemySprites(ctx());
    window.DXSpriteEngine.Dead();
    stage::TEvento e = Event('B', 2, 300, static_cast<int>(c.y));
    e.Velocidad = static_cast<int>(c.speed);
    TEnemigo* platform = Spawn(e);
    Play(120);
    if (c.below) EXPECT_GT(platform->Y, 400);
    else EXPECT_LT(platform->Y, 0);
  }
}

TEST_F(BossTest, AHatchWithoutAShipNearCountsItsReleasesButMakesNone) {
  // With the ship out of reach, the hatch is expected to go through its cycle and close again with
  // nothing in the trace.
  ship->X = 2000;   // more than 600 px away
  stage::TEvento e = Event('B', 1, 300, 300);
  e.Param1 = 1;
  e.Param2 = 1;
  TEnemigo* hatch = Spawn(e);
  Play(2500);
  EXPECT_TRUE(TraceLines("enemy_release").empty());
  EXPECT_EQ(hatch->CurrentFrame(), 0) << "after six releases it closed again";
}

TEST_F(BossTest, CuttingTheJointOfAnArmTakesTheArmOff) {
  // Hosting online, so the removal of the arm is written to window.OutBuffer for the guests.
  online = true;
  window.Hosting = true;
  stage::TEvento e = Event('B', 8, 400, 250);
  e.Variante = "C";
  Spawn(e);
  Play(30);
  ASSERT_EQ(Parts(), 14);
  // The fourth part of arm 1 (created first) is the destructible joint.
  std::vector<game::TParte*> parts;
  for (const auto& s : window.DXSpriteEngine.Sprites())
    if (auto* p = dynamic_cast<game::TParte*>(s.get())) parts.push_back(p);
  game::TParte* joint = parts[3];
  ASSERT_TRUE(joint->Destructible);
  // Clearing the buffer first means the bytes searched below can only come from this removal.
  window.OutBuffer.clear();
  for (int i = 0; i < 100 && !joint->IsDead(); ++i) joint->Hit(ship, joint->CentreX(), 1, joint->CentreY());
  Play(30);
  // Cutting the joint removes all seven parts of arm 1, leaving only arm 2.
  EXPECT_EQ(Parts(), 7);
  // The expected bytes are the encoded 249 followed by the encoded 0; 249 is also the syncA value
  // that tells a guest that arm 1 is gone.
  const std::string tail = std::string(1, static_cast<char>(game::net::EncodeByte(249))) + static_cast<char>(game::net::EncodeByte(0));
  EXPECT_NE(window.OutBuffer.find(tail), std::string::npos) << "the guests learn of the removal";
}

TEST_F(BossTest, ChainStepsFollowTheirGoalAndStayLinked) {
  // The predecessor q sits at (100, 100) and both parts are 16 px square; p starts on q in the
  // first case (distance 0), and 300 px or about 361 px away in the others.
  struct Case { const char* what; double px, py, v, s, gx, gy; } cases[] = {
      {"moves along the larger axis toward the goal", 100, 100, 0.1, 0.1, 300, 100},
      {"a far part is pulled back to its predecessor", 400, 100, 0.1, 0.1, 400, 100},
      {"at speed 0 the pull places it at the largest distance", 400, 300, 0, 0, 400, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Sprite q, p;
    q.X = q.Y = 100;
    q.Width = q.Height = p.Width = p.Height = 16;
    p.X = c.px;
    p.Y = c.py;
    const double before = game::SpriteDistance(p, q);
    game::ChainStep(p, q, c.gx, c.gy, c.v, c.s, 15);
    // After one 15 ms step p is never more than 16 px, the parts' height, from q.
    EXPECT_LE(game::SpriteDistance(p, q), 16.0 + 1e-9) << "never further than its height";
    // Only a part that starts within reach (the first case) is checked for moving toward the goal
    // on its right; the far parts are checked only for the pull.
    if (before <= 16) EXPECT_GT(p.X, c.px);
  }
}

// A skeleton destroyed by a shot runs Die once: one death explosion, then it sinks.
TEST_F(BossTest, ASkeletonDiesWithOneExplosion) {
  TEnemigo* skeleton = SpawnKind('B', 6, 300, 300);
  skeleton->ShotChance = 1;   // the turret opens at once when risen
  // One 15 ms frame at a time, for up to 4 s, until the risen skeleton becomes destructible.
  for (int t = 0; t < 4000 && !skeleton->Destructible; t += 15) Play(15);
  ASSERT_TRUE(skeleton->Destructible);
  // Counts live explosions of the skeleton's DeathExplosion kind; each match adds 1 through the
  // bool.
  const auto deathBlasts = [&] {
    int n = 0;
    for (const auto& s : window.DXSpriteEngine.Sprites())
      if (auto* x = dynamic_cast<game::TExplosion*>(s.get()); x && !x->IsDead()) n += x->Kind == skeleton->DeathExplosion;
    return n;
  };
  const double cx = skeleton->X + (skeleton->CoreLeft + skeleton->CoreRight) / 2.0;
  const double cy = skeleton->Y + (skeleton->CoreTop + skeleton->CoreBottom) / 2.0;
  // A single hit at the centre of the core box, with power equal to HitPoints.
  skeleton->Hit(ship, cx, skeleton->HitPoints, cy);
  ASSERT_TRUE(skeleton->Dying);
  // Three frames later, exactly one death explosion and one enemy_die line.
  Play(45);
  EXPECT_EQ(deathBlasts(), 1);
  EXPECT_EQ(TraceLines("enemy_die").size(), 1u);
}

// A hive animates itself on every machine, unlike the kinds whose frame the host sends.
TEST_F(BossTest, AHiveAnimatesOnAGuest) {
  online = true;
  window.Hosting = false;
  struct Case { int kind; bool animates; } cases[] = {{14, true}, {12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TEnemigo* base = SpawnKind('B', c.kind, 300, 300);
    // Kind 14 must loop its animation at a positive speed on a guest, and kind 12 must not.
    EXPECT_EQ(base->AnimLooped && base->AnimSpeed > 0, c.animates);
  }
}

TEST_F(BossTest, AGuestShowsTheHostsFrameAndState) {
  online = true;
  window.Hosting = false;
  TEnemigo* turret = SpawnKind('B', 3, 300, 300);
  game::net::EnemyState state;
  state.x = 310;
  state.y = 300;
  state.frame = 1;
  state.damage = 4;
  // The host's state sets the position, frame 1 and damage 4; one frame later the turret shows
  // frame 1 and becomes destructible.
  game::ApplyEnemyState(*turret, state, true, 1, 60);
  Play(15);
  EXPECT_EQ(turret->CurrentFrame(), 1);
  EXPECT_TRUE(turret->Destructible) << "open on the host, open here";
  EXPECT_EQ(turret->Damage, 4);
  state.damage = 2;
  // A smaller reported damage (2 after 4) leaves the damage at 4.
  game::ApplyEnemyState(*turret, state, true, 1, 60);
  EXPECT_EQ(turret->Damage, 4) << "the larger damage stays";

  TEnemigo* creature = SpawnKind('B', 8, 400, 250, "C");
  Play(15);
  ASSERT_EQ(Parts(), 14);
  // The state is reset so that the turret's frame and damage do not reach the creature.
  state = {};
  state.x = static_cast<int>(creature->X);
  state.y = static_cast<int>(creature->Y);
  state.syncA = 249;   // arm 1 gone
  game::ApplyEnemyState(*creature, state, true, 1, 60);
  // Two frames later the seven parts of arm 1 are gone, as they are on the host when the joint is
  // cut.
  Play(30);
  EXPECT_EQ(Parts(), 7);

  TEnemigo* platform = SpawnKind('B', 2, 300, 100);
  state = {};
  state.x = 300;
  state.y = 40;
  state.syncA = 1;   // above the screen: Y arrives as its size
  game::ApplyEnemyState(*platform, state, true, 1, 60);
  // With syncA 1, a reported y of 40 puts the platform at Y -40.
  EXPECT_DOUBLE_EQ(platform->Y, -40);
}

}  // namespace
}  // namespace enemy_test
