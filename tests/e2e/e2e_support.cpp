/*
 * Builds program folders for end-to-end runs, starts the built programs headless with their output
 * captured, edits stage files, and filters trace lines. `RunningProgram` spawns its child in the
 * constructor and sends its standard output and error into one unnamed temporary file. `Wait` and
 * `Kill` reap the child and reset the pid, so the destructor only closes that file afterwards.
 * Stage edits go through `ReplaceEvents` and then `RestampDigest`, which asks the stage tool for
 * the new digest and writes it into Info.ini. `ReadLines`, `FindLines` and `PlayTrace` work on the
 * trace as plain text lines.
 */
#include "tests/e2e/e2e_support.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The current environment, copied into every spawned program apart from the names it overrides.
extern char** environ;

namespace e2e {

// An empty `SKARNID_E2E_DIST` counts as unset.
std::string DistDir() {
  const char* own = std::getenv("SKARNID_E2E_DIST");
  return own && *own ? own : SKARNID_DIST_DIR;
}


// Every step reuses one error code and none is checked, so a missing sound or track is skipped and
// the copying goes on.
void CopyGameSounds(const std::string& root) {
  namespace fs = std::filesystem;
  const fs::path dist = SKARNID_DIST_DIR;
  std::error_code ec;
  fs::create_directories(fs::path(root) / "Musica", ec);
  fs::copy(dist / "Sonidos", fs::path(root) / "Sonidos", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  for (const char* track : {"gameover.mp3", "endlevel.mp3"})
    fs::copy_file(dist / "Musica" / track, fs::path(root) / "Musica" / track, fs::copy_options::overwrite_existing, ec);
}

// The splash is a solid 64 by 32 picture saved as BMP. Folder creation errors are ignored; the
// result is true only when both the BMP and the settings file were written.
bool MakeProgramFolder(const std::string& root, const std::string& settings) {
  std::error_code ec;
  std::filesystem::create_directories(root + "/Graficos", ec);
  SDL_Surface* logo = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!logo) return false;
  SDL_FillRect(logo, nullptr, SDL_MapRGB(logo->format, 0, 90, 200));
  const bool saved = SDL_SaveBMP(logo, (root + "/Graficos/Logo.bmp").c_str()) == 0;
  SDL_FreeSurface(logo);
  CopyGameSounds(root);
  std::ofstream file(root + "/Skarnid Online.ini", std::ios::binary);
  return saved && file.write(settings.data(), static_cast<std::streamsize>(settings.size()));
}

// Links each top-level entry of the build folder except the settings file and SnapShots, so the
// test writes its own copies of those two. The first failed link, for instance one whose name
// already exists in `root`, ends it with false.
bool LinkProgramFolder(const std::string& root, const std::string& settings) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(root, error);
  for (const auto& entry : fs::directory_iterator(SKARNID_DIST_DIR, error)) {
    const std::string name = entry.path().filename().string();
    if (name == "Skarnid Online.ini" || name == "SnapShots") continue;
    fs::create_symlink(entry.path(), fs::path(root) / name, error);
    if (error) return false;
  }
  std::ofstream file(root + "/Skarnid Online.ini", std::ios::binary);
  return !error && file.write(settings.data(), static_cast<std::streamsize>(settings.size()));
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& workDir, const std::vector<std::string>& environment) {
  // The file is unlinked at once: it lives on only through the descriptor, and the child's output
  // can still be read back from it until it is closed.
  char outputTemplate[] = "/tmp/e2e_output_XXXXXX";
  outputFd_ = mkstemp(outputTemplate);
  if (outputFd_ < 0) return;
  unlink(outputTemplate);

  // The headless drivers come first and the caller's entries after them, so a caller entry with
  // the same name wins.
  std::vector<std::string> wanted = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software"};
  wanted.insert(wanted.end(), environment.begin(), environment.end());
  // Yields the name with its '='; for example, "SDL_VIDEODRIVER=dummy" gives "SDL_VIDEODRIVER=".
  // An entry without '=' gives an empty name, because npos + 1 wraps to 0.
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> env;
  // Inherited variables pass through unless `wanted` names them.
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    if (std::none_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return nameOf(w) == nameOf(entry); }))
      env.emplace_back(entry);
  }
  // Only the last entry for each name counts. A bare "NAME=" has no value and is dropped, so
  // {"SDL_AUDIODRIVER=dummy", "SDL_AUDIODRIVER="} leaves that variable out entirely.
  for (size_t i = 0; i < wanted.size(); ++i) {
    const std::string_view name = nameOf(wanted[i]);
    const bool later = std::any_of(wanted.begin() + static_cast<long>(i) + 1, wanted.end(),
                                   [&](const std::string& w) { return nameOf(w) == name; });
    if (!later && wanted[i].size() > name.size()) env.push_back(wanted[i]);
  }
  // `argv` and `envp` point into `env` and the local copies, which must outlive `posix_spawn`. The
  // copies exist because the arguments arrive as const strings and exec needs mutable `char*`.
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string programCopy = program;
  std::vector<std::string> argsCopy = args;
  argv.push_back(programCopy.data());
  for (std::string& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Both streams share one descriptor, so the output keeps the order in which it was written.
  // `posix_spawn` does not search PATH, so `program` must be a path.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outputFd_, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFd_, STDERR_FILENO);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With `pid_` at 0, `Wait` and `Kill` do nothing, and `startError_` becomes the whole output.
  if (rc != 0) {
    pid_ = 0;
    startError_ = "cannot start " + program + ": " + std::strerror(rc);
  }
}

