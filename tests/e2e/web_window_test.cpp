// The game's web window on a real X display (Xvfb 1280 x 800 with openbox): the game opens the
// records page of a real skarnid-lobby from its menu; skarnid-web shows it over the game window
// and, driven by its automation script, takes a picture of the screen and presses the exit
// button (the picture stays in contact_sheets/web_records.png of the build folder). The same page opened again loses its helper (stopped, then killed) while the game's
// frame loop goes on to its end. A site whose page leads to downloads and local files gets
// neither saved nor opened. One X display and one lobby serve every test of this file.
// Skipped when Xvfb, openbox or the helper (WebKitGTK) is missing.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/md5.h"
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

// A new player's evening, in one run of the game (real time, frames of about 15 ms; the menu
// takes keys after 5 s; its items: 0 offline, 1 join, 2 create, 3 records, 4 options):
//  - join (frame 410): the log-in window; its registration link (frame 440): the registration page
//    of the lobby in the web window, where skarnid-web fills the form by script, posts it and takes
//    a picture of the screen with the answer, then presses the exit button;
//  - back in the log-in window the player types the password and logs in (frame 920); the games
//    list of the lobby is read (it is empty: one message), the games window is left;
//  - records (frame 1050): the records page, a picture, the exit button;
//  - records again (frame 1300): the helper stops answering, then dies; the game's frame loop goes
//    on to its last frame.
TEST_F(WebWindow, ANewPlayerRegistersInTheWebWindowLogsInAndSeesTheRecordsWhileHelpersMayDie) {
  const std::string dist = ProgramFolder("evening", "Nombre=nova\r\n");
  platform::CreateDirectories(kSheetDir);
  const std::string trace = Temp("evening.trace");
  const std::string registrationShot = kSheetDir + "/web_registration.png", recordsShot = kSheetDir + "/web_records.png";
  ASSERT_TRUE(platform::WriteFileBytes(
      Temp("evening.script"),
      "at 400 key PRESS Down\nat 410 key PRESS Space\n"                  // join: the log-in window
      "at 440 mouse click 280 285\n"                                      // "click aquí para registrarse"
      "at 900 key PRESS Return\nat 910 text \"estrella7\"\nat 920 key PRESS Return\n"
      "at 980 key PRESS Return\n"                                         // "no hay partidas creadas."
      "at 1000 key PRESS Escape\n"                                         // leave the games window
      "at 1030 key PRESS Down\nat 1034 key PRESS Down\nat 1050 key PRESS Space\n"   // records
      "at 1300 key PRESS Space\n"));                                      // records again
  ASSERT_TRUE(platform::WriteFileBytes(
      Temp("evening.web"),
      "wait-load registro.php\n"
      "js var d = document; d.getElementById('nombre').value = 'nova'; d.getElementById('clave').value = 'estrella7';"
      " d.getElementById('clave2').value = 'estrella7'; d.getElementById('pais').value = 'es';"
      " d.getElementById('registrar').click(); 'sent'\n"
      "wait-load registro.php\n"
      "wait-js document.querySelector('p.ok') !== null\n"
      "snapshot " + registrationShot + "\n"
      "click-exit\n"
      "wait-closed\n"
      "wait-load jugadores.php\n"
      "snapshot " + recordsShot + "\n"
      "click-exit\n"
      "wait-closed\n"));
  e2e::RunningProgram game(dist + "/SkarnidOnline",
                           {"--root", dist, "--frames", "1450", "--script", Temp("evening.script"), "--web-script",
                            Temp("evening.web"), "--trace", trace},
                           "", OnDisplay());

  // Every step of the helper's script passed.
  const std::string done = WaitForTrace(trace, {"\"event\":\"web_auto\"", "\"step\":\"done\""}, 90);
  ASSERT_FALSE(done.empty()) << game.OutputSoFar();
  EXPECT_NE(done.find("\"result\":\"ok\""), std::string::npos)
      << done << "\n" << testing::PrintToString(e2e::FindLines(e2e::ReadLines(trace), {"web_auto"}));
  const auto lines = e2e::ReadLines(trace);
  const auto opened = e2e::FindLines(lines, {"\"event\":\"web_window\"", "\"action\":\"open\""});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0].find(BaseUrl() + "registro.php"), std::string::npos) << opened[0];
  EXPECT_NE(opened[1].find(BaseUrl() + "jugadores.php?publi=n"), std::string::npos) << opened[1];
  EXPECT_EQ(e2e::FindLines(lines, {"\"step\":\"click-exit\"", "\"text\":\"pressed\""}).size(), 2u);
  const auto closed = e2e::FindLines(lines, {"\"event\":\"web_window\"", "\"action\":\"close\""});
  ASSERT_EQ(closed.size(), 2u);
  // The game's frames went on while the records window was open.
  EXPECT_GT(Number(closed[1], "frame"), Number(opened[1], "frame") + 5);
  // The log-in led to the lobby's games list.
  EXPECT_FALSE(e2e::FindLines(lines, {"\"event\":\"games_list\""}).empty())
      << testing::PrintToString(e2e::FindLines(lines, {"\"frame\":"}));

  // The account is in the lobby's database, its password neither in clear nor as the game's digest.
  std::string database, journal;
  ASSERT_TRUE(platform::ReadFileBytes(Temp("lobby.db"), database));
  if (platform::ReadFileBytes(Temp("lobby.db-wal"), journal)) database += journal;   // not yet written back
  EXPECT_NE(database.find("nova"), std::string::npos);
  EXPECT_EQ(database.find("estrella7"), std::string::npos);
  EXPECT_EQ(database.find(platform::Md5Hex("estrella7")), std::string::npos);

  // The pictures of the screen: the window (626 or 706 wide, 460 high) where the game put it, with
  // the exit button's outline at its bottom right, and the lobby's page in it.
  for (size_t i = 0; i < 2; ++i) {
    e2e::Picture picture;
    ASSERT_TRUE(picture.Load(i == 0 ? registrationShot : recordsShot));
    const int x = Number(opened[i], "x"), y = Number(opened[i], "y"), width = Number(opened[i], "width");
    ASSERT_TRUE(width == 626 || width == 706) << opened[i];
    auto buttonEdge = [](uint32_t c) { return c == 0x6060A0; };
    EXPECT_GT(picture.Count(x + width - 110, y + 420, x + width, y + 460, buttonEdge), 150) << opened[i];
    auto light = [](uint32_t c) { return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) > 500; };
    EXPECT_GT(picture.Count(x + 4, y + 4, x + 600, y + 424, light), 300) << "the page's text shows: " << opened[i];
  }

  // The records page again: the helper stops answering, then dies; the game goes on to its end.
  const std::string second = WaitForTrace(trace, {"\"event\":\"web_window\"", "\"action\":\"open\""}, 60, 2);
  ASSERT_FALSE(second.empty()) << game.OutputSoFar();
  ASSERT_FALSE(WaitForTrace(trace, {"\"event\":\"web_loaded\"", "jugadores.php"}, 30, 1).empty());
  const pid_t helper = Number(second, "helper");
  ASSERT_GT(helper, 0);
  kill(helper, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(helper, SIGKILL);
  const e2e::RunResult run = game.Wait(60);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto end = e2e::ReadLines(trace);
  EXPECT_EQ(e2e::FindLines(end, {"\"event\":\"web_window\"", "\"action\":\"lost\""}).size(), 1u);
  ASSERT_FALSE(end.empty());
  EXPECT_GE(Number(end.back(), "frame"), 1449) << end.back();   // the frame loop ran to its last frame
}

