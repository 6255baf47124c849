/*
 * Checks the stage checker's report and the JSON of a load. CheckStage lists each problem of a
 * stage with the program that meets it (game, editor or both) and what that program does. It also
 * reports whether each program refuses the stage, and FormatCheck renders all of this as text.
 * StageJson and RefusalJson turn a load result into JSON. Each test builds a stage with
 * TempProgram, runs the checker or LoadStageAt on its location, and looks for expected fragments
 * in the output.
 */
#include <gtest/gtest.h>

#include <string>

#include "stage_fixture.h"
#include "stageformat/stage_report.h"

using stage_test::TempProgram;

namespace {

constexpr int kToday = 45000;

// "file:line: rules: ... -> outcome" of every entry, for compact comparisons.
std::vector<std::string> Lines(const stage::StageCheck& c) {
  // An entry that both programs treat alike prints "both" in place of its rule text, so one
  // malformed line makes a single entry.
  std::vector<std::string> out;
  for (const stage::CheckEntry& e : c.entries)
    out.push_back(e.issue.file + ":" + std::to_string(e.issue.line) + ":" +
                  (e.byBoth ? "both" : stage::RulesText(e.issue.rules)) + ":" + stage::OutcomeText(e.issue.outcome));
  return out;
}

}  // namespace

TEST(StageCheck, ListsWhatEachProgramDoesWithEveryProblem) {
  TempProgram p;
  p.MakeStage("12\r\n\r\n100,200,3,1,0,roca.bmp,0,\r\n",
              "3000,0,3800,200,7,0,50,0,0,300,0,\r\n"  // Id above 249
              "abc,\r\n"                               // malformed
              "2600,9,0,0,0,0,0,0,0,77,0,\r\n"         // stop naming no enemy
              "10,0,1,1,40,0,0,0,0,3,0,\r\n"           // no kind 40
              "0,25,0,0,0,0,0,0,0,3,0,\r\n",           // type 25; editor: PosInicial 0 -> 1
              "[Datos]\r\nNivel=abc\r\n");
  // The Config.ini and Info.ini entries carry 0 as their line because they concern a whole file:
  // Nivel=abc, for which both programs take a default, and the missing CRC.
  stage::StageCheck c = stage::CheckStage(p.Where(), kToday);
  // Neither program refuses: every problem here is met by dropping, ignoring or changing a value.
  EXPECT_FALSE(c.gameRefuses);
  EXPECT_FALSE(c.editorRefuses);
  EXPECT_EQ(Lines(c), (std::vector<std::string>{
                          "Config.ini:0:both:default taken",
                          "Info.ini:0:game:warning",  // no CRC: the game warns of tampering
                          "eventos.pme:1:game:value changed",
                          "eventos.pme:2:both:line dropped",
                          "eventos.pme:3:game:ignored",
                          "eventos.pme:4:game:ignored",
                          "eventos.pme:5:game:ignored",
                          "eventos.pme:5:editor:value changed",  // PosInicial 0 -> 1
                          "eventos.pme:5:editor:value changed",  // and PosFinal with it
                      }));
  std::string text = stage::FormatCheck(c);
  // FormatCheck writes "game+editor" for an entry met by both and quotes the malformed line; it
  // closes with the count of all nine entries and each program's verdict.
  EXPECT_NE(text.find("eventos.pme:2: game+editor: malformed event line \"abc,\" -> line dropped"), std::string::npos);
  EXPECT_NE(text.find("9 problem(s). game: loads the stage. editor: opens the stage."), std::string::npos);
}

TEST(StageCheck, RefusalsOfEitherProgram) {
  struct Case {
    const char* config;
    const char* map;
    bool events;
    bool gameRefuses, editorRefuses;
    const char* verdict;
  } cases[] = {
      {"[Configuracion]\r\nVersionEditor=11\r\n", "11\r\n\r\n", true, true, false, "game: refuses the stage with m13"},
      {"[Configuracion]\r\nVersionEditor=2\r\n", "2\r\n\r\n", true, true, true, "editor: refuses the stage (\"The stage is make"},
      {stage_test::kConfig12, "12\r\n\r\n", false, true, false, "game: does not list the stage"},
      {stage_test::kConfig12, "12\r\n\r\nx\r\n", true, true, true, "game: refuses the stage with m22"},
  };
  // VersionEditor 11 is refused by the game alone, with m13; 2 is refused by both, the editor with
  // its own message. A stage without eventos.pme is not listed by the game. An unreadable map line
  // is refused by both, the game with m22.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    TempProgram p;
    // The events file is empty, and the map's version line matches the case's Config.ini except in
    // the last case, so each verdict comes from the case's own setting.
    p.MakeStage(c.map, "");
    p.Put("Config.ini", c.config);
    if (!c.events) {
      ASSERT_EQ(std::remove((p.StageDir() + "/eventos.pme").c_str()), 0);
    }
    stage::StageCheck check = stage::CheckStage(p.Where(), kToday);
    EXPECT_EQ(check.gameRefuses, c.gameRefuses);
    EXPECT_EQ(check.editorRefuses, c.editorRefuses);
    EXPECT_NE(stage::FormatCheck(check).find(c.verdict), std::string::npos) << stage::FormatCheck(check);
  }
}

TEST(StageDump, JsonOfWhatTheGameReads) {
  TempProgram p;
  p.MakeStage("12\r\n\r\n100,200,3,1,0,roca.bmp,2,\r\n",
              "3000,0,3800,200,7,0,50,0,0,300,0,\r\n2500,1,0,0,0,0,0,0,0,0,0,\r\n",
              "[Info]\r\nX=1\r\n");
  // The name holds quotes and a trailing backslash to exercise the JSON escaping.
  p.Put("Info.ini", "[Datos]\r\nNombre=Cueva \"honda\"\\\r\n");
  // LoadStageAt takes the location directly; no digest is sealed, and the stage still loads.
  stage::StageLoadResult r = stage::LoadStageAt(p.Where(), kToday, nullptr);
  ASSERT_EQ(r.status, stage::LoadStatus::Loaded);
  std::string json = stage::StageJson(*r.stage);
  for (const char* part : {
           "\"digest\":\"", "\"Nombre\":\"Cueva \\\"honda\\\"\\\\\"",  // escaped quotes and backslash
           "\"Grafico\":\"roca.bmp\",\"Tipo\":2,\"AnimSpeed\":10,",  // the game's speed default
           "\"list\":\"destructible\",\"animated\":true,\"sprites\":3",
           "\"Valor\":249,",  // the Id after the game's limit
           "\"picture\":\"Enemy07A\"", "\"name\":\"Show Background 1\"", "\"Valor\":16,",
           "\"stageLength\":3800}"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
  // RefusalJson needs no stage, only the status, the error and downloadUrl; the message text is
  // embedded as GameMessage gives it.
  stage::StageLoadResult refused;
  refused.status = stage::LoadStatus::Refused;
  refused.error = stage::GameMessage("m13");
  refused.downloadUrl = "http://x";
  EXPECT_EQ(stage::RefusalJson(refused),
            "{\"refused\":{\"key\":\"m13\",\"text\":\"" + refused.error.text + "\",\"downloadUrl\":\"http://x\"}}\n");
}
