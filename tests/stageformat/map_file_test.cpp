#include <gtest/gtest.h>

#include <string>

#include "stageformat/map_file.h"

using stage::IssueLog;
using stage::IssueScope;
using stage::MapImages;
using stage::MapObject;
using stage::Outcome;
using stage::Rules;

namespace {

MapImages Images() {
  MapImages images;
  images.Add("roca.bmp", 1);
  images.Add("Agua.bmp", 4);
  return images;
}

stage::MapReadResult Read(const std::string& objectLines, Rules rules, int versionEditor = 12,
                          const std::string& version = "12", IssueLog* log = nullptr) {
  MapImages images = Images();
  return stage::ParseMap(version + "\r\nfree text\r\n" + objectLines, rules, versionEditor, &images,
                         IssueScope{log, rules, "mapa.pmg"});
}

}  // namespace

TEST(MapFile, LinesReadByGameAndEditorRules) {
  struct Case {
    const char* line;
    bool ok;
    int animGame, animEditor, plano, alpha, draw;
  } cases[] = {
      {"100,200,3,1,0,roca.bmp,0,", true, 10, 0, 0, 255, 0},          // seven fields: defaults
      {"100,200,3,1,0,roca.bmp,0,0,", true, 10, 0, 0, 255, 0},        // speed 0 is 10 in the game only
      {"100,200,3,1,0,roca.bmp,0,77,", true, 77, 77, 0, 255, 0},      // stops after field 8
      {"100,200,3,1,0,ROCA.BMP,1,5,2,128,1,", true, 5, 5, 2, 128, 1}, // all eleven, name in other case
      {"100,200,3,1,0,roca.bmp,0,5,2,128,1,tail", true, 5, 5, 2, 128, 1},  // text after field 11 unread
      {"100,200,3,1,0,roca.bmp,0,10,,255,0,", false, 0, 0, 0, 0, 0},  // empty field 9 is an error
      {"100,200,3,1,0,roca.bmp,0,10,1", false, 0, 0, 0, 0, 0},        // last field without its comma
      {"100,200,3,1,0,roca.bmp,", false, 0, 0, 0, 0, 0},              // Tipo missing
      {"100,200,3,1,0,roca.bmp,0", false, 0, 0, 0, 0, 0},             // Tipo without its comma
      {"abc,200,3,1,0,roca.bmp,0,", false, 0, 0, 0, 0, 0},            // not a number
      {"2147483648,200,3,1,0,roca.bmp,0,", false, 0, 0, 0, 0, 0},     // beyond 32 bits
      {"", false, 0, 0, 0, 0, 0},                                     // blank lines are not skipped
      {"100,200,3,1,0,lava.bmp,0,", false, 0, 0, 0, 0, 0},            // image not in Graficos
  };
  for (const Case& c : cases) {
    for (Rules rules : {Rules::Game, Rules::Editor}) {
      stage::MapReadResult r = Read(std::string(c.line) + "\r\n", rules);
      SCOPED_TRACE(std::string(c.line) + (rules == Rules::Game ? " (game)" : " (editor)"));
      ASSERT_EQ(r.ok, c.ok);
      if (!c.ok) {
        EXPECT_TRUE(r.objects.empty());
        EXPECT_EQ(rules == Rules::Game ? r.error.key : r.error.text,
                  rules == Rules::Game ? "m22" : "Error loading stage.");
        continue;
      }
      ASSERT_EQ(r.objects.size(), 1u);
      const MapObject& o = r.objects[0];
      EXPECT_EQ(o.X, 100);
      EXPECT_EQ(o.Y, 200);
      EXPECT_EQ(o.Columnas, 3);
      EXPECT_EQ(o.AnimSpeed, rules == Rules::Game ? c.animGame : c.animEditor);
      EXPECT_EQ(o.Plano, c.plano);
      EXPECT_EQ(o.Alpha, c.alpha);
      EXPECT_EQ(o.TipoDraw, c.draw);
    }
  }
}

