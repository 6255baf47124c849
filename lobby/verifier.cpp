#include "lobby/verifier.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/prctl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace lobby {
namespace {

constexpr size_t kMaxOutput = 4096;   // what is read of the child's output

long long Field(std::string_view line, std::string_view key, bool& ok) {
  std::string tag = " ";
  tag += key;
  tag += '=';
  const size_t at = line.find(tag);
  if (at == std::string_view::npos) {
    ok = false;
    return 0;
  }
  char* end = nullptr;
  const std::string text(line.substr(at + tag.size(), 20));
  const long long v = std::strtoll(text.c_str(), &end, 10);
  ok = ok && end != text.c_str();
  return v;
}

std::string TemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

// A private folder for one replay, removed with the object.
struct TempFolder {
  std::string path;
  TempFolder() {
    std::string pattern =
        TemporaryFolder() + "/" + std::string(kFolderPrefix) + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;   // mode 0700
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

bool WriteAll(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  return close(fd) == 0 && at == bytes.size();
}

// Landlock (Linux 5.13 and later), spelt out here so that older kernel headers build it: a
// ruleset that lets the child write only beneath its folder and, from ABI 4 on, neither bind nor
// connect a TCP socket. -1 where the kernel has none.
int WriteOnlyInto(const std::string& folder) {
  constexpr long kCreateVersion = 1;   // LANDLOCK_CREATE_RULESET_VERSION
  constexpr int kPathBeneath = 1;      // LANDLOCK_RULE_PATH_BENEATH
  struct RulesetAttr {
    uint64_t handledFs = 0, handledNet = 0;
  };
  struct __attribute__((packed)) PathBeneath {
    uint64_t allowed = 0;
    int32_t parentFd = -1;
  };
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateVersion);
  if (abi < 1) return -1;
  RulesetAttr attr;
  // Write file, remove dir and file, make char, dir, reg, sock, fifo, block, sym (bits 1, 4 to 12);
  // refer (13) from ABI 2, truncate (14) from ABI 3.
  attr.handledFs = (uint64_t{1} << 1) | (((uint64_t{1} << 13) - 1) & ~((uint64_t{1} << 4) - 1));
  if (abi >= 2) attr.handledFs |= uint64_t{1} << 13;
  if (abi >= 3) attr.handledFs |= uint64_t{1} << 14;
  if (abi >= 4) attr.handledNet = 3;   // bind and connect TCP
  const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return -1;
  fcntl(ruleset, F_SETFD, FD_CLOEXEC);
  // Its folder, and /dev/null (written to, truncated) as everywhere.
  const auto allow = [ruleset](const char* path, uint64_t access) {
    PathBeneath beneath;
    beneath.allowed = access;
    beneath.parentFd = open(path, O_PATH | O_CLOEXEC);
    const bool added = beneath.parentFd >= 0 && syscall(SYS_landlock_add_rule, ruleset, kPathBeneath, &beneath, 0) == 0;
    if (beneath.parentFd >= 0) close(beneath.parentFd);
    return added;
  };
  const uint64_t writeFile = (uint64_t{1} << 1) | (abi >= 3 ? uint64_t{1} << 14 : 0);
  if (!allow(folder.c_str(), attr.handledFs) || !allow("/dev/null", writeFile)) {
    close(ruleset);
    return -1;
  }
  return ruleset;
}

// What the child does to itself before it runs the game, written for after fork (system calls
// only, every text made before). A failure to isolate the network is not one: the child goes on
// (NetworkIsolated tells the lobby's log).
struct Sandbox {
  bool root = false;
  int writeOnlyInto = -1;   // the Landlock ruleset (WriteOnlyInto)
  uid_t uid = 0;
  gid_t gid = 0;
  std::string uidMap, gidMap;   // for a user namespace of the lobby's own user

  static Sandbox For(const std::string& user) {
    Sandbox s;
    s.root = geteuid() == 0;
    if (s.root) {
      const passwd* pw = getpwnam(user.c_str());
      s.uid = pw ? pw->pw_uid : 65534;
      s.gid = pw ? pw->pw_gid : 65534;
    } else {
      s.uidMap = std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1";
      s.gidMap = std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1";
    }
    return s;
  }

  static bool Put(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
  }

