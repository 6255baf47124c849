// Mapwright headless with scripted mouse and keys: navigation and work on several at once (a
// rectangle selection, copy, a nudge undone, the view moved by keys and by a middle-button drag,
// a paste at the end of the stage, cut); test play; a refused date; a boss core's shared picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "tests/e2e/e2e_support.h"

namespace {

double Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

constexpr const char* kScript = R"(
at 3 mouse click 948 38
at 14 key DOWN Left Shift
at 15 mouse down 8 8
at 16 mouse move 300 200
at 17 mouse move 712 470
at 20 mouse up 712 470
at 21 key UP Left Shift
at 22 key DOWN Left Ctrl
at 23 key PRESS C
at 25 key UP Left Ctrl
at 27 key PRESS Right
at 29 key DOWN Left Ctrl
at 30 key PRESS Z
at 32 key UP Left Ctrl
at 34 key PRESS PageDown
at 36 key PRESS Home
at 38 mouse down 400 300 middle
at 39 mouse move 350 300
at 40 mouse move 300 300
at 41 mouse up 300 300 middle
at 43 key PRESS End
at 45 mouse move 100 300
at 46 key DOWN Left Ctrl
at 47 key PRESS V
at 49 key UP Left Ctrl
at 51 key DOWN Left Ctrl
at 52 key PRESS X
at 54 key UP Left Ctrl
at 56 key PRESS Escape
at 58 mouse click 316 497
)";

}  // namespace

TEST(MapwrightNavigation, SelectCopyNudgePanPasteCut) {
  e2e::TempFolder temp("mapwright_navigation");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script", kScript));
  const std::string shot = temp / "selection.png";
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "62", "--seed", "1", "--script",
                            temp / "run.script", "--trace", temp / "run.trace", "--screenshot", "22:" + shot},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto t = e2e::ReadLines(temp / "run.trace");

  const auto selection = e2e::FindLines(t, {"\"event\":\"selection\""});
  ASSERT_EQ(selection.size(), 1u);
  const double objects = Number(selection[0], "objects"), enemies = Number(selection[0], "enemies");
  EXPECT_GT(objects + enemies, 1) << "the rectangle over the whole view takes several";
  const auto copied = e2e::FindLines(t, {"\"event\":\"copied\""});
  ASSERT_EQ(copied.size(), 2u);  // Ctrl+C, and Ctrl+X takes a copy too
  EXPECT_EQ(Number(copied[0], "objects"), objects);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"undo\"", "\"edit\":\"nudge\""}).size(), 1u) << "the nudge is one edit";

  // Page Down moves the view a width on, Home back to 0, the middle drag 100 pixels on.
  const auto views = e2e::FindLines(t, {"\"event\":\"view\""});
  ASSERT_GE(views.size(), 4u);
  EXPECT_EQ(Number(views[0], "origin_x"), -720);
  EXPECT_EQ(Number(views[1], "origin_x"), 0);
  EXPECT_EQ(Number(views.back(), "origin_y"), 0);
  bool panned = false;
  for (const std::string& v : views) panned = panned || Number(v, "origin_x") == -100;
  EXPECT_TRUE(panned) << "the middle-button drag of 100 pixels";

  // The paste lands at the pointer, at the stage's end, and is selected; Ctrl+X cuts it again.
  const auto pasted = e2e::FindLines(t, {"\"event\":\"pasted\""});
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(Number(pasted[0], "objects"), objects);
  EXPECT_EQ(Number(pasted[0], "enemies"), enemies);
  EXPECT_GT(Number(pasted[0], "dx"), 1000);
  EXPECT_EQ(Number(copied[1], "objects"), objects);

  // A click in the middle of the minimap moves the view to about the middle of the stage.
  EXPECT_GT(Number(views.back(), "origin_x"), -12000);
  EXPECT_LT(Number(views.back(), "origin_x"), -2000) << "the minimap click moved the view";

  // The picture: the rectangle and the selection outlined (white and cyan pixels in the view).
  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot));
  const int cyan = picture.Count(0, 0, 720, 480, [](uint32_t p) { return p == 0x40E0FF; });
  EXPECT_GT(cyan, 100) << "the selection is outlined";
}

