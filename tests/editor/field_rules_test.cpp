// The controls panel's field rules: clamping and rounding of typed values, the copying of an
// enemy's edit to its group, an object's plane, the checks of a new stage event, and the chains
// of core and laser boxes of the boss dialog.
#include <gtest/gtest.h>

#include "editor/document/field_rules.h"
#include "editor/view/tf_cores.h"

using editor::EnemyField;

namespace {

// Builds an enemy event whose scroll range starts and ends at x - 620, so Enemy(1000, 0) has
// PosInicial and PosFinal 380; the cases below rely on that 380.
stage::TEvento Enemy(int x, int grupo, const char* clase = "N") {
  stage::TEvento e;
  e.X = x;
  e.Y = 100;
  e.PosInicial = x - 620;
  e.PosFinal = x - 620;
  e.Grupo = grupo;
  e.Clase = clase;
  e.Z = 7;
  return e;
}

}  // namespace

// Each case types one value into one field of a single enemy and reads back the stored value. The
// interval is raised to the next multiple of 100 (250 gives 300), and a final position under the
// initial 380 is raised to 380.
TEST(FieldRules, TypedNumbersAreClampedOrRounded) {
  const std::vector<stage::TEvento> one = {Enemy(1000, 0)};
  struct Case {
    const char* name;
    EnemyField field;
    int typed;
    int stored;
    // A pointer to the member lets one loop check whichever field a case edits.
    int stage::TEvento::*member;
  } cases[] = {
      {"group above 249", EnemyField::Grupo, 300, 249, &stage::TEvento::Grupo},
      {"group below 0", EnemyField::Grupo, -5, 0, &stage::TEvento::Grupo},
      {"interval up to a multiple of 100", EnemyField::Intervalo, 250, 300, &stage::TEvento::Intervalo},
      {"interval already a multiple", EnemyField::Intervalo, 400, 400, &stage::TEvento::Intervalo},
      {"interval below 0", EnemyField::Intervalo, -30, 0, &stage::TEvento::Intervalo},
      {"speed above 100", EnemyField::Velocidad, 150, 100, &stage::TEvento::Velocidad},
      {"speed below -100", EnemyField::Velocidad, -101, -100, &stage::TEvento::Velocidad},
      {"shot chance above 100", EnemyField::ProbDisparo, 101, 100, &stage::TEvento::ProbDisparo},
      {"param above 249", EnemyField::Param2, 1000, 249, &stage::TEvento::Param2},
      {"final position below the initial one", EnemyField::PosFinal, 10, 380, &stage::TEvento::PosFinal},
      {"initial position below 1", EnemyField::PosInicial, -40, 1, &stage::TEvento::PosInicial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no group copy and no instances, only the edited enemy comes back, as an (index, new
    // event) pair.
    const auto changed = editor::EditEnemy(one, 0, c.field, c.typed, false, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].second.*c.member, c.stored);
  }
  // Moving the initial position moves the final one by as much; X moves both.
  const auto moved = editor::EditEnemy(one, 0, EnemyField::PosInicial, 500, false, false);
  // Moving PosInicial from 380 to 500 moves PosFinal by the same 120, from 380 to 500.
  EXPECT_EQ(moved[0].second.PosFinal, 500);
  const auto shifted = editor::EditEnemy(one, 0, EnemyField::X, 1100, false, false);
  // Moving X from 1000 to 1100 adds 100 to both positions: 380 + 100 = 480.
  EXPECT_EQ(shifted[0].second.PosInicial, 480);
  EXPECT_EQ(shifted[0].second.PosFinal, 480);
}

// Enemies 0, 1 and 3 share group 3 and enemy 2 is in group 4, so a copy to the group never lists
// index 2.
TEST(FieldRules, GroupEditsReachTheGroupOnlyWhenTheyShould) {
  const std::vector<stage::TEvento> enemies = {Enemy(1000, 3), Enemy(1048, 3), Enemy(2000, 4), Enemy(1096, 3)};
  struct Case {
    const char* name;
    EnemyField field;
    int value;
    bool toGroup, instances;
    std::vector<size_t> changed;
  } cases[] = {
      {"speed, answered yes", EnemyField::Velocidad, 50, true, false, {0, 1, 3}},
      {"speed, answered no", EnemyField::Velocidad, 50, false, false, {0}},
      {"displacement, answered yes", EnemyField::X, 1010, true, false, {0, 1, 3}},
      {"scroll range of a group with instances, no question", EnemyField::PosInicial, 500, false, true, {0, 1, 3}},
      {"scroll range of a kind without instances", EnemyField::PosInicial, 500, false, false, {0}},
      {"a group number is never copied", EnemyField::Grupo, 9, true, true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Indices come back in list order, so the expected vectors are ascending.
    const auto changed = editor::EditEnemy(enemies, 0, c.field, c.value, c.toGroup, c.instances);
    std::vector<size_t> indices;
    for (const auto& [i, e] : changed) indices.push_back(i);
    EXPECT_EQ(indices, c.changed);
  }
  // A displacement shifts every member by the same amount, keeping the formation.
  const auto shifted = editor::EditEnemy(enemies, 0, EnemyField::X, 1010, true, false);
  // Every member gets the leader's shift of 10: 1048 becomes 1058, and its PosInicial 428 becomes
  // 438.
  EXPECT_EQ(shifted[1].second.X, 1058);
  EXPECT_EQ(shifted[1].second.PosInicial, 438);
  // Result position 2 holds enemy 3, because enemy 2 is skipped: 1096 + 10 = 1106.
  EXPECT_EQ(shifted[2].second.X, 1106);
  // An empty question means the field is never offered to the group, which matches the Grupo case
  // above.
  EXPECT_TRUE(editor::GroupQuestion(EnemyField::Grupo).empty());
  EXPECT_EQ(editor::GroupQuestion(EnemyField::Z), "Set this Z for all group?");
}

// Plane 1 (the second plane) makes the object a background (Tipo 1) with Z -1. Plane 0 leaves Tipo
// and Z as they were. Alpha is capped at 255 and columns are kept at 1 or more.
TEST(FieldRules, ObjectPlanesAndInformationFields) {
  stage::MapObject o;
  o.Tipo = 0;
  o.Z = 5;
  const stage::MapObject plane2 = editor::EditObject(o, editor::ObjectField::Plano, 1);
  EXPECT_EQ(plane2.Plano, 1);
  EXPECT_EQ(plane2.Tipo, 1) << "Background";
  EXPECT_EQ(plane2.Z, -1);
  const stage::MapObject plane1 = editor::EditObject(o, editor::ObjectField::Plano, 0);
  EXPECT_EQ(plane1.Tipo, 0);
  EXPECT_EQ(plane1.Z, 5);
  EXPECT_EQ(editor::EditObject(o, editor::ObjectField::Alpha, 300).Alpha, 255);
  EXPECT_EQ(editor::EditObject(o, editor::ObjectField::Columnas, 0).Columnas, 1);

  struct Case {
    const char* typed;
    int time;
  } times[] = {{"50", 100}, {"abc", 900}, {"", 900}, {"1200", 999}, {" 450 ", 450}, {"12x", 900}};
  // Times below 100 become 100 and times above 999 become 999. Text that is not wholly a number,
  // or is empty, gives 900. Spaces around a number are accepted.
  for (const Case& c : times) EXPECT_EQ(editor::TimeField(c.typed), c.time) << c.typed;
  // The fallback is used only when the text is not a number; a negative number is kept.
  EXPECT_EQ(editor::NumberOr("abc", 64), 64);
  EXPECT_EQ(editor::NumberOr("-7", 64), -7);
}

// The checks run in this order: position, type, value, then whether the background or music that
// the event names is set. The config here sets only background 1 and music 1. The stored Tipo is
// the chosen index plus 1 (0 gives 1, 19 gives 20). A position of 0 becomes 1. Values are clamped
// per type: the layer value 40 gives 32, the scroll speed stays between 1 and 10, and clouds are
// at least 1.
TEST(FieldRules, NewStageEventsAreCheckedInOrder) {
  stage::StageConfig config;
  config.Fondo[0].Grafico = "cielo.bmp";
  config.Musica[0] = "uno.mp3";
  struct Case {
    const char* name;
    editor::StageEventInput input;
    const char* refusal;
    int tipo, valor, position;
  } cases[] = {
      {"no position", {"", 0, "16"}, "You have to indicate the position of the scroll for the event.", 0, 0, 0},
      {"no type", {"100", -1, "16"}, "First you must select the type of event.", 0, 0, 0},
      {"no value", {"100", 9, ""}, "You have to submit a value for the event.", 0, 0, 0},
      {"layer 3 without picture", {"100", 2, "16"}, "You first has to specify the background 3.", 0, 0, 0},
      {"hide layer 3 without picture", {"100", 6, "16"}, "You first has to specify the background 3.", 0, 0, 0},
      {"music 2 missing", {"100", 12, ""}, "You first has to specify the music 2.", 0, 0, 0},
      {"show layer 1, value clamped", {"100", 0, "40"}, "", 1, 32, 100},
      {"scroll speed clamped", {"0", 10, "50"}, "", 11, 10, 1},
      {"scroll speed below 1", {"20", 10, "0"}, "", 11, 1, 20},
      {"stop for time kept", {"300", 9, "45"}, "", 10, 45, 300},
      {"music 1 needs no value", {"300", 11, ""}, "", 12, 0, 300},
      {"clouds clamped", {"300", 19, "-3"}, "", 20, 1, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const editor::StageEventCheck check = editor::CheckStageEvent(c.input, config);
    EXPECT_EQ(check.refusal, c.refusal);
    // An event is returned exactly when the refusal text is empty.
    ASSERT_EQ(check.event.has_value(), c.refusal[0] == '\0');
    if (!check.event) continue;
    EXPECT_EQ(check.event->Tipo, c.tipo);
    EXPECT_EQ(check.event->Valor, c.valor);
    EXPECT_EQ(check.event->PosInicial, c.position);
  }
}

// Unticking a box unticks every box after it. The boxes stay enabled up to and including the first
// unticked one, so the chain can be ticked again from there.
TEST(BossDialog, BoxesFormChains) {
  struct Case {
    const char* name;
    std::vector<bool> ticked, after, enabled;
  } cases[] = {
      {"core 2 of five unticked", {true, false, true, true, true}, {true, false, false, false, false},
       {true, true, false, false, false}},
      {"all ticked", {true, true, true}, {true, true, true}, {true, true, true}},
      {"first unticked", {false, true, true}, {false, false, false}, {true, false, false}},
      {"laser 6 unticked", {true, true, true, true, true, false, true, true, true, true},
       {true, true, true, true, true, false, false, false, false, false},
       {true, true, true, true, true, true, false, false, false, false}},
  };
  // Taking each case by value lets ChainBoxes rewrite ticked through its pointer without touching
  // the table.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<bool> enabled = editor::ChainBoxes(&c.ticked);
    EXPECT_EQ(c.ticked, c.after);
    EXPECT_EQ(enabled, c.enabled);
  }
}
