// Mapwright on a real desktop (Xvfb + openbox) with real X key and mouse events from xdotool,
// as an author works: quick key taps (shorter than a frame) in a message box and a field, Ctrl+S
// then a click in add mode, and Alt+F4 with unsaved changes, which must ask and wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/x_display.h"

namespace {

using namespace std::chrono_literals;

class MapwrightDesktop : public ::testing::Test {
protected:
  void SetUp() override {
    if (e2e::FindProgram("Xvfb").empty() || e2e::FindProgram("openbox").empty() ||
        e2e::FindProgram("xdotool").empty())
      GTEST_SKIP() << "Xvfb, openbox and xdotool are needed for a real desktop (scripts/setup.sh installs them)";
    display = std::make_unique<e2e::XDisplay>();
    ASSERT_FALSE(display->Name().empty()) << display->Missing();
    dist = temp / "dist";
    ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
    e2e::KeepOnlyStage(dist, "Orbita");
  }

  // Runs xdotool on the test's display; its output.
  std::string XDo(const std::string& args) {
    const std::string out = temp / "xdotool.out";
    const std::string command = "DISPLAY=" + display->Name() + " xdotool " + args + " > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << args;
    std::string text;
    platform::ReadFileBytes(out, text);
    return text;
  }

  // Waits until the trace has a line with every fragment (up to 20 s); false when it never came.
  bool WaitFor(std::initializer_list<std::string_view> fragments, size_t count = 1) {
    for (int i = 0; i < 200; ++i) {
      if (e2e::FindLines(e2e::ReadLines(trace), fragments).size() >= count) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // Clicks the window at (x, y) of its client area.
  void Click(const std::string& window, int x, int y) {
    XDo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }

  e2e::TempFolder temp{"mapwright_desktop"};
  std::unique_ptr<e2e::XDisplay> display;
  std::string dist, trace;
};

TEST_F(MapwrightDesktop, QuickKeysCtrlSaveThenAddAndAltF4Asks) {
  trace = temp / "run.trace";
  // The script only opens Orbita and enters adding an object; everything after is real X input.
  const std::string script = temp / "open.script";
  ASSERT_TRUE(platform::WriteFileBytes(script, "at 3 mouse click 948 38\nat 20 mouse click 960 151\n"));
  e2e::RunningProgram editor(dist + "/Mapwright", {"--root", dist, "--script", script, "--trace", trace}, "",
                             {"DISPLAY=" + display->Name(), "SDL_VIDEODRIVER=x11"});
  ASSERT_TRUE(WaitFor({"\"event\":\"stage_opened\"", "\"stage\":\"Orbita\""})) << editor.OutputSoFar();
  ASSERT_TRUE(WaitFor({"\"event\":\"mouse\"", "\"x\":960", "\"action\":\"up\""}));
  std::string window = XDo("search --sync --name \"Mapwright for Skarnid Online\"");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  XDo("windowactivate --sync " + window);
  std::this_thread::sleep_for(300ms);

  // Ctrl+S says so on the status line, no box to answer.
  XDo("key --window " + window + " ctrl+s");
  ASSERT_TRUE(WaitFor({"\"event\":\"status\"", "saved."}));
  ASSERT_TRUE(WaitFor({"\"event\":\"stage_saved\"", "\"ok\":true"}));
  EXPECT_TRUE(e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"message_box\""}).empty());

  // "Scan" asks; a quick Enter (far shorter than the editor's frame) answers the box.
  Click(window, 1012, 152);
  std::this_thread::sleep_for(500ms);
  XDo("key --window " + window + " Return");
  ASSERT_TRUE(WaitFor({"\"event\":\"message_box\"", "Scan for new graphs", "\"button\":1"}))
      << "a quick Enter answers the message box";