RunningProgram::~RunningProgram() {
  Kill();
  if (outputFd_ >= 0) close(outputFd_);
}

void RunningProgram::Terminate() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

// The blocking `waitpid` reaps the child after SIGKILL. `killed_` is set only here, not when
// `Wait` hits its time limit.
void RunningProgram::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
  killed_ = true;
}

// `pread` from offset 0 leaves the shared file offset alone, so this can be called repeatedly
// while the child is still writing. Each call rereads the whole file.
std::string RunningProgram::OutputSoFar() const {
  std::string out;
  char buf[4096];
  ssize_t n;
  for (off_t at = 0; outputFd_ >= 0 && (n = pread(outputFd_, buf, sizeof buf, at)) > 0; at += n)
    out.append(buf, static_cast<size_t>(n));
  return out;
}

// Polls every 20 ms. Past the deadline the child is killed, reaped and marked as timed out.
// `exitCode` stays -1 after a timeout or a signal.
RunResult RunningProgram::Wait(int timeoutSeconds) {
  RunResult result;
  if (pid_ > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        result.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  // The start error text, if any, comes before the captured output.
  result.output = startError_;
  if (outputFd_ >= 0) {
    // The child's writes moved the shared file offset to the end, so it must be rewound before
    // reading.
    lseek(outputFd_, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(outputFd_, buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
  }
  return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, int timeoutSeconds, const std::vector<std::string>& environment) {
  // The temporary's destructor runs after `Wait` has reset the pid, so it only closes the output
  // file.
  return RunningProgram(program, args, workDir, environment).Wait(timeoutSeconds);
}

// The process id keeps parallel test processes apart, and any leftover folder of the same name is
// cleared first.
TempFolder::TempFolder(std::string_view name) {
  path_ = testing::TempDir() + "/e2e_" + std::string(name) + "_" + std::to_string(getpid());
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Fields are reset first so a failed load leaves an empty picture. Rows are read by pitch, and the
// mask drops alpha.
bool Picture::Load(const std::string& path) {
  width_ = height_ = 0;
  pixels_.clear();
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  width_ = argb->w;
  height_ = argb->h;
  pixels_.resize(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < width_; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(argb);
  return true;
}

// Pixels outside the picture read as 0, the same as black, which `Count` relies on for rectangles
// that run past the edge.
uint32_t Picture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

// Drops every line whose second comma-separated field is exactly 0: "12,0,5" goes, while "12,10,5"
// and lines without a comma stay.
bool RemoveEnemyEvents(const std::string& distDir, const std::string& stageDir) {
  std::string events;
  for (const std::string& line : ReadLines(stageDir + "/eventos.pme")) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos || line.compare(comma, 3, ",0,") != 0) events += line + "\n";
  }
  return ReplaceEvents(distDir, stageDir, events);
}

bool ReplaceEvents(const std::string& distDir, const std::string& stageDir, const std::string& lines) {
  return platform::WriteFileBytes(stageDir + "/eventos.pme", lines) && RestampDigest(distDir, stageDir);
}

// Every other stage folder under Mapas is deleted outright.
void KeepOnlyStage(const std::string& distDir, const std::string& keep) {
  for (const std::string& stage : platform::ListDirectories(distDir + "/Mapas"))
    if (stage != keep) std::filesystem::remove_all(distDir + "/Mapas/" + stage);
}

// Fails when the tool fails or prints fewer than 32 characters. Its first 32 characters replace
// the value after the first "CRC=". Without a line break after it, `find_first_of` gives npos, and
// the replacement runs to the end of the text.
bool RestampDigest(const std::string& distDir, const std::string& stageDir) {
  const RunResult digest = RunProgram(distDir + "/skarnid-stage", {"digest", stageDir});
  if (digest.exitCode != 0 || digest.output.size() < 32) return false;
  std::string info;
  if (!platform::ReadFileBytes(stageDir + "/Info.ini", info)) return false;
  const size_t at = info.find("CRC=");
  if (at == std::string::npos) return false;
  info.replace(at + 4, info.find_first_of("\r\n", at) - at - 4, digest.output.substr(0, 32));
  return platform::WriteFileBytes(stageDir + "/Info.ini", info);
}

// Lines before the first state change to 6 are skipped, including that line itself. Each later
// line has its frame, parsed after the first ':', rewritten relative to that start: with a start
// of 120, a line at frame 135 becomes "15" plus its text from the first comma on. An autopilot_end
// or replay_end line stops the scan.
std::vector<std::string> PlayTrace(const std::vector<std::string>& lines,
                                   std::initializer_list<std::string_view> driving) {
  std::vector<std::string> play;
  int start = -1;
  const auto drives = [&](const std::string& line) {
    for (std::string_view fragment : {"autopilot_", "replay_", "\"event\":\"state\"", "\"event\":\"closed\"", "settings_saved"})
      if (line.find(fragment) != std::string::npos) return true;
    return std::any_of(driving.begin(), driving.end(), [&](std::string_view f) { return line.find(f) != std::string::npos; });
  };
  for (const std::string& line : lines) {
    const int frame = std::atoi(line.c_str() + line.find(':') + 1);
    if (start < 0) {
      if (line.find("\"event\":\"state\"") != std::string::npos && line.find("\"to\":6") != std::string::npos)
        start = frame;
      continue;
    }
    if (line.find("\"event\":\"autopilot_end\"") != std::string::npos ||
        line.find("\"event\":\"replay_end\"") != std::string::npos)
      break;
    if (!drives(line)) play.push_back(std::to_string(frame - start) + line.substr(line.find(',')));
  }
  return play;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An empty fragment list matches every line.
std::vector<std::string> FindLines(const std::vector<std::string>& lines,
                                   std::initializer_list<std::string_view> fragments) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    bool all = true;
    for (std::string_view f : fragments) all = all && line.find(f) != std::string::npos;
    if (all) found.push_back(line);
  }
  return found;
}

// Makes 200 tries 50 ms apart, about ten seconds. `atoi` stops at the first character after the
// port digits.
int LobbyPort(const RunningProgram& lobby) {
  for (int i = 0; i < 200; ++i) {
    const std::string out = lobby.OutputSoFar();
    if (const size_t at = out.find("127.0.0.1:"); at != std::string::npos) return std::atoi(out.c_str() + at + 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// A loopback port nobody listens on now.
int FreePort() {
  // Binding to port 0 makes the kernel pick a free loopback port. The socket is closed before
  // returning, so something else may take the port before the caller uses it. Any failure returns
  // 0.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

}  // namespace e2e