  // 0 when the network namespace was made, else the errno of the failure.
  int IsolateNetwork() const {
    if (root) return unshare(CLONE_NEWNET) == 0 ? 0 : errno;
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return errno;
    if (!Put("/proc/self/setgroups", "deny") || !Put("/proc/self/uid_map", uidMap) || !Put("/proc/self/gid_map", gidMap))
      return errno ? errno : EPERM;
    return 0;
  }

  // False when the child must not run (it could not drop its privileges).
  bool Enter() const {
    setpriority(PRIO_PROCESS, 0, 19);
    const sched_param idle{};
    sched_setscheduler(0, SCHED_IDLE, &idle);
    IsolateNetwork();
    if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || setuid(0) == 0)) return false;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return writeOnlyInto < 0 || syscall(SYS_landlock_restrict_self, writeOnlyInto, 0) == 0;
  }
};

}  // namespace

ReplayVerifier::ReplayVerifier(VerifierSetup setup) : setup_(std::move(setup)) {
  if (!setup_.root.empty()) setup_.root = std::filesystem::absolute(setup_.root).lexically_normal().string();
}

bool ReplayVerifier::NetworkIsolated(std::string& why) {
  const Sandbox sandbox = Sandbox::For("nobody");
  const pid_t pid = fork();
  if (pid == 0) _exit(sandbox.IsolateNetwork() & 0xFF);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    why = "the test could not run";
    return false;
  }
  if (WEXITSTATUS(status) == 0) return true;
  why = std::strerror(WEXITSTATUS(status));
  return false;
}

void ReplayVerifier::RemoveLeftFolders(const std::string& temporaryFolder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kFolderPrefix)) continue;
    const long pid = std::strtol(name.c_str() + kFolderPrefix.size(), nullptr, 10);
    if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

void ReplayVerifier::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (int group : children_) {
    kill(-group, SIGKILL);
    kill(group, SIGKILL);   // not yet the leader of its group
  }
  freed_.notify_all();
}

ReplayVerdict ReadVerdict(std::string_view output) {
  ReplayVerdict v;
  if (const size_t at = output.find("replay_result "); at != std::string_view::npos) {
    const std::string_view line = output.substr(at, output.find('\n', at) - at);
    bool ok = true;
    v.score = Field(line, "score", ok);
    v.total = Field(line, "total", ok);
    v.cleared = Field(line, "cleared", ok) == 1;
    const size_t digest = line.find(" digest=");
    if (digest != std::string_view::npos) v.digest = std::string(line.substr(digest + 8, 32));
    v.kind = ok && v.digest.size() == 32 ? ReplayVerdict::Kind::Played : ReplayVerdict::Kind::Failed;
    if (!ok) v.detail = "unreadable result";
    return v;
  }
  if (const size_t at = output.find("replay_refused "); at != std::string_view::npos) {
    const std::string_view reason = output.substr(at + 15, output.find('\n', at) - at - 15);
    v.kind = reason.starts_with("malformed") ? ReplayVerdict::Kind::Malformed : ReplayVerdict::Kind::Refused;
    v.detail = std::string(reason.substr(0, 200));
    return v;
  }
  v.detail = "no result";
  return v;
}

ReplayVerdict ReplayVerifier::Verify(std::string_view replay, int cpuSeconds) {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return stopped_ || running_ < std::max(1, setup_.atOnce); });
    if (stopped_) return {ReplayVerdict::Kind::Interrupted, 0, 0, false, {}, "the lobby is stopping"};
    ++running_;
  }
  struct Release {
    ReplayVerifier& v;
    ~Release() {
      std::lock_guard lock(v.mutex_);
      --v.running_;
      v.freed_.notify_one();
    }
  } release{*this};
  return Run(replay, cpuSeconds > 0 ? cpuSeconds : setup_.cpuSeconds);
}