  // After the box, a click in add mode still places the object.
  const size_t before = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"object_added\""}).size();
  Click(window, 300, 300);
  EXPECT_TRUE(WaitFor({"\"event\":\"object_added\""}, before + 1)) << "the click after Ctrl+S placed nothing";

  // A quick Enter commits a field: the horizontal grid.
  Click(window, 66, 562);
  std::this_thread::sleep_for(200ms);
  // Each key a quick tap (far shorter than a frame), the taps a person's pace apart.
  XDo("key --window " + window + " ctrl+a");
  std::this_thread::sleep_for(200ms);
  XDo("type --delay 150 --window " + window + " 24");
  std::this_thread::sleep_for(200ms);
  XDo("key --window " + window + " Return");
  EXPECT_TRUE(WaitFor({"\"event\":\"field\"", "\"name\":\"grid_x\"", "\"value\":24"})) << "Enter did not commit";

  // The wheel zooms toward the pointer, and back at 100 % the view's top is the map's top.
  XDo("mousemove --window " + window + " 600 400 click 4");
  ASSERT_TRUE(WaitFor({"\"event\":\"zoom\"", "\"tenths\":9,"}));
  XDo("mousemove --window " + window + " 600 400 click 5");
  ASSERT_TRUE(WaitFor({"\"event\":\"zoom\"", "\"tenths\":10,"}));
  const auto zooms = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"zoom\""});
  EXPECT_NE(zooms.front().find("\"origin_x\":-60,"), std::string::npos) << zooms.front();  // 600 x (1 - 0.9)
  EXPECT_NE(zooms.back().find("\"origin_y\":0"), std::string::npos) << zooms.back();

  // Alt+F4 with unsaved changes asks, and waits for the answer.
  XDo("key --window " + window + " alt+F4");
  std::this_thread::sleep_for(1500ms);
  const auto lines = e2e::ReadLines(trace);
  EXPECT_TRUE(e2e::FindLines(lines, {"\"event\":\"quit\""}).empty()) << "the editor closed without asking";
  EXPECT_TRUE(e2e::FindLines(lines, {"\"event\":\"message_box\"", "Exit without saving"}).empty())
      << "the question was answered by itself";
  XDo("key --window " + window + " Return");  // "Yes"
  const e2e::RunResult run = editor.Wait(20);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"message_box\"", "Exit without saving", "\"button\":1"})
                .size(),
            1u);
}

