#include "lobby/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cerrno>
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

// A private folder for one replay, removed with the object.
struct TempFolder {
  std::string path;
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/skarnid-replay-XXXXXX";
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

}  // namespace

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

ReplayVerdict ReplayVerifier::Verify(std::string_view replay) {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return running_ < std::max(1, setup_.atOnce); });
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
  return Run(replay);
}

ReplayVerdict ReplayVerifier::Run(std::string_view replay) {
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
  const rlim_t cpu = static_cast<rlim_t>(setup_.cpuSeconds);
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
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(s, &byDefault, nullptr);
    for (size_t i = 0; i < std::size(resources); ++i) setrlimit(resources[i], &limits[i]);
    if (dup2(devNull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(devNull, 2) < 0) _exit(127);
    close_range(3, ~0u, 0);
    if (chdir(folder.path.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  if (devNull >= 0) close(devNull);
  if (pid < 0) {
    close(out[0]);
    failed.detail = "cannot start the game";
    return failed;
  }
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup_.wallSeconds);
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
  ReplayVerdict verdict = ReadVerdict(output);
  if (verdict.kind == ReplayVerdict::Kind::Played && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    failed.detail = "the game ended badly";
    return failed;
  }
  return verdict;
}

}  // namespace lobby
