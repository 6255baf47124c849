// Mapwright end to end, headless, driven only by scripted mouse and keys: a new stage gets air
// enemies, a ground base and a boss, then map objects on a grid; one enemy and one object are
// moved with Ctrl, an edit is undone and redone, and the stage is saved. The stage tool finds
// the saved stage clean, the game's --view-stage shows the placed objects, and opening and saving
// it again twice gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {


// Panel positions (window pixels).
constexpr const char* kNew = "760 66";
constexpr const char* kLoad = "948 38";
constexpr const char* kEnemiesTab = "776 122";

// Run 1: New stage "Nueva", a row of Enemy03 (a kind with instances; five typed in), a base, a boss; the base moved
// with Ctrl; the move undone and redone; saved.
constexpr const char* kEnemiesScript = R"(
at 3 mouse click 760 66
at 8 text "Nueva"
at 10 key PRESS Return
at 14 key PRESS Return
at 18 mouse click 776 122
at 21 mouse click 780 180
at 24 mouse click 760 106
at 28 mouse click 960 237
at 29 key DOWN Left Ctrl
at 30 key PRESS A
at 31 key UP Left Ctrl
at 32 text "5"
at 33 key PRESS Return
at 35 mouse click 870 180
at 38 mouse click 200 150
at 41 mouse click 830 155
at 44 mouse click 870 180
at 47 mouse click 400 400
at 50 mouse click 883 155
at 54 mouse click 870 180
at 58 mouse click 560 150
at 62 mouse click 600 300 right
at 66 key DOWN Left Ctrl
at 67 mouse click 404 402
at 70 key UP Left Ctrl
at 72 mouse click 300 420
at 76 key DOWN Left Ctrl
at 77 key PRESS Z
at 80 key PRESS Y
at 82 key UP Left Ctrl
at 84 key DOWN Left Ctrl
at 85 key PRESS S
at 87 key UP Left Ctrl
at 90 key PRESS Return
)";

// Run 2: the stage opened with two pictures; a 40 x 40 grid; an asteroid placed by a click, a
// rock (the second picture of the list) by a drag over three tiles; the asteroid selected by a
// plain click, then moved with Ctrl; the move undone and redone; saved.
constexpr const char* kObjectsScript = R"(
at 3 mouse click 948 38
at 8 mouse click 66 562
at 9 key DOWN Left Ctrl
at 10 key PRESS A
at 11 key UP Left Ctrl
at 12 text "40"
at 13 key PRESS Return
at 15 mouse click 147 562
at 16 key DOWN Left Ctrl
at 17 key PRESS A
at 18 key UP Left Ctrl
at 19 text "40"
at 20 key PRESS Return
at 24 mouse click 960 151
at 28 mouse click 130 330
at 30 mouse click 830 151
at 33 mouse click 780 199
at 36 mouse click 960 151
at 38 mouse down 210 250
at 39 mouse move 260 250
at 40 mouse move 365 250
at 41 mouse up 365 250
at 44 mouse click 600 300 right
at 46 mouse click 130 335
at 48 key DOWN Left Ctrl
at 49 mouse click 130 335
at 52 key UP Left Ctrl
at 54 mouse click 170 130
at 58 key DOWN Left Ctrl
at 59 key PRESS Z
at 62 key PRESS Y
at 64 key UP Left Ctrl
at 66 key DOWN Left Ctrl
at 67 key PRESS S
at 69 key UP Left Ctrl
at 72 key PRESS Return
)";

// Run 3: opened again and saved twice.
constexpr const char* kResaveScript = R"(
at 3 mouse click 948 38
at 8 key DOWN Left Ctrl
at 9 key PRESS S
at 11 key UP Left Ctrl
at 14 key PRESS Return
at 18 key DOWN Left Ctrl
at 19 key PRESS S
at 21 key UP Left Ctrl
at 24 key PRESS Return
)";

const std::vector<std::string> kStageFiles = {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini",
                                              "Info.ini"};

double Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

std::string Text(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 4;
  return line.substr(from, line.find('"', from) - from);
}

class MapwrightStage : public ::testing::Test {
protected:
  void SetUp() override {
    dist = temp / "dist";
    ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
    e2e::KeepOnlyStage(dist, "Orbita");   // so the new stage "Nueva" comes first in the editor's list
    stageDir = dist + "/Mapas/Nueva";
  }

