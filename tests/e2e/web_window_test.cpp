// The game's web window on a real X display (Xvfb 1280 x 800 with openbox): the game opens the
// records page of a real skarnid-lobby from its menu; skarnid-web shows it over the game window
// and, driven by its automation script, takes a picture of the screen and presses the exit
// button (the picture stays in contact_sheets/web_records.png of the build folder). The same page opened again loses its helper (stopped, then killed) while the game's
// frame loop goes on to its end. One X display and one lobby serve every test of this file.
// Skipped when Xvfb, openbox or the helper (WebKitGTK) is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/x_display.h"

namespace {

const std::string kHelper = SKARNID_DIST_DIR "/skarnid-web";
// The pictures of the screen stay here after the test, to be looked at.
const std::string kSheetDir = std::string(SKARNID_DIST_DIR) + "/../contact_sheets";

// Waits until the trace holds a line with every fragment; returns it (empty after `seconds`).
std::string WaitForTrace(const std::string& trace, std::initializer_list<std::string_view> fragments, int seconds,
                         size_t nth = 0) {
  for (int i = 0; i < seconds * 20; ++i) {
    const auto lines = e2e::FindLines(e2e::ReadLines(trace), fragments);
    if (lines.size() > nth) return lines[nth];
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The number after "\"key\":" in a trace line.
int Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
}

class WebWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<e2e::XDisplay>();
    temp_ = std::make_unique<e2e::TempFolder>("web_window");
    lobby_ = std::make_unique<e2e::RunningProgram>(SKARNID_DIST_DIR "/skarnid-lobby",
                                                   std::vector<std::string>{"--port", "0", "--db", *temp_ / "lobby.db"});
    port_ = e2e::LobbyPort(*lobby_);
  }
  static void TearDownTestSuite() {
    if (lobby_) lobby_->Terminate();
    lobby_.reset();
    display_.reset();
    temp_.reset();
  }
  void SetUp() override {
    if (access(kHelper.c_str(), X_OK) != 0) GTEST_SKIP() << "skarnid-web is not built (libwebkit2gtk-4.1-dev missing)";
    if (display_->Name().empty()) GTEST_SKIP() << display_->Missing();
    ASSERT_GT(port_, 0) << lobby_->OutputSoFar();
  }
  // A copy of the program folder whose settings point at the lobby, windowed.
  std::string ProgramFolder(const std::string& name, const std::string& profile) {
    const std::string dist = *temp_ / name;
    EXPECT_EQ(std::system(("rm -rf '" + dist + "' && cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
    EXPECT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                         "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\n" + profile +
                                             "[Conexiones]\r\nURL=" + BaseUrl() + "\r\n"));
    return dist;
  }
  static std::string BaseUrl() { return "http://127.0.0.1:" + std::to_string(port_) + "/skarnid/online/"; }
  static std::vector<std::string> OnDisplay() { return {"DISPLAY=" + display_->Name(), "SDL_VIDEODRIVER=x11"}; }
  static std::string Temp(std::string_view file) { return *temp_ / file; }

  static std::unique_ptr<e2e::XDisplay> display_;
  static std::unique_ptr<e2e::TempFolder> temp_;
  static std::unique_ptr<e2e::RunningProgram> lobby_;
  static int port_;
};

std::unique_ptr<e2e::XDisplay> WebWindow::display_;
std::unique_ptr<e2e::TempFolder> WebWindow::temp_;
std::unique_ptr<e2e::RunningProgram> WebWindow::lobby_;
int WebWindow::port_ = 0;

TEST_F(WebWindow, TheRecordsPageOpensOverTheGameAndAHelperThatHangsOrDiesLeavesTheGameRunning) {
  const std::string dist = ProgramFolder("records", "Nombre=pilot\r\n");
  platform::CreateDirectories(kSheetDir);
  const std::string trace = Temp("records.trace"), shot = kSheetDir + "/web_records.png";
  // Real time (frames of about 15 ms): the menu takes keys after 5 s. The records item is the
  // fourth; it is chosen at frame 400 and again (the cursor stays on it) at frame 650.
  ASSERT_TRUE(platform::WriteFileBytes(Temp("records.script"),
                                       "at 400 key PRESS Down\nat 404 key PRESS Down\nat 408 key PRESS Down\n"
                                       "at 412 key PRESS Space\nat 650 key PRESS Space\n"));
  ASSERT_TRUE(platform::WriteFileBytes(Temp("records.web"), "wait-load jugadores.php\nsnapshot " + shot +
                                                                "\nclick-exit\nwait-closed\n"));
  e2e::RunningProgram game(dist + "/SkarnidOnline",
                           {"--root", dist, "--frames", "850", "--script", Temp("records.script"), "--web-script",
                            Temp("records.web"), "--trace", trace},
                           "", OnDisplay());

  // The first opening: the script's steps all pass.
  const std::string done = WaitForTrace(trace, {"\"event\":\"web_auto\"", "\"step\":\"done\""}, 60);
  ASSERT_FALSE(done.empty()) << game.OutputSoFar();
  EXPECT_NE(done.find("\"result\":\"ok\""), std::string::npos) << done;
  const auto lines = e2e::ReadLines(trace);
  const auto opened = e2e::FindLines(lines, {"\"event\":\"web_window\"", "\"action\":\"open\""});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find(BaseUrl() + "jugadores.php?publi=n"), std::string::npos) << opened[0];
  EXPECT_EQ(e2e::FindLines(lines, {"\"step\":\"click-exit\"", "\"text\":\"pressed\""}).size(), 1u);
  const auto closed = e2e::FindLines(lines, {"\"event\":\"web_window\"", "\"action\":\"close\""});
  ASSERT_EQ(closed.size(), 1u);
  // The game's frames went on while the window was open.
  EXPECT_GT(Number(closed[0], "frame"), Number(opened[0], "frame") + 5);