TEST(MapFile, VersionLineAgainstTheStageFormat) {
  struct Case {
    const char* version;
    int versionEditor;
    bool ok;
    const char* gameKey;
    const char* editorText;
  } cases[] = {
      {"12", 12, true, "", ""},
      {"11", 12, true, "", ""},  // an older stage keeps its old number after a save
      {"12.0", 12, true, "", ""},
      {"13", 12, false, "m13", "The version does not match."},
      {"12.5", 12, false, "m13", "The version does not match."},
      {"x", 12, false, "m22", "Error loading stage."},
      {"", 12, false, "m22", "Error loading stage."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    stage::MapReadResult game = Read("", Rules::Game, c.versionEditor, c.version);
    stage::MapReadResult editor = Read("", Rules::Editor, c.versionEditor, c.version);
    EXPECT_EQ(game.ok, c.ok);
    EXPECT_EQ(editor.ok, c.ok);
    EXPECT_EQ(game.error.key, c.gameKey);
    EXPECT_EQ(editor.error.text, c.editorText);
  }
  // An empty file has no version line either.
  EXPECT_FALSE(stage::ParseMap("", Rules::Game, 12, nullptr, IssueScope{}).ok);
}

TEST(MapFile, ObjectsBecomeSpritesOfTheirLists) {
  MapImages images = Images();
  struct Case {
    int columnas, filas, tipo;
    const char* image;
    bool animated;
    long long sprites;
    stage::MapList list;
  } cases[] = {
      {3, 2, 0, "agua.bmp", true, 6, stage::MapList::Collision},     // 4 frames: one sprite per tile
      {5, 1, 2, "roca.bmp", true, 5, stage::MapList::Destructible},  // Wall: each tile on its own
      {5, 1, 3, "roca.bmp", true, 5, stage::MapList::Destructible},  // Regenerate
      {5, 4, 1, "roca.bmp", false, 1, stage::MapList::Background},   // static scenery: one tiled sprite
      {0, 4, 2, "roca.bmp", true, 0, stage::MapList::Destructible},  // no tiles
      {-2, 4, 0, "roca.bmp", false, 1, stage::MapList::Collision},   // a fixed object of zero size
      {1, 1, 7, "roca.bmp", false, 1, stage::MapList::Background},   // unknown type: decoration
  };
  for (const Case& c : cases) {
    MapObject o;
    o.Columnas = c.columnas;
    o.Filas = c.filas;
    o.Tipo = c.tipo;
    long long frames = images.FramesOf(c.image);
    EXPECT_EQ(stage::IsAnimated(o, frames), c.animated) << c.tipo << c.image;
    EXPECT_EQ(stage::SpriteCount(o, frames), c.sprites) << c.tipo << c.image;
    EXPECT_EQ(stage::ListOf(o), c.list) << c.tipo;
  }
}

TEST(MapFile, GameKeepsSixteenBitFieldsAndRefusesHugeMaps) {
  IssueLog log;
  stage::MapReadResult r = Read("0,0,70000,1,0,roca.bmp,9,\r\n", Rules::Game, 12, "12", &log);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.objects[0].Columnas, 4464);  // 70000 wraps like the game's 16-bit field
  EXPECT_TRUE(log.Has(Outcome::ValueChanged));

  // Two walls of a million tiles each would need more sprites than any machine holds.
  stage::MapReadResult huge = Read("0,0,1000,1000,0,roca.bmp,2,\r\n0,0,1000,1000,0,roca.bmp,2,\r\n", Rules::Game);
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.error.key, "m22");
  EXPECT_TRUE(Read("0,0,1000,1000,0,roca.bmp,2,\r\n0,0,1000,1000,0,roca.bmp,2,\r\n", Rules::Editor).ok);
}

TEST(MapFile, ProblemsCarryTheirLine) {
  IssueLog log;
  Read("1,1,1,1,0,roca.bmp,0,\r\n1,1,1,1,0,roca.bmp,x,\r\n", Rules::Game, 12, "12", &log);
  ASSERT_EQ(log.Items().size(), 1u);
  EXPECT_EQ(log.Items()[0].line, 4);  // version, free text, first object, then the bad one
  EXPECT_EQ(log.Items()[0].outcome, Outcome::StageRefused);
}

TEST(MapFile, EditorWritesRoundedPositionsAndReadsThemBack) {
  MapObject a;
  a.X = 10.5;
  a.Y = -2.5;
  a.Columnas = 2;
  a.Filas = 1;
  a.Z = -3;
  a.Grafico = "peña.bmp";  // written in Windows-1252
  a.Tipo = 1;
  a.Plano = 2;
  MapObject b = a;
  b.X = 11.5;
  b.Y = 0.49;
  std::string bytes = stage::FormatMap(11, {a, b});
  EXPECT_EQ(bytes, "11\r\n\r\n10,-2,2,1,-3,pe\xF1" "a.bmp,1,0,2,255,0,\r\n12,0,2,1,-3,pe\xF1" "a.bmp,1,0,2,255,0,\r\n");

  MapImages images;
  images.Add("PEÑA.bmp", 1);
  stage::MapReadResult r = stage::ParseMap(bytes, Rules::Editor, 12, &images, IssueScope{});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.version, 11);
  ASSERT_EQ(r.objects.size(), 2u);
  EXPECT_EQ(r.objects[0].Grafico, "peña.bmp");
  EXPECT_EQ(stage::FormatMap(11, r.objects), bytes);  // read and written back: the same bytes
}