  std::vector<std::string> Edit(const std::string& name, const char* script, int frames = 120) {
    const std::string last = std::to_string(frames);
    const std::string scriptFile = temp / (name + ".script");
    EXPECT_TRUE(platform::WriteFileBytes(scriptFile, script));
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", last, "--seed", "1", "--script",
                              scriptFile, "--trace", temp / (name + ".trace"), "--screenshot",
                              last + ":" + (temp / (name + ".png"))},
        "", 120);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return e2e::ReadLines(temp / (name + ".trace"));
  }

  std::string Files() const {
    std::string all;
    for (const std::string& f : kStageFiles) {
      std::string bytes;
      EXPECT_TRUE(platform::ReadFileBytes(stageDir + "/" + f, bytes)) << f;
      all += f + ":" + bytes + "\n";
    }
    return all;
  }

  e2e::TempFolder temp{"mapwright_stage"};
  std::string dist, stageDir;
};

TEST_F(MapwrightStage, CreatePlaceMoveUndoSaveThenCheckAndPlay) {
  // ---- enemies ----
  const auto t1 = Edit("enemies", kEnemiesScript);
  EXPECT_EQ(e2e::FindLines(t1, {"\"event\":\"stage_created\"", "\"stage\":\"Nueva\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(t1, {"\"event\":\"stage_opened\"", "\"objects\":0"}).size(), 1u);
  const auto added = e2e::FindLines(t1, {"\"event\":\"enemy_added\""});
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(Text(added[0], "picture"), "Enemy03A");
  EXPECT_EQ(Number(added[0], "count"), 5) << "Enemy03 places five in a row";
  EXPECT_EQ(Text(added[1], "picture"), "Base_01A");
  EXPECT_EQ(Text(added[2], "picture"), "Boss_01A");
  EXPECT_NE(added[2].find("\"stop\":true"), std::string::npos) << "the boss brings its stop event";
  const auto moved = e2e::FindLines(t1, {"\"event\":\"moved\"", "\"what\":\"enemy\""});
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(Number(moved[0], "x"), 300);
  EXPECT_EQ(e2e::FindLines(t1, {"\"event\":\"undo\"", "\"edit\":\"move enemy\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(t1, {"\"event\":\"redo\"", "\"edit\":\"move enemy\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(t1, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  std::string events;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/eventos.pme", events));
  EXPECT_NE(events.find(",0,300,"), std::string::npos) << "the base where it was moved to:\n" << events;
  EXPECT_NE(events.find(",9,0,0,0,0,0,0,0,1,"), std::string::npos) << "the stop names the boss, Id 1:\n" << events;

  // ---- map objects ----
  for (const char* picture : {"roca_suelo.bmp", "asteroide_peq.bmp"})
    ASSERT_EQ(std::system(("cp '" + dist + "/Mapas/Orbita/Graficos/" + picture + "' '" + stageDir + "/Graficos/'").c_str()), 0);
  const auto t2 = Edit("objects", kObjectsScript);
  EXPECT_EQ(e2e::FindLines(t2, {"\"event\":\"stage_opened\"", "\"stage\":\"Nueva\"", "\"enemies\":7"}).size(), 1u);
  const auto objects = e2e::FindLines(t2, {"\"event\":\"object_added\""});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(Text(objects[0], "picture"), "asteroide_peq.bmp");
  EXPECT_EQ(Number(objects[0], "x"), 120) << "130 on a grid of 40";
  EXPECT_EQ(Number(objects[0], "columns"), 1) << "a click places one tile";
  EXPECT_EQ(Number(objects[0], "rows"), 1);
  EXPECT_EQ(Text(objects[1], "picture"), "roca_suelo.bmp");
  EXPECT_EQ(Number(objects[1], "x"), 200);
  EXPECT_EQ(Number(objects[1], "columns"), 3) << "the drag spans three tiles";
  // The plain click selects the asteroid and moves nothing; Ctrl+click picks it up.
  const auto selected = e2e::FindLines(t2, {"\"event\":\"selected\"", "\"what\":\"object\""});
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(Number(selected[0], "frame"), 46);
  EXPECT_EQ(Number(selected[0], "index"), 0);
  const auto movedObject = e2e::FindLines(t2, {"\"event\":\"moved\"", "\"what\":\"object\""});
  ASSERT_EQ(movedObject.size(), 1u);
  EXPECT_GT(Number(movedObject[0], "frame"), 52);
  EXPECT_EQ(Number(movedObject[0], "x"), 160);
  EXPECT_EQ(Number(movedObject[0], "rows"), 1) << "put down by a click: its size kept";
  EXPECT_EQ(e2e::FindLines(t2, {"\"event\":\"undo\"", "\"edit\":\"move object\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(t2, {"\"event\":\"redo\"", "\"edit\":\"move object\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(t2, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  const std::string saved = Files();

  // ---- the stage tool and the game ----
  const e2e::RunResult check = e2e::RunProgram(dist + "/skarnid-stage", {"check", stageDir});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("0 problem(s)"), std::string::npos) << check.output;

  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  const e2e::RunResult play = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--view-stage", "Nueva", "--fixed-step", "20", "--seed", "5", "--frames",
                                "12", "--screenshot", "10:" + (temp / "play.png"), "--trace", temp / "play.trace"},
      "", 120);
  EXPECT_EQ(play.exitCode, 0) << play.output;
  const auto playTrace = e2e::ReadLines(temp / "play.trace");
  const auto view = e2e::FindLines(playTrace, {"\"event\":\"stage_view\""});
  ASSERT_EQ(view.size(), 1u);
  const double ox = Number(view[0], "origin_x"), oy = Number(view[0], "origin_y");
  e2e::Picture shot, rock, asteroid;
  ASSERT_TRUE(shot.Load(temp / "play.png"));
  ASSERT_TRUE(rock.Load(stageDir + "/Graficos/roca_suelo.bmp"));
  ASSERT_TRUE(asteroid.Load(stageDir + "/Graficos/asteroide_peq.bmp"));
  // The object pictures where the editor put them: the moved asteroid at (160, y) and three rock
  // tiles from x 200; the pixels of each picture (not its key colour) seen on the screen.
  auto seen = [&](const e2e::Picture& p, double worldX, double worldY) {
    const uint32_t key = p.Pixel(0, p.Height() - 1);
    int opaque = 0, same = 0;
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x) {
        if (p.Pixel(x, y) == key) continue;
        ++opaque;
        same += shot.Pixel(static_cast<int>(std::floor(worldX + ox)) + x, static_cast<int>(std::floor(worldY + oy)) + y) ==
                p.Pixel(x, y);
      }
    return opaque ? static_cast<double>(same) / opaque : 0;
  };
  const double asteroidY = Number(movedObject[0], "y"), rockY = Number(objects[1], "y");
  EXPECT_GT(seen(asteroid, 160, asteroidY), 0.8);
  for (int i = 0; i < 3; ++i) EXPECT_GT(seen(rock, 200 + i * rock.Width(), rockY), 0.8) << "rock tile " << i;

  // ---- opened again and saved twice: the same bytes ----
  const auto t3 = Edit("resave", kResaveScript);
  const auto saves = e2e::FindLines(t3, {"\"event\":\"stage_saved\"", "\"ok\":true"});
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(Text(saves[0], "digest"), Text(saves[1], "digest"));
  EXPECT_EQ(Files(), saved);
  EXPECT_FALSE(platform::DirectoryExists(dist + "/Temp")) << "emptied when the editor closes";
}

}  // namespace

