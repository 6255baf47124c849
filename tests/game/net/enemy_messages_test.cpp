// Enemy messages between copies: states applied on the host and on guests, the description a
// guest asks for, and the class-specific values handed to the kinds (bases and bosses override
// ApplySync; a made-up kind stands in for them here).
#include <gtest/gtest.h>

#include "game/net/enemy_messages.h"
#include "game/net/messages.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace {

using namespace game::net;

// A TEnemigo whose ApplySync override only records its two arguments, so a test can see which
// class-specific values ApplyEnemyState hands on; both stay -1 until it is called.
class SyncRecorder : public game::TEnemigo {
public:
  // Takes the class before the kind but passes them to TEnemigo kind first, with a fixed third
  // argument.
  SyncRecorder(game::EnemyContext& c, int id, char clase, int kind) : TEnemigo(c, id, "A", kind, clase) {}
  void ApplySync(int a, int b) override {
    syncA = a;
    syncB = b;
  }
  int syncA = -1, syncB = -1;
};

class EnemyMessages : public enemy_test::EnemyTest {};

TEST_F(EnemyMessages, StatesGlideOrJumpOnGuestsAndOnlyMarkOnTheHost) {
  struct Case {
    const char* name;
    char clase;
    int kind;
    // The incoming state; its last two values are the ones handed to ApplySync, and the base
    // case's 1 in the first of them is what makes its y come out negated.
    EnemyState state;
    bool onGuest;
    // Passed as ApplyEnemyState's fourth argument next to TiempoTramas 60: 60 gives the 72 ms
    // glide and 0 the 120 ms one, and in both the move (36 and 60 pixels) comes to 0.5 a
    // millisecond.
    int lastSilence;
    double x, y, vx;
  };
  // The enemy starts at (400, 300); TiempoTramas 60.
  const Case cases[] = {
      {"near, steady: glides over 72 ms", 'N', 4, {436, 300, 0, false, false, 0, 9, 0, 0}, true, 60, 400, 300, 0.5},
      {"near, after silence: glides over 120 ms", 'N', 4, {460, 300, 0, false, false, 0, 9, 0, 0}, true, 0, 400, 300, 0.5},
      {"far: jumps", 'N', 4, {700, 100, 0, false, false, 0, 9, 0, 0}, true, 60, 700, 100, 0},
      {"base 2 with a positive state hangs: y negated", 'B', 2, {400, 300, 0, false, false, 0, 9, 1, 0}, true, 60, 400, -300, 0},
      {"the host does not move its own", 'N', 4, {700, 100, 0, false, false, 0, 9, 0, 0}, false, 60, 400, 300, 0},
  };
  for (const Case& c : cases) {
    // Every case makes a new enemy with id 9, the id its state carries, and sets its place and
    // KindNumber before applying.
    SyncRecorder* e = window.DXSpriteEngine.Make<SyncRecorder>(ctx(), 9, c.clase, c.kind);
    e->X = 400;
    e->Y = 300;
    e->KindNumber = c.kind;
    game::ApplyEnemyState(*e, c.state, c.onGuest, c.lastSilence, 60);
    EXPECT_DOUBLE_EQ(e->X, c.x) << c.name;
    EXPECT_DOUBLE_EQ(e->Y, c.y) << c.name;
    EXPECT_NEAR(e->VelocityX, c.vx, 1e-9) << c.name;
    // The enemy is ended and the engine's Dead() called after each case, before the next enemy
    // with the same id is made.
    e->Dead();
    window.DXSpriteEngine.Dead();
  }
}

TEST_F(EnemyMessages, DamageFlagsAndClassValuesReachTheKind) {
  SyncRecorder* boss = window.DXSpriteEngine.Make<SyncRecorder>(ctx(), 12, 'M', 8);
  boss->Damage = 40;
  // On the host (onGuest false) the flags, the damage and the last two values still reach the
  // enemy; 25 is below the 40 it already has.
  EnemyState s{0, 0, 3, true, true, 25, 12, 2, 129};
  game::ApplyEnemyState(*boss, s, false, 60, 60);
  EXPECT_EQ(boss->Damage, 40);   // the larger damage stays
  EXPECT_TRUE(boss->FireNow);
  EXPECT_TRUE(boss->Dying);
  EXPECT_EQ(boss->syncA, 2);
  EXPECT_EQ(boss->syncB, 129);
  // 90 exceeds 40, so this time the incoming damage replaces the old one.
  s.damage = 90;
  game::ApplyEnemyState(*boss, s, false, 60, 60);
  EXPECT_EQ(boss->Damage, 90);
}

TEST_F(EnemyMessages, TheHostsMessageAndDescriptionMakeTheSameEnemyOnAGuest) {
  stage::TEvento event = Event('N', 4, 520, 140);
  event.Valor = 33;
  event.TargetPlayer = 1;
  game::TEnemigo* original = Spawn(event);
  ASSERT_NE(original, nullptr);
  original->ShotFired = true;
  // Making the host's message consumes ShotFired: the flag travels in the state and is cleared on
  // the enemy.
  const auto list = SplitGameList(game::EnemyMessage(*original, 1, 0, 0));
  ASSERT_EQ(list.size(), 1u);
  const auto state = ParseEnemyState(list[0].body);
  ASSERT_TRUE(state);
  // The state's id is the event's Valor.
  EXPECT_EQ(state->id, 33);
  EXPECT_TRUE(state->shotFired);
  EXPECT_FALSE(original->ShotFired);

  const auto described = game::DescribeEnemy(*original);
  ASSERT_TRUE(described);
  const auto spawn = SplitGameList(SpawnMessage(1, *described));
  ASSERT_EQ(spawn.size(), 1u);
  const auto back = ParseSpawn(spawn[0].body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Valor, 33);
  EXPECT_EQ(back->Numero, 4);
  EXPECT_EQ(back->Clase, "N");
  EXPECT_EQ(back->X, 520);
  // A dying enemy yields no description, so no spawn can be built from it.
  original->Dying = true;
  EXPECT_FALSE(game::DescribeEnemy(*original));
}

}  // namespace
