// The game on a real X server (Xvfb, 1280 x 800, with the openbox window manager), full screen,
// so the 720 x 480 picture is scaled and letter-boxed: the closing question must sit in the
// middle of the game's picture, whole, its far edges as thick as its near ones. Skipped when
// Xvfb or openbox is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "tests/e2e/e2e_support.h"

extern char** environ;

namespace {

const std::string kGame = SKARNID_DIST_DIR "/SkarnidOnline";

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  for (const std::string& dir : platform::Split(path ? path : "", ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Starts a program with its output discarded; it inherits every open descriptor.
pid_t Spawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// An X server of its own (the number it picks is free) with a window manager, while it lives.
class XDisplay {
public:
  XDisplay(const std::string& xvfb, const std::string& openbox) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = Spawn(xvfb, {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                    {});
    close(fds[1]);
    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    while (server_ > 0 && poll(&waitFor, 1, 10000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    manager_ = Spawn(openbox, {"--sm-disable"}, {"DISPLAY=" + name_});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));   // the manager takes the screen
  }
  ~XDisplay() {
    Stop(manager_);
    Stop(server_);
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  const std::string& Name() const { return name_; }

private:
  pid_t server_ = -1, manager_ = -1;
  std::string name_;
};

// The game window's outline colour (game/frontend/game_modal.cpp).
bool Outline(uint32_t rgb) {
  auto near = [](int v, int want) { return std::abs(v - want) <= 12; };
  return near(rgb >> 16 & 0xFF, 96) && near(rgb >> 8 & 0xFF, 96) && near(rgb & 0xFF, 160);
}

TEST(ScaledWindow, TheClosingQuestionIsCentredAndWholeInAFullScreenOf1280x800) {
  const std::string xvfb = FindProgram("Xvfb"), openbox = FindProgram("openbox");
  if (xvfb.empty() || openbox.empty()) GTEST_SKIP() << "Xvfb and openbox are needed for a real X display";
  XDisplay display(xvfb, openbox);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";

  e2e::TempFolder temp("scaled_window");
  const std::string root = temp / "program";
  ASSERT_TRUE(e2e::MakeProgramFolder(
      root, "[Pantalla]\r\nPantallaCompleta=1\r\nPanoramico=1\r\n[Perfil]\r\nNombre=pilot\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "run.script", "at 30 quit\nat 70 key PRESS Return\n"));
  // Real time (15 ms frames), so the window manager has made the window full screen.
  const std::string shot = temp / "question.png";
  const e2e::RunResult run = e2e::RunProgram(
      kGame, {"--root", root, "--script", temp / "run.script", "--frames", "90", "--screenshot", "50:" + shot},
      "", 60, {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot)) << run.output;
  ASSERT_EQ(picture.Width(), 720);
  ASSERT_EQ(picture.Height(), 480);
  // The window's outline: its top and bottom edges are the rows with long runs of its colour.
  int top = -1, bottom = -1, left = 10000, right = -1;
  for (int y = 0; y < 480; ++y) {
    if (picture.Count(0, y, 720, y + 1, Outline) < 150) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = 0; x < 720; ++x)
      if (Outline(picture.Pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  ASSERT_GE(top, 0) << "no message window in the picture";
  ASSERT_GT(bottom - top, 60) << "the window's bottom edge is missing";
  EXPECT_NEAR((left + right) / 2.0, 360, 3) << "left " << left << ", right " << right;
  EXPECT_NEAR((top + bottom) / 2.0, 240, 3) << "top " << top << ", bottom " << bottom;
  // Both side edges are whole.
  for (int x : {left, right})
    EXPECT_GT(picture.Count(x - 1, top, x + 2, bottom + 1, Outline), (bottom - top) * 9 / 10) << "edge at x " << x;
  // The far edges are as thick as the near ones: a clip rectangle that ends short once scaled
  // thins the right and bottom edges.
  auto thickness = [&](int x, int y, int dx, int dy) {
    int n = 0;
    while (n < 8 && Outline(picture.Pixel(x + n * dx, y + n * dy))) ++n;
    return n;
  };
  const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  EXPECT_EQ(thickness(right, middleY, -1, 0), thickness(left, middleY, 1, 0));
  EXPECT_EQ(thickness(middleX, bottom, 0, -1), thickness(middleX, top, 0, 1));
}

}  // namespace