ReplayVerdict ReplayVerifier::Run(std::string_view replay, int cpuSeconds) {
  ReplayVerdict failed;
  // Only an offline game's replay proves a record: an online game's (version 2) plays with what the
  // other copies sent to the one that made it, which nothing here can check.
  if (!replay.starts_with(kOfflineReplayLine)) {
    failed.kind = ReplayVerdict::Kind::Malformed;
    failed.detail = "not a replay of an offline game";
    return failed;
  }
  TempFolder folder;
  if (folder.path.empty() || setup_.program.empty()) {
    failed.detail = "no folder or program";
    return failed;
  }
  const std::string file = folder.path + "/replay.skr";
  if (!WriteAll(file, replay)) {
    failed.detail = "cannot write the replay";
    return failed;
  }
  Sandbox sandbox = Sandbox::For(setup_.user);
  sandbox.writeOnlyInto = WriteOnlyInto(folder.path);
  struct CloseRuleset {
    int fd;
    ~CloseRuleset() {
      if (fd >= 0) close(fd);
    }
  } closeRuleset{sandbox.writeOnlyInto};
  // The child's user owns its folder (and only it may write there).
  if (sandbox.root && (chown(folder.path.c_str(), sandbox.uid, sandbox.gid) != 0 ||
                       chown(file.c_str(), sandbox.uid, sandbox.gid) != 0)) {
    failed.detail = "cannot give the folder to the child's user";
    return failed;
  }
  const pid_t lobby = getpid();
  // Everything the child needs, made before fork: after it only async-signal-safe calls.
  // Play reads the sprites, never the picture: nothing is drawn, which makes the run many times cheaper.
  std::vector<std::string> args = {setup_.program, "--root", setup_.root, "--replay", file, "--draw", "shots"};
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                  "HOME=" + folder.path,   "XDG_DATA_HOME=" + folder.path,
                                  "XDG_CONFIG_HOME=" + folder.path, "XDG_CACHE_HOME=" + folder.path,
                                  "TMPDIR=" + folder.path, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const rlim_t cpu = static_cast<rlim_t>(cpuSeconds);
  const int wallSeconds = std::min(setup_.wallSeconds, 4 * cpuSeconds + 20);
  const rlimit limits[] = {{cpu, cpu + 1},
                           {setup_.memoryBytes, setup_.memoryBytes},
                           {setup_.fileBytes, setup_.fileBytes},
                           {0, 0},
                           {256, 256}};
  const int resources[] = {RLIMIT_CPU, RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_CORE, RLIMIT_NOFILE};
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    failed.detail = "no pipe";
    return failed;
  }
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::unique_lock registering(mutex_);
  if (stopped_) {
    close(out[0]);
    close(out[1]);
    if (devNull >= 0) close(devNull);
    return {ReplayVerdict::Kind::Interrupted, 0, 0, false, {}, "the lobby is stopping"};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // Dies with the lobby (with the thread that started it: a worker that lives as long).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != lobby) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(s, &byDefault, nullptr);
    for (size_t i = 0; i < std::size(resources); ++i) setrlimit(resources[i], &limits[i]);
    if (!sandbox.Enter()) _exit(126);
    if (dup2(devNull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(devNull, 2) < 0) _exit(127);
    close_range(3, ~0u, 0);
    if (chdir(folder.path.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) children_.push_back(pid);
  registering.unlock();
  struct Forget {
    ReplayVerifier& v;
    pid_t pid;
    ~Forget() {
      std::lock_guard lock(v.mutex_);
      std::erase(v.children_, pid);
    }
  } forget{*this, pid};
  close(out[1]);
  if (devNull >= 0) close(devNull);
  if (pid < 0) {
    close(out[0]);
    failed.detail = "cannot start the game";
    return failed;
  }
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[1024];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;   // the child closed its output (ended)
    if (output.size() < kMaxOutput) output.append(buffer, static_cast<size_t>(std::min<size_t>(n, kMaxOutput - output.size())));
  }
  close(out[0]);
  if (timedOut) kill(-pid, SIGKILL);
  int status = 0;
  // The child may still be tearing down after closing its output; it gets the rest of its time.
  while (waitpid(pid, &status, timedOut ? 0 : WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      timedOut = true;
    }
    usleep(10000);
  }
  if (timedOut) {
    failed.detail = "over its time";
    return failed;
  }
  if (std::lock_guard lock(mutex_); stopped_) return {ReplayVerdict::Kind::Interrupted, 0, 0, false, {}, "stopped"};
  ReplayVerdict verdict = ReadVerdict(output);
  if (verdict.kind == ReplayVerdict::Kind::Played && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    failed.detail = "the game ended badly";
    return failed;
  }
  return verdict;
}

}  // namespace lobby
