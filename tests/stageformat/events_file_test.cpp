#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stageformat/events_file.h"

using stage::EventLists;
using stage::IssueLog;
using stage::IssueScope;
using stage::Outcome;
using stage::Rules;
using stage::TEvento;

namespace {

EventLists Read(const std::string& text, Rules rules, const platform::IniFile* shared = nullptr, IssueLog* log = nullptr) {
  return stage::ParseEvents(text, rules, shared, IssueScope{log, rules, "eventos.pme"});
}

// The single event a one-line file reads as, by either rule set.
TEvento One(const std::string& line, Rules rules, const platform::IniFile* shared = nullptr) {
  EventLists l = Read(line + "\r\n", rules, shared);
  EXPECT_EQ(l.enemyEvents.size() + l.stageEvents.size(), 1u) << line;
  if (!l.enemyEvents.empty()) return l.enemyEvents[0];
  return l.stageEvents.empty() ? TEvento{} : l.stageEvents[0];
}

}  // namespace

TEST(EventsFile, ElevenFieldEnemyTakesTheDefaults) {
  for (Rules rules : {Rules::Game, Rules::Editor}) {
    TEvento e = One("3000,0,3800,200,7,0,50,0,0,5,0,", rules);
    EXPECT_TRUE(e.IsEnemy());
    EXPECT_EQ(e.PosInicial, 3000);
    EXPECT_EQ(e.PosFinal, 3000);  // created once
    EXPECT_FALSE(e.Repeats());
    EXPECT_EQ(e.X, 3800);
    EXPECT_EQ(e.Numero, 7);
    EXPECT_EQ(e.ProbDisparo, 50);
    EXPECT_EQ(e.Valor, 5);
    EXPECT_EQ(e.Variante, "A");
    EXPECT_EQ(e.Clase, "N");
    EXPECT_EQ(e.Z, 7);
    EXPECT_EQ(e.VarX, 0);
    EXPECT_EQ(e.Param1, 0);
    EXPECT_EQ(e.Param2, 0);
  }
}

TEST(EventsFile, FieldValuesByGameAndEditorRules) {
  // line, then the value of one field by the game's and by the editor's rules.
  struct Case {
    const char* line;
    int TEvento::*field;
    int game, editor;
  } cases[] = {
      {"2500,1,0,0,0,0,0,0,0,0,0,", &TEvento::Valor, 16, 16},               // fade rate 0 reads as 16
      {"2500,8,0,0,0,0,0,0,0,0,0,", &TEvento::Valor, 16, 16},
      {"2500,9,0,0,0,0,0,0,0,0,0,", &TEvento::Valor, 0, 0},                 // not for a stop event
      {"2500,1,0,0,0,0,0,0,0,5,0,", &TEvento::Valor, 5, 5},
      {"3000,0,0,0,7,0,50,0,0,300,0,", &TEvento::Valor, 249, 300},          // Id limit in the game only
      {"3000,0,0,0,7,0,50,0,0,-5,0,", &TEvento::Valor, 0, -5},              // an Id indexes a table
      {"3000,0,0,0,7,300,50,0,0,1,0,", &TEvento::Velocidad, 249, 300},
      {"3000,0,0,0,7,-300,50,0,0,1,0,", &TEvento::Velocidad, -300, -300},    // only values above 249
      {"3000,0,0,0,7,0,250,0,0,1,0,", &TEvento::ProbDisparo, 249, 250},
      {"3000,0,0,0,7,0,0,0,0,1,1000,", &TEvento::Grupo, 249, 1000},
      {"3000,0,0,0,70000,0,0,0,0,1,0,", &TEvento::Numero, 4464, 70000},     // unsigned 16-bit
      {"3000,0,0,0,-1,0,0,0,0,1,0,", &TEvento::Numero, 65535, -1},
      {"3000,65537,0,0,1,0,0,0,0,1,0,", &TEvento::Tipo, 1, 65537},          // 16-bit Tipo
      {"0,0,0,0,7,0,0,0,0,1,0,", &TEvento::PosInicial, 0, 1},               // editor: at least 1
      {"500,0,0,0,7,0,0,0,0,1,0,200,", &TEvento::PosFinal, 200, 500},        // editor: at least PosInicial
      {"500,0,0,0,7,0,0,0,0,1,0,900,100,", &TEvento::Intervalo, 100, 100},
      {"500,0,0,0,7,0,0,0,0,1,0,500,0,0,0,B,M,", &TEvento::Z, 7, 7},
      {"500,0,0,0,7,0,0,0,0,1,0,500,0,0,0,B,M,9,3,4,5,", &TEvento::Param2, 5, 5},
      {"500,0,0,0,7,0,0,0,0,1,0,500,0,0,0,B,M,9,3,4,5,extra,", &TEvento::Orden, 3, 3},  // a 22nd field is unread
  };
  for (const Case& c : cases) {
    EXPECT_EQ(One(c.line, Rules::Game).*c.field, c.game) << c.line;
    EXPECT_EQ(One(c.line, Rules::Editor).*c.field, c.editor) << c.line;
  }
}