// F5 saves the document into a copy of the stage and starts the game on it from the view's
// position; the copy goes when the editor closes. The game's --from starts the test play there.
TEST(MapwrightTestPlay, StartsTheGameFromTheView) {
  e2e::TempFolder temp("mapwright_test_play");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  std::string before;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/Orbita/eventos.pme", before));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                       "at 3 mouse click 948 38\n"
                                       "at 8 mouse move 300 200\nat 9 key PRESS Delete\n"  // an unsaved edit
                                       "at 12 key PRESS PageDown\nat 14 key PRESS PageDown\n"
                                       "at 16 key PRESS F5\n"));
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "40", "--script", temp / "run.script",
                            "--trace", temp / "run.trace", "--screenshot", "30:" + (temp / "edit.png")},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto t = e2e::ReadLines(temp / "run.trace");
  const auto play = e2e::FindLines(t, {"\"event\":\"test_play\"", "\"stage\":\"Orbita~test\"", "\"ok\":true"});
  ASSERT_EQ(play.size(), 1u) << run.output;
  EXPECT_EQ(Number(play[0], "from"), 1440);
  EXPECT_FALSE(platform::DirectoryExists(dist + "/Mapas/Orbita~test")) << "the copy goes with the editor";
  std::string after;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/Orbita/eventos.pme", after));
  EXPECT_EQ(after, before) << "the stage itself is not saved by a test play";

  // The game's test play from 1440: the ship flies from there (the run is cut before the stage ends).
  const e2e::RunResult game = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--play-stage", "Orbita", "--from", "1440", "--fixed-step", "20",
                                "--frames", "8", "--trace", temp / "play.trace"},
      "", 120);
  EXPECT_EQ(game.exitCode, 1) << "not cleared\n" << game.output;
  const auto start = e2e::FindLines(e2e::ReadLines(temp / "play.trace"), {"\"event\":\"test_play_start\""});
  ASSERT_EQ(start.size(), 1u) << game.output;
  EXPECT_EQ(Number(start[0], "origin_x"), -1440);
  EXPECT_GT(Number(start[0], "ship_x"), 1340);
  const e2e::RunResult bad = e2e::RunProgram(dist + "/SkarnidOnline", {"--root", dist, "--from", "10"}, "", 30);
  EXPECT_EQ(bad.exitCode, 2) << "--from without --play-stage";
}

// An impossible date typed on the Info tab is refused with a word, not silently.
TEST(MapwrightFixes, AnImpossibleDateIsSaidSo) {
  e2e::TempFolder temp("mapwright_date");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                       "at 3 mouse click 948 38\n"
                                       "at 8 mouse click 870 96\n"       // the Info tab
                                       "at 10 mouse click 860 152\n"     // the chooser
                                       "at 13 mouse click 760 294\n"     // Date Creation
                                       "at 16 mouse click 900 181\n"
                                       "at 18 key DOWN Left Ctrl\nat 19 key PRESS A\nat 21 key UP Left Ctrl\n"
                                       "at 22 text \"2026-02-30\"\n"
                                       "at 23 key PRESS Return\n"
                                       "at 27 key PRESS Return\n"));
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "32", "--script", temp / "run.script",
                            "--trace", temp / "run.trace"},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto boxes = e2e::FindLines(e2e::ReadLines(temp / "run.trace"), {"\"event\":\"message_box\""});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("2026-02-30\\\" is not a date"), std::string::npos) << boxes[0];
}

// The boss dialog offers the shared pictures for a core: chosen, the picture is named by GfxCore
// and copied into the stage's Enemigos folder when the stage is saved, so the game finds it; the
// dialog's edit undone before the save leaves no file behind.
TEST(MapwrightFixes, ABossCoreTakesASharedPictureCopiedAtTheSave) {
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "undone" : "kept");
    e2e::TempFolder temp("mapwright_core");
    const std::string dist = temp / "dist";
    ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
    e2e::KeepOnlyStage(dist, "Orbita");
    const std::string enemigos = dist + "/Mapas/Orbita/Enemigos/";
    const auto bossFiles = [&] {
      std::vector<std::string> files;
      for (const std::string& f : platform::ListFiles(enemigos, ".bmp"))
        if (f.rfind("Bos", 0) == 0) files.push_back(f);
      return files;
    };
    ASSERT_TRUE(bossFiles().empty());
    ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                         std::string("at 3 mouse click 948 38\n"
                                                     "at 8 mouse click 776 122\n"     // the Enemies tab
                                                     "at 11 mouse click 883 155\n"    // Boss
                                                     "at 14 mouse click 937 180\n"    // Edit B.
                                                     "at 22 mouse click 340 156\n"    // core 1's picture list
                                                     "at 25 mouse click 300 203\n"    // the first shared picture
                                                     "at 28 mouse click 938 565\n") + // Ok
                                             (undo ? "at 30 key DOWN Left Ctrl\nat 31 key PRESS Z\nat 32 key UP Left Ctrl\n"
                                                   : "") +
                                             "at 32 key DOWN Left Ctrl\nat 33 key PRESS S\nat 35 key UP Left Ctrl\n"
                                             "at 38 key PRESS Return\n"));
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "42", "--script", temp / "run.script",
                              "--trace", temp / "run.trace", "--screenshot", "24:" + (temp / "list.png")},
        "", 120);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto t = e2e::ReadLines(temp / "run.trace");
    ASSERT_EQ(e2e::FindLines(t, {"\"event\":\"boss_dialog\"", "\"ok\":true"}).size(), 1u);
    ASSERT_EQ(e2e::FindLines(t, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
    std::string ini;
    ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/Orbita/Enemigos.ini", ini));
    const size_t at = ini.find("GfxCore1=");
    if (undo) {
      EXPECT_EQ(at, std::string::npos) << ini;
      EXPECT_TRUE(bossFiles().empty()) << "an undone choice copied " << bossFiles().front();
      continue;
    }
    ASSERT_NE(at, std::string::npos) << ini;
    const std::string picture = ini.substr(at + 9, ini.find('\r', at) - at - 9);
    EXPECT_EQ(picture.rfind("Bos", 0), 0u) << picture;
    const std::vector<std::string> copied = bossFiles();
    EXPECT_NE(std::find(copied.begin(), copied.end(), picture), copied.end()) << picture;
  }
}