namespace {

// Load the first stage of the list, answer its message, then try to save: with no stage open
// the save is refused, so nothing was left half-open.
constexpr const char* kLoadBadScript = R"(
at 3 mouse click 948 38
at 8 key PRESS Return
at 11 key DOWN Left Ctrl
at 12 key PRESS S
at 14 key UP Left Ctrl
at 17 key PRESS Return
)";

}  // namespace

TEST_F(MapwrightStage, MalformedStagesAreRefusedAndNothingStaysOpen) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // relative path, bytes
    const char* message;
  } cases[] = {
      {"format 2", {{"Config.ini", "[Configuracion]\r\nVersionEditor=2\r\n"}, {"Info.ini", ""}, {"mapa.pmg", "2\r\n\r\n"}},
       "earlier version"},
      {"map newer than the stage",
       {{"Config.ini", "[Configuracion]\r\nVersionEditor=12\r\n"}, {"Info.ini", ""}, {"mapa.pmg", "13\r\n\r\n"}},
       "The version does not match."},
      {"map naming a missing picture",
       {{"Config.ini", "[Configuracion]\r\nVersionEditor=12\r\n"}, {"Info.ini", ""},
        {"mapa.pmg", "12\r\n\r\n10,10,1,1,0,nada.bmp,0,\r\n"}},
       "Error loading stage."},
      {"junk everywhere",
       {{"Config.ini", std::string("\xff\xfe[\x00\x01", 5)}, {"Info.ini", "\x80\x81"}, {"mapa.pmg", "\x01,\x02,,,"},
        {"eventos.pme", "abc,\r\n"}},
       "earlier version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "aaa" sorts before Orbita: the first stage of the list.
    const std::string dir = dist + "/Mapas/aaa";
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    ASSERT_TRUE(platform::CreateDirectories(dir));
    for (const auto& [file, bytes] : c.files) ASSERT_TRUE(platform::WriteFileBytes(dir + "/" + file, bytes));
    const auto t = Edit("bad", kLoadBadScript, 24);
    EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"stage_open_failed\"", "\"stage\":\"aaa\""}).size(), 1u);
    EXPECT_TRUE(e2e::FindLines(t, {"\"event\":\"stage_opened\""}).empty());
    const auto boxes = e2e::FindLines(t, {"\"event\":\"message_box\""});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("First you have to load a stage."), std::string::npos) << boxes[1];
    EXPECT_TRUE(e2e::FindLines(t, {"\"event\":\"quit\""}).size() == 1);
  }
}

