/*
 * Runs the headless Mapwright binary with scripted input, then checks its trace, its settings file
 * and a screenshot. The first test runs twice, with and without a game file beside the editor. Its
 * script types 24 into two panel fields, and the test expects field events, the new scroll speed
 * written to Mapwright.ini with the band kept, and set colours for the grid, the screen edges and
 * the panel. The second test passes bad options or scripts and expects exit code 2 with a message
 * naming the bad input.
 */
#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

#include <fstream>

namespace {

const std::string kMapwright = e2e::DistDir() + "/Mapwright";

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Loose yellow test on 0xRRGGBB: red above 0xC0, green above 0x90, blue below 0x60, so 0xFFFF00
// passes and 0xFF0000 fails.
bool IsYellowText(uint32_t rgb) { return (rgb >> 16) > 0xC0 && (rgb >> 8 & 0xFF) > 0x90 && (rgb & 0xFF) < 0x60; }

// Replaces the horizontal grid and the scroll speed (click, Ctrl+A, "24", Enter), then rests the
// pointer over the map view.
constexpr const char* kEditScript = R"(# Mapwright panel edits
at 3 mouse click 66 562
at 4 key DOWN Left Ctrl
at 5 key PRESS A
at 6 key UP Left Ctrl
at 7 text "24"
at 8 key PRESS Return
at 10 mouse click 118 622
at 12 key DOWN Left Ctrl
at 13 key PRESS A
at 15 key UP Left Ctrl
at 16 text "24"
at 18 key PRESS Return
at 20 mouse move 100 200
)";

}  // namespace

TEST(MapwrightE2E, PanelEditsMapViewAndSettings) {
  struct Case { const char* name; bool gameBeside; } cases[] = {{"alone", false}, {"with_game", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder root(std::string("mapwright_") + c.name);
    // An empty file under the game's name is all this case adds, and the trace must then report
    // game_found true.
    if (c.gameBeside) WriteText(root / "SkarnidOnline", "");
    // Scroll speed starts at 16 and the band at 33; after the run the speed should read 24 while
    // the band stays 33.
    WriteText(root / "Mapwright.ini", "[Editor]\r\nVelocidadScroll=16\r\nMarcoScroll=33\r\n");
    WriteText(root / "script.txt", kEditScript);
    // The screenshot is taken at frame 25, the last frame, after the final scripted event at frame
    // 20.
    const e2e::RunResult run = e2e::RunProgram(
        kMapwright, {"--root", root.Path(), "--fixed-step", "30", "--frames", "25", "--seed", "1", "--script",
                     root / "script.txt", "--screenshot", "25:" + (root / "shot.png"), "--trace", root / "trace.jsonl"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The scripted input arrived and changed the fields.
    const auto trace = e2e::ReadLines(root / "trace.jsonl");
    EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"start\"", c.gameBeside ? "\"game_found\":true" : "\"game_found\":false",
                                     "\"scroll_band\":33"}).size(), 1u);
    EXPECT_EQ(e2e::FindLines(trace, {"\"frame\":3,", "\"event\":\"mouse\"", "\"action\":\"down\"", "\"x\":66"}).size(), 1u);
    // The filter ends in a quote right after the 2, so it matches only a text event holding
    // exactly "2": one per typed "24", two in all.
    EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"text\"", "\"text\":\"2\""}).size(), 2u);
    EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"field\"", "\"name\":\"grid_x\"", "\"value\":24"}).size(), 1u);
    EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"field\"", "\"name\":\"scroll_speed\"", "\"value\":24"}).size(), 1u);
    EXPECT_EQ(e2e::FindLines(trace, {"\"frame\":25,", "\"event\":\"screenshot\"", "\"ok\":true"}).size(), 1u);
    EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"quit\""}).size(), 1u);

    // The settings file got the new scroll speed and kept the band.
    const auto ini = e2e::ReadLines(root / "Mapwright.ini");
    EXPECT_EQ(e2e::FindLines(ini, {"VelocidadScroll=24"}).size(), 1u);
    EXPECT_EQ(e2e::FindLines(ini, {"MarcoScroll=33"}).size(), 1u);

    e2e::Picture shot;
    ASSERT_TRUE(shot.Load(root / "shot.png"));
    ASSERT_EQ(shot.Width(), 1120);
    ASSERT_EQ(shot.Height(), 662) << "the view 480 high, the footer and the status strip";
    EXPECT_EQ(shot.Pixel(105, 55), 0x101830u) << "map view background";
    // x 96 is 4 x 24, a column of the 24-pixel horizontal grid typed by the script.
    EXPECT_EQ(shot.Pixel(96, 55), 0x26304cu) << "grid line every 24 pixels";
    // y 60 is 3 x 20, a row of the vertical grid, which the script leaves alone.
    EXPECT_EQ(shot.Pixel(100, 60), 0x26304cu) << "grid line every 20 pixels down";
    EXPECT_EQ(shot.Pixel(639, 240), 0xFFFF00u) << "right edge of a 640-pixel screen";
    EXPECT_EQ(shot.Pixel(719, 240), 0xFF0000u) << "right edge of a 720-pixel screen";
    EXPECT_EQ(shot.Pixel(860, 300), 0x000000u) << "panel background";
    EXPECT_GT(shot.Count(48, 555, 86, 571, [](uint32_t p) { return p > 0xC0C0C0; }), 20)
        << "the typed grid is drawn in its field";
    // The region lies right of the panel's edge at x 720, where the missing-game warning is drawn.
    const int warning = shot.Count(722, 140, 1120, 260, IsYellowText);
    if (c.gameBeside) EXPECT_EQ(warning, 0) << "no warning when the game is beside the editor";
    else EXPECT_GT(warning, 50) << "the missing-game warning";
  }
}

TEST(MapwrightE2E, BadOptionsAndScriptsAreRefusedWithAMessage) {
  e2e::TempFolder root("mapwright_bad");
  WriteText(root / "bad.txt", "at 1 key PRESS Return\nat 2 wiggle\n");
  struct Case { std::vector<std::string> args; const char* message; } cases[] = {
      {{"--frames", "x"}, "--frames"},
      {{"--screenshot", "nope"}, "--screenshot"},
      {{"--script", root / "bad.txt", "--frames", "3"}, "line 2"},
      {{"--script", root / "missing.txt", "--frames", "3"}, "cannot read"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--root", root.Path()};
    // Each case's arguments follow --root, so all cases run against the same folder.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::RunResult run = e2e::RunProgram(kMapwright, args, "", 60);
    EXPECT_EQ(run.exitCode, 2) << c.message << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}
