/*
 * Exercises platform::ChildProcess through small /bin/sh scripts that read and write on file
 * descriptor 3, the child's end of the line channel. Each test starts a child, polls the lines it
 * has written with ReadLines, writes lines to it with Send, and then either waits for the child to
 * exit or ends it with Stop, checking Running at each step.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lines of the child until `count` arrived or two seconds passed.
std::vector<std::string> Collect(platform::ChildProcess& child, size_t count) {
  std::vector<std::string> lines;
  // ReadLines only returns what has already arrived, so the loop polls with short sleeps and stops
  // as soon as enough lines are in. It can return fewer than count, and the EXPECT_EQ in the
  // caller then reports the shortfall.
  for (int i = 0; i < 400 && lines.size() < count; ++i) {
    for (std::string& line : child.ReadLines()) lines.push_back(std::move(line));
    if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return lines;
}

TEST(ChildProcess, TalksInLinesOverItsSocketAndKeepsWhatAnEndedChildWrote) {
  platform::ChildProcess child;
  // The script reads a line between its writes, so "got ping" can only arrive after the Send
  // below.
  ASSERT_TRUE(child.Start("/bin/sh", {"-c", "echo hello >&3; read x <&3; echo \"got $x\" >&3; echo bye >&3"}));
  EXPECT_EQ(Collect(child, 1), std::vector<std::string>{"hello"});
  EXPECT_TRUE(child.Send("ping"));
  EXPECT_EQ(Collect(child, 2), (std::vector<std::string>{"got ping", "bye"}));
  // Gives the shell up to two seconds to exit after its last echo.
  for (int i = 0; i < 400 && child.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(child.Running());
  EXPECT_FALSE(child.Send("nobody reads this"));   // no SIGPIPE: the test is still here
}

TEST(ChildProcess, AHungChildIsKilledAndANeverEndingLineIsDropped) {
  platform::ChildProcess hung;
  // The trap makes the shell ignore SIGTERM, so only a stronger signal ends it within the bound
  // checked below. The 200000 x characters and one newline form a single overlong line, and exec
  // sleep keeps the process alive.
  ASSERT_TRUE(hung.Start("/bin/sh", {"-c", "trap '' TERM; head -c 200000 /dev/zero | tr '\\0' x >&3; echo >&3; echo ok >&3; exec sleep 60"}));
  EXPECT_EQ(Collect(hung, 1), std::vector<std::string>{"ok"});   // the 200000-byte line is dropped
  const auto start = std::chrono::steady_clock::now();
  hung.Stop(100);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(hung.Running());

  platform::ChildProcess missing;
  std::string error;
  // A path that cannot be run makes Start itself fail and fill in the error text.
  EXPECT_FALSE(missing.Start("/nonexistent/helper", {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(missing.Running());
}

}  // namespace