// The Info tab shows the stage's preview picture, not only its name.
TEST(MapwrightFixes, TheInfoTabShowsThePreview) {
  e2e::TempFolder temp("mapwright_preview");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script", "at 3 mouse click 948 38\nat 8 mouse click 870 96\n"));
  const std::string shot = temp / "info.png";
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright",
      {"--root", dist, "--fixed-step", "30", "--frames", "14", "--script", temp / "run.script", "--screenshot", "12:" + shot},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  e2e::Picture picture, preview;
  ASSERT_TRUE(picture.Load(shot));
  ASSERT_TRUE(preview.Load(dist + "/Mapas/Orbita/preview.bmp"));
  // The preview's pixels, somewhere under the summary on the panel.
  int found = 0;
  for (int y = 340; y < 460 && !found; ++y)
    for (int x = 722; x < 800 && !found; ++x) {
      int same = 0;
      for (int i = 0; i < 40; ++i) same += picture.Pixel(x + i, y + 40) == preview.Pixel(i, 40);
      if (same >= 38) found = 1;
    }
  EXPECT_TRUE(found) << "the preview picture is not on the Info tab";
}

// Entering a field of a boss dialog's row shows that row's picture in the dialog's preview box.
TEST(MapwrightFixes, EnteringADialogRowShowsItsPicture) {
  e2e::TempFolder temp("mapwright_row_picture");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                       "at 3 mouse click 948 38\nat 8 mouse click 776 122\n"
                                       "at 11 mouse click 883 155\nat 14 mouse click 937 180\n"
                                       "at 22 mouse click 145 184\n"));  // core 2's X field
  const std::string before = temp / "before.png", after = temp / "after.png";
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "28", "--script", temp / "run.script",
                            "--screenshot", "20:" + before, "--screenshot", "26:" + after},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  e2e::Picture a, b;
  ASSERT_TRUE(a.Load(before));
  ASSERT_TRUE(b.Load(after));
  // The preview box under the rows (the dialog's lower left).
  int changed = 0;
  for (int y = 481; y < 556; ++y)
    for (int x = 30; x < 620; ++x) changed += a.Pixel(x, y) != b.Pixel(x, y);
  EXPECT_GT(changed, 200) << "no picture appeared in the preview box";
}

// The keyboard of the panel: letters typed into the open stage list find the stage (Backspace
// takes one back, Enter loads it); Enter in an Info field stores it and the field chooser stays
// on it; Tab stores a field and leaves it (the next key reaches the map); F1 lists the keys.
TEST(MapwrightFixes, TypeToFindEnterStaysTabLeavesF1Lists) {
  e2e::TempFolder temp("mapwright_keys");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  const auto type = [](int frame, const std::string& text, const std::string& last) {
    const auto at = [&](int f) { return "at " + std::to_string(frame + f) + " "; };
    return at(0) + "mouse click 900 181\n" + at(2) + "key DOWN Left Ctrl\n" + at(3) + "key PRESS A\n" + at(4) +
           "key UP Left Ctrl\n" + at(5) + "text \"" + text + "\"\n" + at(6) + "key PRESS " + last + "\n";
  };
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                       "at 3 mouse click 800 38\n"   // the stage list
                                       "at 6 text \"nx\"\n"
                                       "at 8 key PRESS Backspace\n"
                                       "at 10 text \"u\"\n"
                                       "at 12 key PRESS Return\n"
                                       "at 25 mouse click 870 96\n" +  // the Info tab (Name)
                                           type(28, "Uno", "Return") + type(38, "Dos", "Return") +
                                           type(48, "Tres", "Tab") +
                                           "at 58 key PRESS End\n"
                                           "at 62 key PRESS F1\n"
                                           "at 66 key PRESS Return\n"));
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "72", "--script", temp / "run.script",
                            "--trace", temp / "run.trace"},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto t = e2e::ReadLines(temp / "run.trace");
  for (const char* search : {"\"n\"", "\"nx\"", "\"nu\""})
    EXPECT_FALSE(e2e::FindLines(t, {"\"name\":\"stage_search\"", search}).empty()) << search;
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"stage_opened\"", "\"stage\":\"Nucleo\""}).size(), 1u);
  for (const char* value : {"\"Uno\"", "\"Dos\"", "\"Tres\""})
    EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"field\"", "\"name\":\"Name\"", value}).size(), 1u)
        << value << " was not stored as the name";
  const auto views = e2e::FindLines(t, {"\"event\":\"view\""});
  ASSERT_FALSE(views.empty()) << "End after Tab did not reach the map";
  EXPECT_LT(Number(views.back(), "origin_x"), -1000) << views.back();
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"message_box\"", "Keys of Mapwright", "F5  test play"}).size(), 1u);
}