TEST(EventsFile, TextFieldsUseOnlyWhatTheFormatSays) {
  struct Case {
    const char* line;
    bool capsula, finFase;
    const char* variante;
    const char* clase;
  } cases[] = {
      {"1,0,0,0,1,0,0,1,1,1,0,", true, true, "A", "N"},
      {"1,0,0,0,1,0,0,01,true,1,0,", false, false, "A", "N"},  // exactly "1" only
      {"1,0,0,0,1,0,0, 1,0,1,0,", false, false, "A", "N"},
      {"1,0,0,0,1,0,0,0,0,1,0,1,0,0,0,BX,Boss,", false, false, "B", "B"},  // first character only
      {"1,0,0,0,1,0,0,0,0,1,0,1,0,0,0,D,", false, false, "D", "N"},         // Clase missing: N
      {"1,0,0,0,1,0,0,0,0,1,0,1,0,0,0,,,", false, false, "", ""},           // present but empty
      {"1,0,0,0,1,0,0,0,0,1,0,1,0,0,0,\xD1\xE9,M,", false, false, "Ñ", "M"},  // Windows-1252 "Ñé"
  };
  for (const Case& c : cases) {
    TEvento e = One(c.line, Rules::Game);
    EXPECT_EQ(e.Capsula, c.capsula) << c.line;
    EXPECT_EQ(e.FinFase, c.finFase) << c.line;
    EXPECT_EQ(e.Variante, c.variante) << c.line;
    EXPECT_EQ(e.Clase, c.clase) << c.line;
  }
}

TEST(EventsFile, MalformedLinesAreDroppedAndReadingGoesOn) {
  const char* bad[] = {
      "abc,",
      "1,0,0,0,1,0,0,0,0,1,",           // ten fields
      "1,0,0,0,1,0,0,0,0,1,0,500",       // field 12 without its comma
      "1,0,0,0,1,0,0,0,0,1,0,500,,",     // empty numeric field
      "1,0,0,0,1,0,0,0,0,1,0,1,0,0,0,A", // field 16 without its comma
      "1,0,0,0,1,0,0,0,0,1,0,1,0,0,0,A,N,7,0,0,x,",
      "1,x,0,0,1,0,0,0,0,1,0,",
  };
  for (const char* line : bad) {
    for (Rules rules : {Rules::Game, Rules::Editor}) {
      IssueLog log;
      EventLists l = Read(std::string("10,0,1,1,1,0,0,0,0,1,0,\r\n") + line + "\r\n   \r\n\r\n30,5,0,0,0,0,0,0,0,0,0,",
                          rules, nullptr, &log);
      EXPECT_EQ(l.enemyEvents.size(), 1u) << line;  // the lines around it still count
      EXPECT_EQ(l.stageEvents.size(), 1u) << line;
      ASSERT_EQ(log.Items().size(), 1u) << line;    // blank lines are no problem
      EXPECT_EQ(log.Items()[0].outcome, Outcome::LineDropped);
      EXPECT_EQ(log.Items()[0].line, 2);
    }
  }
}

TEST(EventsFile, OrderAndStageLength) {
  const std::string text =
      "500,0,900,0,7,0,0,0,0,1,0,500,0,0,0,A,N,7,2,\r\n"
      "500,0,700,0,7,0,0,0,0,2,0,500,0,0,0,A,N,7,1,\r\n"
      "100,0,-50,0,7,0,0,0,0,3,0,\r\n"
      "800,12,0,0,0,0,0,0,0,0,0,\r\n"
      "200,17,0,0,0,0,0,0,0,4,0,\r\n";
  EventLists game = Read(text, Rules::Game);
  ASSERT_EQ(game.enemyEvents.size(), 3u);
  EXPECT_EQ(game.enemyEvents[0].Valor, 3);  // PosInicial 100 first
  EXPECT_EQ(game.enemyEvents[1].Valor, 2);  // then Orden 1 before Orden 2
  EXPECT_EQ(game.enemyEvents[2].Valor, 1);
  ASSERT_EQ(game.stageEvents.size(), 2u);
  EXPECT_EQ(game.stageEvents[0].Tipo, 17);
  EXPECT_EQ(game.stageLength, 900);  // the largest X

  EventLists editor = Read(text, Rules::Editor);
  EXPECT_EQ(editor.enemyEvents[0].Valor, 1);  // the editor keeps its enemies in file order
  EXPECT_EQ(editor.stageEvents[0].Tipo, 17);  // and its stage events sorted

  EXPECT_EQ(Read("100,0,-50,0,7,0,0,0,0,3,0,", Rules::Game).stageLength, 1);  // at least 1
  EXPECT_EQ(Read("", Rules::Game).stageLength, 1);
}

