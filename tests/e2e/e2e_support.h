#pragma once
// Helpers for end-to-end tests: run a built program headless, read its trace and its pictures.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace e2e {

struct RunResult {
  int exitCode = -1;       // -1 when it ended by a signal or was killed
  bool timedOut = false;   // killed after the time limit
  std::string output;      // standard output and error together
};

// The program folder the tests copy and run: $SKARNID_E2E_DIST when set (the same folder with
// programs built otherwise, e.g. the editor under AddressSanitizer), else the build's own.
std::string DistDir();

// Runs `program` with `args` in `workDir` (empty: the current folder) with the dummy video and
// audio drivers and the software renderer, and waits for it; after `timeoutSeconds` it is killed.
// `environment` ("NAME=value"; "NAME=" removes it) replaces any of these and adds variables.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir = "", int timeoutSeconds = 120,
                     const std::vector<std::string>& environment = {});

// The same, started in the background: Wait collects it (killed after the time limit), Kill ends
// it with SIGKILL, and the destructor kills one that still runs.
class RunningProgram {
public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = "",
                 const std::vector<std::string>& environment = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  RunResult Wait(int timeoutSeconds);
  void Kill();
  void Terminate();                  // sends SIGTERM, as a desktop logging out does
  std::string OutputSoFar() const;   // what it has written until now
  bool Killed() const { return killed_; }
  pid_t Pid() const { return pid_; }  // to stop and continue it (SIGSTOP, SIGCONT)

private:
  pid_t pid_ = 0;
  int outputFd_ = -1;
  bool killed_ = false;
  std::string startError_;
};

// The port of a skarnid-lobby started with "--port 0", from its first line of output; 0 when it
// said none within ten seconds.
int LobbyPort(const RunningProgram& lobby);

// Copies the built game's sounds and its two fixed music tracks into the program folder `root`,
// so a bare program folder starts without the notice about missing sounds.
void CopyGameSounds(const std::string& root);
// A bare program folder: a plain splash picture (Graficos/Logo.bmp), the game's sounds, and the
// settings file "Skarnid Online.ini" holding `settings`. False when it cannot be written.
bool MakeProgramFolder(const std::string& root, const std::string& settings);
// A program folder `root` whose entries link to the built program's (stages, pictures, sounds),
// with its own settings file holding `settings` and its own snapshots. False when it cannot be made.
bool LinkProgramFolder(const std::string& root, const std::string& settings);

// A fresh empty folder under the test's temporary folder, removed with the object.
class TempFolder {
public:
  explicit TempFolder(std::string_view name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view file) const { return path_ + "/" + std::string(file); }
private:
  std::string path_;
};

// A PNG (or any picture SDL_image reads) as 0xRRGGBB pixels.
class Picture {
public:
  bool Load(const std::string& path);
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t Pixel(int x, int y) const;   // 0 outside the picture
  // How many pixels of the rectangle satisfy `match`.
  template <typename F>
  int Count(int x0, int y0, int x1, int y1, F match) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += match(Pixel(x, y)) ? 1 : 0;
    return n;
  }
private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Removes the enemy events (type 0) of the stage folder `stageDir` and stores the stage's new
// digest in its Info.ini with the stage tool of `distDir`, so the game still accepts it. For
// tests about the ship and the map alone.
bool RemoveEnemyEvents(const std::string& distDir, const std::string& stageDir);
// Removes every stage folder of the program folder `distDir` but `keep`, for tests that pick the
// first stage of a list.
void KeepOnlyStage(const std::string& distDir, const std::string& keep);
// Stores the stage's digest again in its Info.ini after a test changed its files.
bool RestampDigest(const std::string& distDir, const std::string& stageDir);

// Replaces every event of the stage folder `stageDir` (eventos.pme) with `lines` and stores the
// stage's new digest (RestampDigest).
bool ReplaceEvents(const std::string& distDir, const std::string& stageDir, const std::string& lines);

// The lines of a text file (empty when it cannot be read).
std::vector<std::string> ReadLines(const std::string& path);
// The trace lines that contain every fragment, e.g. {"\"event\":\"field\"", "\"value\":24"}.
std::vector<std::string> FindLines(const std::vector<std::string>& lines,
                                   std::initializer_list<std::string_view> fragments);

// The trace of play: the lines from the stage's start (the state 5 to 6) to the end of the flight
// or replay, with frames counted from that start, without the lines of how the run was driven
// (the autopilot's, the replay's, states, closing, settings, and those holding any of `driving`).
std::vector<std::string> PlayTrace(const std::vector<std::string>& lines,
                                   std::initializer_list<std::string_view> driving = {});

// A loopback port nobody listens on now (0 when none could be had).
int FreePort();

// Script lines of a guest that joins a game by its address: from the menu (the first key after
// 5 s moves the cursor; join is item 1) into the games window (corner at 80, 91), where it types
// 127.0.0.1 into the address edit (300, 313) and `port` over the port edit's (530, 313), then Enter.
inline std::string JoinByAddressScript(int port) {
  return "at 250 key PRESS Down\nat 260 key PRESS Space\nat 300 mouse click 300 313\n"
         "at 302 text \"127.0.0.1\"\nat 305 mouse click 530 313\n"
         "at 307 key PRESS Backspace\nat 309 key PRESS Backspace\nat 311 key PRESS Backspace\n"
         "at 313 key PRESS Backspace\nat 315 key PRESS Backspace\n"
         "at 317 text \"" + std::to_string(port) + "\"\nat 320 key PRESS Return\n";
}

// The session wire's byte substitutions, as a raw peer speaks them (a frame never holds the bytes
// 0, 9, 10, 13, 30 or 31: they travel as 250-255).
inline char Wire(int v) {
  switch (v) {
    case 0: return static_cast<char>(250);
    case 9: return static_cast<char>(251);
    case 10: return static_cast<char>(252);
    case 13: return static_cast<char>(253);
    case 30: return static_cast<char>(254);
    case 31: return static_cast<char>(255);
    default: return static_cast<char>(v);
  }
}
inline int Unwire(char c) {
  const auto b = static_cast<unsigned char>(c);
  static constexpr int kBack[6] = {0, 9, 10, 13, 30, 31};
  return b >= 250 ? kBack[b - 250] : b;
}

// Whether a line of the trace file holds every fragment.
inline bool Traced(const std::string& trace, std::initializer_list<std::string_view> fragments) {
  return !FindLines(ReadLines(trace), fragments).empty();
}

// Polls `done` every 50 ms for up to `seconds`; its last answer.
template <class Condition>
bool WaitFor(Condition done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

}  // namespace e2e