// The window grows: resized to its smallest size and then maximised by a double click on its
// title bar, the view takes the room (the map magnified to fill it), the panel keeps its width and
// stays whole, the footer its height, and a strip is left along the bottom. Looked at in the
// screenshots kept in the test's folder (layout_*.png).
TEST_F(MapwrightDesktop, WindowGrowsTheMapTakesTheRoomThePanelStaysWhole) {
  trace = temp / "layout.trace";
  const std::string script = temp / "open.script";
  ASSERT_TRUE(platform::WriteFileBytes(script, "at 3 mouse click 948 38\n"));
  e2e::RunningProgram editor(dist + "/Mapwright",
                             {"--root", dist, "--script", script, "--trace", trace, "--screenshot",
                              "300:" + temp / "layout_small.png", "--screenshot", "600:" + temp / "layout_max.png"},
                             "", {"DISPLAY=" + display->Name(), "SDL_VIDEODRIVER=x11"});
  ASSERT_TRUE(WaitFor({"\"event\":\"stage_opened\"", "\"stage\":\"Orbita\""})) << editor.OutputSoFar();
  std::string window = XDo("search --sync --name \"Mapwright for Skarnid Online\"");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  XDo("windowsize --sync " + window + " 1120 640");
  ASSERT_TRUE(WaitFor({"\"event\":\"layout\"", "\"width\":1120,\"height\":640,\"view_w\":720,\"view_h\":458"}));
  // (The screenshot frames come a few seconds on; a busy machine may take longer.)
  ASSERT_TRUE(WaitFor({"\"event\":\"screenshot\"", "layout_small.png"}) ||
              WaitFor({"\"event\":\"screenshot\"", "layout_small.png"}) ||
              WaitFor({"\"event\":\"screenshot\"", "layout_small.png"}));
  // Maximised: openbox maximises a window whose title bar is double-clicked.
  const std::string geometry = XDo("getwindowgeometry " + window);
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Position: ") + 10, "%d,%d", &x, &y), 2) << geometry;
  // (xdotool reports the client's corner a frame's height lower than it is: the title bar lies
  // about 20 to 30 pixels above the reported y.)
  bool maximised = false;
  for (int above = 27; above <= 35 && !maximised; above += 8) {
    XDo("mousemove " + std::to_string(x + 300) + " " + std::to_string(std::max(1, y - above)) +
        " click --repeat 2 --delay 100 1");
    maximised = WaitFor({"\"event\":\"layout\"", "\"width\":1280,"});
  }
  ASSERT_TRUE(maximised) << "not maximised: " << geometry;
  ASSERT_TRUE(WaitFor({"\"event\":\"screenshot\"", "layout_max.png"}) ||
              WaitFor({"\"event\":\"screenshot\"", "layout_max.png"}) ||
              WaitFor({"\"event\":\"screenshot\"", "layout_max.png"}));
  editor.Kill();

  const auto layouts = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"layout\""});
  int width = 0, height = 0, viewW = 0, viewH = 0;
  ASSERT_EQ(std::sscanf(layouts.back().c_str() + layouts.back().find("\"width\""),
                        "\"width\":%d,\"height\":%d,\"view_w\":%d,\"view_h\":%d", &width, &height, &viewW, &viewH),
            4)
      << layouts.back();
  EXPECT_GT(height, 700);
  EXPECT_EQ(viewW, width - 400) << "the panel keeps its width";
  EXPECT_EQ(viewH, height - 160 - 22) << "the footer keeps its height, the strip is left";
  const struct {
    const char* file;
    int width, height, viewW, viewH;
  } shots[] = {{"layout_small.png", 1120, 640, 720, 458}, {"layout_max.png", width, height, viewW, viewH}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    e2e::Picture picture;
    ASSERT_TRUE(picture.Load(temp / shot.file));
    ASSERT_EQ(picture.Width(), shot.width);
    ASSERT_EQ(picture.Height(), shot.height);
    const auto light = [](uint32_t c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) > 450; };
    const auto notBlack = [](uint32_t c) { return c != 0; };
    // The panel whole: its title, the last tab ("Events") and the palette's thumbnails.
    EXPECT_GT(picture.Count(shot.viewW + 8, 4, shot.viewW + 200, 22, light), 40) << "panel title";
    EXPECT_GT(picture.Count(shot.width - 90, 112, shot.width - 10, 132, light), 20) << "the Events tab";
    EXPECT_GT(picture.Count(shot.viewW + 8, 420, shot.width - 8, 500, notBlack), 2000) << "the palette";
    // The map takes the room: magnified until a whole 720-pixel game screen or the map's 480
    // pixels fill the view, so the yellow edge of a 640-pixel screen (map x 639, drawn down the
    // map's height) stands at 639 / zoom and reaches down to 480 / zoom.
    const double zoom = std::max(480.0 / shot.viewH, 720.0 / shot.viewW);
    const int edge = static_cast<int>(639 / zoom), bottom = std::min(shot.viewH, static_cast<int>(480 / zoom));
    const auto yellow = [](uint32_t c) { return (c >> 16) > 200 && ((c >> 8) & 255) > 200 && (c & 255) < 100; };
    EXPECT_GE(picture.Count(edge - 3, bottom - 12, edge + 4, bottom - 2, yellow), 10)
        << "the edge line at x " << edge << " does not reach down to " << bottom;
    EXPECT_EQ(picture.Count(0, bottom - 12, edge - 3, bottom - 2, yellow), 0) << "the edge line elsewhere";
    // The footer under the view, its last row of controls ("Exit") whole.
    EXPECT_GT(picture.Count(270, shot.viewH + 130, 330, shot.viewH + 152, light), 10) << "the Exit button";
  }
}