TEST(EventsFile, EditorTakesMissingParametersFromTheSharedKind) {
  platform::IniFile shared;
  shared.LoadFromString("[Enemy07]\nParametro1Value=11\nParametro2Value=22\n[Boss_02]\nParametro1Value=5\n");
  // The editor's Param1 and Param2, then the game's (which never looks at the shared file).
  struct Case {
    const char* line;
    int editor1, editor2, game1, game2;
  } cases[] = {
      {"1,0,0,0,7,0,0,0,0,1,0,", 11, 22, 0, 0},                   // both missing
      {"1,0,0,0,7,0,0,0,0,1,0,1,0,0,0,A,N,7,0,3,", 3, 22, 3, 0},   // Param2 missing
      {"1,0,0,0,7,0,0,0,0,1,0,1,0,0,0,A,N,7,0,3,4,", 3, 4, 3, 4},  // both present
      {"1,0,0,0,2,0,0,0,0,1,0,1,0,0,0,A,M,", 5, 0, 0, 0},          // boss kind, no Parametro2Value
      {"1,0,0,0,2,0,0,0,0,1,0,1,0,0,0,A,B,", 0, 0, 0, 0},          // no such base kind section
      {"1,1,0,0,7,0,0,0,0,1,0,", 0, 0, 0, 0},                      // a stage event takes 0
  };
  for (const Case& c : cases) {
    TEvento editor = One(c.line, Rules::Editor, &shared);
    EXPECT_EQ(editor.Param1, c.editor1) << c.line;
    EXPECT_EQ(editor.Param2, c.editor2) << c.line;
    TEvento game = One(c.line, Rules::Game, &shared);
    EXPECT_EQ(game.Param1, c.game1) << c.line;
    EXPECT_EQ(game.Param2, c.game2) << c.line;
  }
}

TEST(EventsFile, RenumberingOnSave) {
  auto enemy = [](char clase, int id) {
    TEvento e;
    e.Clase = std::string(1, clase);
    e.Valor = id;
    return e;
  };
  auto stop = [](int id) {
    TEvento e;
    e.Tipo = 9;
    e.Valor = id;
    return e;
  };
  // Two bosses (Ids 9 and 3), a normal enemy (1), a base (40); stops naming 9, 1, 77 (nobody).
  std::vector<TEvento> enemies = {enemy('N', 1), enemy('M', 9), enemy('B', 40), enemy('M', 3)};
  std::vector<TEvento> stages = {stop(9), stop(1), stop(77), stop(9)};
  stage::RenumberIds(&enemies, &stages);
  std::vector<std::pair<std::string, int>> got;
  for (const TEvento& e : enemies) got.emplace_back(e.Clase, e.Valor);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"M", 1}, {"M", 2}, {"B", 3}, {"N", 4}}));
  EXPECT_EQ(stages[0].Valor, 2);   // old boss 9 is now 2
  EXPECT_EQ(stages[1].Valor, 4);   // old normal 1 is now 4
  EXPECT_EQ(stages[2].Valor, 50077);  // names nobody: its value plus 50000, never 0 (released enemies' Id)
  EXPECT_EQ(stages[3].Valor, 2);

  // A second renumbering changes nothing.
  std::vector<TEvento> enemies2 = enemies, stages2 = stages;
  stage::RenumberIds(&enemies2, &stages2);
  EXPECT_EQ(enemies2, enemies);
  EXPECT_EQ(stages2, stages);

  // Orphan stops of 0 (written so by older saves) and of 3 move up once; one above stays.
  std::vector<TEvento> none;
  std::vector<TEvento> orphans = {stop(0), stop(3), stop(50003)};
  stage::RenumberIds(&none, &orphans);
  EXPECT_EQ(orphans[0].Valor, 50000);
  EXPECT_EQ(orphans[1].Valor, 50003);
  EXPECT_EQ(orphans[2].Valor, 50003);

  // A single boss of Id 12 and its stop both become 1.
  std::vector<TEvento> one = {enemy('M', 12)}, oneStop = {stop(12)};
  stage::RenumberIds(&one, &oneStop);
  EXPECT_EQ(one[0].Valor, 1);
  EXPECT_EQ(oneStop[0].Valor, 1);
}

TEST(EventsFile, WrittenFileReadsBackTheSame) {
  const std::string text =
      "3000,0,3800,200,7,-20,50,1,0,5,3,3400,500,10,20,C,N,8,1,4,9,\r\n"
      "2500,1,0,0,0,0,0,0,0,16,0,2500,0,0,0,,,0,0,0,0,\r\n"
      "3000,0,3900,200,7,-20,50,0,1,6,3,3400,500,10,20,C,N,8,0,4,9,\r\n";
  EventLists first = Read(text, Rules::Editor);
  std::string written = stage::FormatEvents(first.enemyEvents, first.stageEvents);
  // Sorted by PosInicial, then Orden; all 21 fields, each with its comma.
  EXPECT_EQ(written,
            "2500,1,0,0,0,0,0,0,0,16,0,2500,0,0,0,,,0,0,0,0,\r\n"
            "3000,0,3900,200,7,-20,50,0,1,6,3,3400,500,10,20,C,N,8,0,4,9,\r\n"
            "3000,0,3800,200,7,-20,50,1,0,5,3,3400,500,10,20,C,N,8,1,4,9,\r\n");
  EventLists again = Read(written, Rules::Editor);
  EXPECT_EQ(stage::FormatEvents(again.enemyEvents, again.stageEvents), written);
}
