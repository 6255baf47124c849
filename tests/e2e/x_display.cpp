/*
 * Starts a private X server (Xvfb, 1280 x 800, 24-bit) with openbox as its window manager, for
 * tests that need a real display, and stops both when the object is destroyed. The constructor
 * finds both programs on PATH, spawns Xvfb and reads the display number Xvfb writes to a pipe,
 * then starts openbox on that display. If anything fails, missing_ holds the reason and name_ is
 * never set.
 */
#include "tests/e2e/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/text.h"

// The parent's environment, copied into each spawned child after the extra entries.
extern char** environ;

namespace e2e {
namespace {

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
  // Sends the child's stdout and stderr to /dev/null; a failed posix_spawn makes Spawn return -1.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void Stop(pid_t pid) {
  // A pid of -1 (failed spawn) or 0 (never started) is skipped.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH yields no candidates, and empty PATH entries are skipped, so the result is ""
  // when nothing is found.
  for (const std::string& dir : platform::Split(path ? path : "", ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

XDisplay::XDisplay() {
  const std::string xvfb = FindProgram("Xvfb"), openbox = FindProgram("openbox");
  if (xvfb.empty() || openbox.empty()) {
    missing_ = "Xvfb and openbox are needed for a real X display (scripts/setup.sh installs them)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    missing_ = "no pipe";
    return;
  }
  server_ = Spawn(xvfb, {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
  // Closing the parent's write end lets read return 0 once Xvfb exits, which ends the loop.
  close(fds[1]);
  std::string number;
  pollfd waitFor{fds[0], POLLIN, 0};
  // Reads one character at a time until a newline, end of file or 10 s of silence. For example,
  // "1\n" gives name_ ":1".
  while (server_ > 0 && poll(&waitFor, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    missing_ = "Xvfb did not start";
    return;
  }
  name_ = ":" + number;
  manager_ = Spawn(openbox, {"--sm-disable"}, {"DISPLAY=" + name_});
  std::this_thread::sleep_for(std::chrono::milliseconds(700));   // the manager takes the screen
}

XDisplay::~XDisplay() {
  // The manager is stopped before the server it runs on.
  Stop(manager_);
  Stop(server_);
}

}  // namespace e2e
