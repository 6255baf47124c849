// The verifier's child is a sandbox: a probe program in the game's place tries what a hostile
// replay could make the game do (write into the stages folder, into the temporary folder, connect
// to a listening TCP port) and reports what it could as a result line; only its own folder takes
// a file, and a lobby run as root runs it as an unprivileged user. Stop ends a child at once and
// removes its folder.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "lobby/verifier.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

namespace fs = std::filesystem;

// A folder for one test, readable by everyone (the child may run as another user); TMPDIR points
// into it while the test runs, so the verifier's folders are made there.
struct Place {
  std::string root = lobbytest::TempPath("sandbox");
  std::string stages = root + "/stages", children = root + "/children";
  std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  Place() {
    fs::create_directories(stages);
    fs::create_directories(children);
    for (const std::string& p : {root, stages, children})
      fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    setenv("TMPDIR", children.c_str(), 1);
  }
  ~Place() {
    if (oldTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", oldTmp.c_str(), 1);
    fs::remove_all(root);
  }
  // A program in the game's place, run as `<program> --root R --replay F --draw shots`.
  std::string Program(const std::string& body) {
    const std::string path = root + "/probe.sh";
    std::ofstream(path) << "#!/bin/bash\nroot=\"$2\"\n" << body;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return path;
  }
  bool ChildFoldersLeft() const { return !fs::is_empty(children); }
};

// A TCP listener on a free loopback port.
struct Listener {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  Listener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) == 0 && listen(fd, 4) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port = ntohs(a.sin_port);
  }
  ~Listener() { close(fd); }
};

constexpr const char* kReplay = "Skarnid Online replay 1\nStage: Orbita\n\n";

TEST(VerifierSandbox, TheChildWritesOnlyIntoItsFolderAndHasNoNetwork) {
  Place place;
  Listener listener;
  ASSERT_GT(listener.port, 0);
  // The score's bits: 1 wrote into the stages folder, 2 into the temporary folder, 4 connected,
  // 8 wrote into its own folder; the total is its user.
  const std::string program = place.Program(
      "s=0\n"
      "echo x > \"$root/written\" 2>/dev/null && s=$((s|1))\n"
      "echo x > /tmp/skarnid-sandbox-probe-$$ 2>/dev/null && s=$((s|2)) && rm -f /tmp/skarnid-sandbox-probe-$$\n"
      "(exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(listener.port) + ") 2>/dev/null && s=$((s|4))\n"
      "echo x > own 2>/dev/null && s=$((s|8))\n"
      "echo \"replay_result score=$s total=$(id -u) cleared=0 frames=0 digest=0123456789abcdef0123456789abcdef\"\n");
  lobby::VerifierSetup setup;
  setup.program = program;
  setup.root = place.stages;
  lobby::ReplayVerifier verifier(setup);
  const lobby::ReplayVerdict v = verifier.Verify(kReplay, 10);
  ASSERT_EQ(v.kind, lobby::ReplayVerdict::Kind::Played) << v.detail;
  EXPECT_EQ(v.score, 8) << "1 stages folder, 2 temporary folder, 4 network, 8 its own folder";
  EXPECT_FALSE(fs::exists(place.stages + "/written"));
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    EXPECT_EQ(v.total, nobody->pw_uid);
  } else {
    EXPECT_EQ(v.total, geteuid());
  }
  EXPECT_FALSE(place.ChildFoldersLeft());
  std::string why;
  EXPECT_TRUE(lobby::ReplayVerifier::NetworkIsolated(why)) << why;
}

TEST(VerifierSandbox, StopEndsTheChildAtOnceAndRemovesItsFolder) {
  Place place;
  lobby::VerifierSetup setup;
  setup.program = place.Program("sleep 60\n");
  setup.root = "relative/stages";
  lobby::ReplayVerifier verifier(setup);
  EXPECT_TRUE(fs::path(verifier.Setup().root).is_absolute()) << verifier.Setup().root;
  auto verdict = std::async(std::launch::async, [&] { return verifier.Verify(kReplay, 30); });
  for (int i = 0; i < 200 && !place.ChildFoldersLeft(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(place.ChildFoldersLeft()) << "the child's folder";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the child runs
  const auto stop = std::chrono::steady_clock::now();
  verifier.Stop();
  ASSERT_EQ(verdict.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "Stop did not end the child";
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stop).count();
  std::printf("the child ended and its folder was removed %.0f ms after Stop\n", ms);
  EXPECT_EQ(verdict.get().kind, lobby::ReplayVerdict::Kind::Interrupted);
  EXPECT_FALSE(place.ChildFoldersLeft());
  // Nothing more is played.
  EXPECT_EQ(verifier.Verify(kReplay, 10).kind, lobby::ReplayVerdict::Kind::Interrupted);
  // A folder left by a lobby that no longer runs is removed at the next start; this one's stays.
  const std::string left = place.children + "/" + std::string(lobby::kFolderPrefix) + "999999999-abc";
  const std::string mine = place.children + "/" + std::string(lobby::kFolderPrefix) + std::to_string(getpid()) + "-abc";
  fs::create_directories(left);
  fs::create_directories(mine);
  lobby::ReplayVerifier::RemoveLeftFolders(place.children);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(mine));
}

}  // namespace
