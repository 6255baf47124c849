// Mapwright headless with scripted mouse and keys: navigation and work on several at once (a
// rectangle selection, copy, a nudge undone, the view moved by keys and by a middle-button drag,
// a paste at the end of the stage, cut); test play; a refused date; a boss core's shared picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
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

// The boss dialog offers the shared pictures for a core: chosen, the picture is copied into the
// stage's Enemigos folder and named by GfxCore, so the game finds it.
TEST(MapwrightFixes, ABossCoreTakesASharedPicture) {
  e2e::TempFolder temp("mapwright_core");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script",
                                       "at 3 mouse click 948 38\n"
                                       "at 8 mouse click 776 122\n"     // the Enemies tab
                                       "at 11 mouse click 883 155\n"    // Boss
                                       "at 14 mouse click 937 180\n"    // Edit B.
                                       "at 22 mouse click 340 156\n"    // core 1's picture list
                                       "at 25 mouse click 300 203\n"    // the first shared picture
                                       "at 28 mouse click 938 565\n"    // Ok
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
  ASSERT_NE(at, std::string::npos) << ini;
  const std::string picture = ini.substr(at + 9, ini.find('\r', at) - at - 9);
  EXPECT_EQ(picture.rfind("Bos", 0), 0u) << picture;
  EXPECT_TRUE(platform::FileExists(dist + "/Mapas/Orbita/Enemigos/" + picture)) << picture;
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
  for (int y = 470; y < 545; ++y)
    for (int x = 30; x < 620; ++x) changed += a.Pixel(x, y) != b.Pixel(x, y);
  EXPECT_GT(changed, 200) << "no picture appeared in the preview box";
}