// A palette thumbnail clicked while an object or enemy is selected clears the selection (the
// click starts adding); the panel must not then read the list at the cleared index. Real X
// clicks, ten in a row per case: with a selection made before each click (an object or enemy
// placed on the map selects it), and one click after another; the editor stays alive, every
// click leaves no selection, every placement selects the new one, and the stage saves whole.
TEST_F(MapwrightDesktop, PaletteClicksWithAndWithoutASelection) {
  trace = temp / "palette.trace";
  const std::string script = temp / "load.script";
  ASSERT_TRUE(platform::WriteFileBytes(script, "at 3 mouse click 948 38\n"));
  e2e::RunningProgram editor(dist + "/Mapwright", {"--root", dist, "--script", script, "--trace", trace}, "",
                             {"DISPLAY=" + display->Name(), "SDL_VIDEODRIVER=x11"});
  ASSERT_TRUE(WaitFor({"\"event\":\"stage_opened\"", "\"stage\":\"Orbita\""})) << editor.OutputSoFar();
  std::string window = XDo("search --sync --name \"Mapwright for Skarnid Online\"");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  XDo("windowactivate --sync " + window);
  std::this_thread::sleep_for(300ms);

  struct Case {
    const char* name;
    bool enemies;        // the enemies tab, else the objects tab
    bool placeBetween;   // an object or enemy placed (and so selected) before every palette click
  } cases[] = {
      {"objects, a selection before each click", false, true},
      {"objects, one click after another", false, false},
      {"enemies, a selection before each click", true, true},
      {"enemies, one click after another", true, false},
  };
  size_t palette = 0, placed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.enemies) Click(window, 776, 125);   // the tabs
    else Click(window, 1064, 99);
    std::this_thread::sleep_for(200ms);
    // The palette's first two thumbnails (the objects' below the object fields, the enemies'
    // below the enemy fields); a kind already chosen is not chosen again, so they alternate.
    const int thumbnailY = c.enemies ? 514 : 444;
    for (int i = 0; i < 10; ++i) {
      Click(window, (i % 2 == 0) ? 824 : 764, thumbnailY);
      ASSERT_TRUE(WaitFor({"\"event\":\"palette\""}, ++palette)) << "click " << i << ": the editor is gone\n"
                                                                   << editor.OutputSoFar();
      const auto picks = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"palette\""});
      EXPECT_NE(picks.back().find("\"selected\":-1"), std::string::npos) << picks.back();
      if (!c.placeBetween) continue;
      if (c.enemies) Click(window, 870, 180);   // "Add"
      Click(window, 80 + 60 * i, c.enemies ? 120 : 330);
      const char* event = c.enemies ? "\"event\":\"enemy_added\"" : "\"event\":\"object_added\"";
      ASSERT_TRUE(WaitFor({event}, c.enemies ? i + 1 : ++placed)) << "placing " << i;
    }
  }
  // Every object placed was selected as the last one of the list.
  const auto lines = e2e::ReadLines(trace);
  const auto opened = e2e::FindLines(lines, {"\"event\":\"stage_opened\""});
  const std::string count = "\"objects\":";
  const int before = std::atoi(opened[0].c_str() + opened[0].find(count) + count.size());
  const auto objects = e2e::FindLines(lines, {"\"event\":\"object_added\""});
  ASSERT_EQ(objects.size(), 10u);
  for (size_t i = 0; i < objects.size(); ++i)
    EXPECT_NE(objects[i].find("\"index\":" + std::to_string(before + static_cast<int>(i)) + ","), std::string::npos)
        << objects[i];
  // The caption names the stage (Info.ini's name), marked while unsaved.
  const std::string name = platform::IniFile(dist + "/Mapas/Orbita/Info.ini").ReadString("Datos", "Nombre", "Orbita");
  EXPECT_EQ(XDo("getwindowname " + window), "Mapwright for Skarnid Online - " + name + " *\n");
  // The stage saves, and the editor closes without a question.
  XDo("key --window " + window + " ctrl+s");
  ASSERT_TRUE(WaitFor({"\"event\":\"stage_saved\"", "\"ok\":true"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(XDo("getwindowname " + window), "Mapwright for Skarnid Online - " + name + "\n");
  // (xdotool may fail to see the window after the key: the editor closes at once.)
  std::system(("DISPLAY=" + display->Name() + " xdotool key --window " + window + " alt+F4").c_str());
  const e2e::RunResult run = editor.Wait(20);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::string map;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/Orbita/mapa.pmg", map));
  int rows = 0;
  for (size_t at = map.find(','); at != std::string::npos; at = map.find('\n', at), at = map.find(',', at)) ++rows;
  EXPECT_EQ(rows, before + 10) << "every object placed was saved";
}

}  // namespace