// A site whose records page links to downloads and to a local file: the web window asks for them
// but saves nothing and stays on the page.
TEST_F(WebWindow, TheWebWindowNeverDownloadsAndOpensOnlyWebPages) {
  httplib::Server site;
  std::atomic<int> asked{0};
  site.Get("/skarnid/online/jugadores.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><head><title>stub</title></head><body><p>records</p></body></html>", "text/html");
  });
  site.Get(R"(/skarnid/online/(file\.exe|notes\.txt))", [&](const httplib::Request& req, httplib::Response& res) {
    ++asked;
    const bool exe = req.matches[1] == "file.exe";
    res.set_header("Content-Disposition", std::string("attachment; filename=\"") + req.matches[1].str() + "\"");
    res.set_content(exe ? "MZ not a program" : "some notes", exe ? "application/octet-stream" : "text/plain");
  });
  const int sitePort = site.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { site.listen_after_bind(); });
  const std::string dist = *temp_ / "downloads";
  ASSERT_EQ(std::system(("rm -rf '" + dist + "' && cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=nova\r\n[Conexiones]\r\nURL=http://127.0.0.1:" +
                                           std::to_string(sitePort) + "/skarnid/online/\r\n"));
  const std::string home = Temp("home"), trace = Temp("downloads.trace");
  platform::CreateDirectories(home + "/Downloads");
  ASSERT_TRUE(platform::WriteFileBytes(Temp("downloads.script"), "at 400 key PRESS Down\nat 404 key PRESS Down\n"
                                                                  "at 408 key PRESS Down\nat 420 key PRESS Space\n"));
  ASSERT_TRUE(platform::WriteFileBytes(
      Temp("downloads.web"),
      "wait-load jugadores.php\n"
      "js location.href = 'file.exe'; 'asked'\nsleep 1500\n"
      "js location.href = 'notes.txt'; 'asked'\nsleep 1500\n"
      "js location.href = 'file:///etc/hostname'; 'asked'\nsleep 1500\n"
      "js window.open('file:///etc/hostname'); 'asked'\nsleep 500\n"
      "wait-js location.href.indexOf('jugadores.php') >= 0 && document.title == 'stub'\n"
      "click-exit\nwait-closed\n"));
  e2e::RunningProgram game(dist + "/SkarnidOnline",
                           {"--root", dist, "--frames", "1100", "--script", Temp("downloads.script"), "--web-script",
                            Temp("downloads.web"), "--trace", trace},
                           "", {"DISPLAY=" + display_->Name(), "SDL_VIDEODRIVER=x11", "HOME=" + home,
                                "XDG_DOWNLOAD_DIR=" + home + "/Downloads"});
  const std::string done = WaitForTrace(trace, {"\"event\":\"web_auto\"", "\"step\":\"done\""}, 90);
  game.Kill();
  site.stop();
  serving.join();
  ASSERT_FALSE(done.empty()) << testing::PrintToString(e2e::FindLines(e2e::ReadLines(trace), {"web"}))
                             << e2e::ReadLines(trace).size() << " lines; " << game.OutputSoFar();
  EXPECT_NE(done.find("\"result\":\"ok\""), std::string::npos)
      << done << "\n" << testing::PrintToString(e2e::FindLines(e2e::ReadLines(trace), {"web_auto"}));
  EXPECT_EQ(asked.load(), 2) << "both downloads were asked for";
  size_t saved = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    saved += entry.path().filename() == "file.exe" || entry.path().filename() == "notes.txt";
  EXPECT_EQ(saved, 0u) << "nothing was downloaded";
  EXPECT_TRUE(e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"web_page\"", "file:"}).empty());
}

}  // namespace