  // The picture of the screen: the window (626 or 706 wide, 460 high) where the game put it, with
  // the exit button's outline at its bottom right, over the game window.
  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot));
  const int x = Number(opened[0], "x"), y = Number(opened[0], "y"), width = Number(opened[0], "width");
  ASSERT_TRUE(width == 626 || width == 706) << opened[0];
  auto buttonEdge = [](uint32_t c) { return c == 0x6060A0; };
  EXPECT_GT(picture.Count(x + width - 110, y + 420, x + width, y + 460, buttonEdge), 150) << x << "," << y;
  auto dark = [](uint32_t c) { return (c >> 16 & 0xFF) < 40 && (c >> 8 & 0xFF) < 40 && (c & 0xFF) < 70; };
  EXPECT_GT(picture.Count(x + 4, y + 4, x + 600, y + 420, dark), 200000) << "the page is dark like the game";

  // The second opening: the helper stops answering, then dies; the game goes on to its last frame.
  const std::string second = WaitForTrace(trace, {"\"event\":\"web_loaded\""}, 60, 1);
  ASSERT_FALSE(second.empty()) << game.OutputSoFar();
  const auto reopened = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"web_window\"", "\"action\":\"open\""});
  ASSERT_EQ(reopened.size(), 2u);
  const pid_t helper = Number(reopened[1], "helper");
  ASSERT_GT(helper, 0);
  kill(helper, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(helper, SIGKILL);
  const e2e::RunResult run = game.Wait(60);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto end = e2e::ReadLines(trace);
  EXPECT_EQ(e2e::FindLines(end, {"\"event\":\"web_window\"", "\"action\":\"lost\""}).size(), 1u);
  ASSERT_FALSE(end.empty());
  EXPECT_GE(Number(end.back(), "frame"), 849) << end.back();   // the frame loop ran to its last frame
}

}  // namespace