TEST_F(MapwrightStage, UnsavedChangesAreAskedAboutUntilUndone) {
  // Orbita opened, its first object deleted with the Delete key; closing and loading again are
  // both asked about and refused (Escape); undoing the delete makes the stage saved again, and
  // the next close ends the editor without a question.
  const auto t = Edit("unsaved", R"(
at 3 mouse click 948 38
at 8 mouse move 300 200
at 9 key PRESS Delete
at 12 quit
at 15 key PRESS Escape
at 17 mouse click 948 38
at 21 key PRESS Escape
at 24 key DOWN Left Ctrl
at 25 key PRESS Z
at 26 key UP Left Ctrl
at 29 quit
)", 60);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"stage_opened\"", "\"stage\":\"Orbita\""}).size(), 1u);
  const auto boxes = e2e::FindLines(t, {"\"event\":\"message_box\""});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("Exit without saving the stage ?"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("If you load another stage you will lose the changes"), std::string::npos) << boxes[1];
  EXPECT_EQ(Number(boxes[0], "button"), 3) << "answered no (Yes, Save and exit, No)";
  EXPECT_EQ(Number(boxes[1], "button"), 2) << "answered no";
  const auto undo = e2e::FindLines(t, {"\"event\":\"undo\"", "\"edit\":\"delete object\"", "\"saved\":true"});
  EXPECT_EQ(undo.size(), 1u);
  const auto quit = e2e::FindLines(t, {"\"event\":\"quit\""});
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_LT(Number(quit[0], "frame"), 35) << "closed by the second quit, not by the frame limit";
  std::string map;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/Orbita/mapa.pmg", map));
  std::string shipped;
  ASSERT_TRUE(platform::ReadFileBytes(e2e::DistDir() + "/Mapas/Orbita/mapa.pmg", shipped));
  EXPECT_EQ(map, shipped) << "nothing was saved";
}

namespace {

// Every file of a folder and its sub-folders (relative name -> bytes).
void ReadFolder(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>* out) {
  for (const std::string& name : platform::ListFiles(dir, "")) {
    std::string bytes;
    platform::ReadFileBytes(dir + "/" + name, bytes);
    (*out)[prefix + name] = bytes;
  }
  for (const std::string& name : platform::ListDirectories(dir)) ReadFolder(dir + "/" + name, prefix + name + "/", out);
}

}  // namespace

// Opening and saving each shipped stage in Mapwright, without an edit, changes no byte of any
// of its files, and the stage tool finds it as it was.
TEST_F(MapwrightStage, OpenAndSaveOfEveryShippedStageChangesNoByte) {
  const std::string all = temp / "all";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + all + "'").c_str()), 0);
  const std::vector<std::string> stages = platform::ListDirectories(all + "/Mapas");
  ASSERT_GE(stages.size(), 6u);
  for (const std::string& stageName : stages) {
    SCOPED_TRACE(stageName);
    // A program folder whose only stage is this one (the first of the editor's list).
    const std::string root = temp / ("root_" + stageName);
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/Mapas' && for f in '" + all + "'/*; do [ \"$(basename \"$f\")\" = Mapas ] || ln -s \"$f\" '" +
                           root + "'/; done && ln -s '" + all + "/Mapas/" + stageName + "' '" + root + "/Mapas/'")
                              .c_str()),
              0);
    std::map<std::string, std::string> before, after;
    ReadFolder(all + "/Mapas/" + stageName, "", &before);
    const std::string script = temp / "resave_shipped.script";
    ASSERT_TRUE(platform::WriteFileBytes(script, kResaveScript));
    const std::string trace = temp / ("resave_" + stageName + ".trace");
    const e2e::RunResult run = e2e::RunProgram(
        all + "/Mapwright", {"--root", root, "--fixed-step", "30", "--frames", "30", "--script", script, "--trace", trace},
        "", 120);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto lines = e2e::ReadLines(trace);
    ASSERT_EQ(e2e::FindLines(lines, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 2u) << run.output;
    ReadFolder(all + "/Mapas/" + stageName, "", &after);
    EXPECT_EQ(after.size(), before.size()) << "no file more, none less";
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after[name] == bytes) << name << " changed";
  }
}