namespace {

// The map objects of a mapa.pmg: each line's fields.
std::vector<std::vector<std::string>> MapObjects(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  const std::vector<std::string> lines = e2e::ReadLines(path);
  for (size_t i = 2; i < lines.size(); ++i)
    if (lines[i].find(',') != std::string::npos) out.push_back(platform::Split(lines[i], ','));
  return out;
}

}  // namespace

// The depth of new objects follows the picture chosen (the plane its objects are mostly on), and
// changing an object's depth keeps it where it is on screen at the view's scroll.
TEST(MapwrightFixes, DepthFollowsThePictureAndKeepsTheObjectInPlace) {
  e2e::TempFolder temp("mapwright_depth");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  const std::string map = dist + "/Mapas/Orbita/mapa.pmg";
  const auto before = MapObjects(map);
  ASSERT_GT(before.size(), 10u);
  ASSERT_EQ(before[0][5], "asteroide_peq.bmp");
  ASSERT_EQ(before[0][8], "3") << "the first object is scenery on plane 3";
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                       "at 3 mouse click 948 38\n"      // Load: object 0 selected
                                       "at 8 mouse click 670 497\n"     // the scroll position
                                       "at 10 key DOWN Left Ctrl\nat 11 key PRESS A\nat 12 key UP Left Ctrl\n"
                                       "at 13 text \"400\"\nat 14 key PRESS Return\n"
                                       "at 18 mouse click 789 391\n"    // its depth: 1 (plane 0)
                                       "at 21 mouse click 830 151\n"    // the picture list
                                       "at 24 mouse click 780 199\n"    // its second picture
                                       "at 27 mouse click 960 151\n"    // Add
                                       "at 30 mouse click 300 300\n"    // placed
                                       "at 33 mouse click 600 300 right\n"
                                       "at 35 mouse click 830 151\n"
                                       "at 38 mouse click 780 237\n"    // the fourth picture
                                       "at 41 mouse click 960 151\n"
                                       "at 44 mouse click 400 300\n"
                                       "at 47 key DOWN Left Ctrl\nat 48 key PRESS S\nat 49 key UP Left Ctrl\n"
                                       "at 52 key PRESS Return\n"));
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", "56", "--script", temp / "run.script",
                            "--trace", temp / "run.trace"},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto t = e2e::ReadLines(temp / "run.trace");
  ASSERT_EQ(e2e::FindLines(t, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  const auto after = MapObjects(map);
  ASSERT_EQ(after.size(), before.size() + 2);
  // Plane 3 at scroll 400 drew it at 282 + 3/4 x 400 = 582: on plane 0 it stays there.
  EXPECT_EQ(after[0][8], "0");
  EXPECT_EQ(after[0][0], "582");
  // Each new object on the plane its picture's objects are mostly on.
  const auto chosen = e2e::FindLines(t, {"\"event\":\"field\"", "\"name\":\"object_picture\""});
  ASSERT_EQ(chosen.size(), 2u);
  std::vector<std::string> planes;
  for (size_t n = 0; n < 2; ++n) {
    const size_t at = chosen[n].find("\"value\":\"") + 9;
    const std::string picture = chosen[n].substr(at, chosen[n].find('"', at) - at);
    std::map<std::string, int> count;
    for (const auto& o : before)
      if (o[5] == picture) ++count[o[8]];
    std::string usual = "0";
    for (const auto& [plane, n2] : count)
      if (n2 > count[usual]) usual = plane;
    const auto& placed = after[before.size() + n];
    EXPECT_EQ(placed[5], picture);
    EXPECT_EQ(placed[8], usual) << picture;
    planes.push_back(usual);
  }
  EXPECT_NE(planes[0], planes[1]) << "the two pictures should lie on different planes for this test";
}
