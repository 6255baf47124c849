#pragma once
// Replays of uploaded records played again by the game itself, in a child process the lobby
// keeps on a short leash: the game program (`SkarnidOnline --replay FILE`, headless) started by
// fork and exec with a fixed argument list (nothing of the upload but the bytes of the file it
// reads), the replay written into a private temporary folder (mode 0700) that is the child's
// working and home folder, a CPU time, memory, file size and open-file budget (setrlimit), a
// wall-clock limit after which it is killed, no shell, no inherited descriptors and signals
// as new. The child runs at the lowest priority (nice 19, SCHED_IDLE), in a network namespace of
// its own (no network) where the kernel allows it, as an unprivileged user when the lobby is
// root (`user`, default "nobody"), cannot gain privileges (PR_SET_NO_NEW_PRIVS) and is killed when
// its lobby dies (PR_SET_PDEATHSIG); Stop() kills the children and removes their folders. At most
// `atOnce` replays are played at a time; the others wait their turn.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lobby {

struct VerifierSetup {
  std::string program;    // the game program (SkarnidOnline)
  std::string root;       // the program folder it plays the stages of (the lobby's --stages; made absolute)
  std::string user = "nobody";   // the user the child runs as when the lobby runs as root
  // The CPU time a replay gets when Verify is given none (the lobby gives its stage's,
  // replay_rules.h), and the wall-clock time no replay may pass.
  int cpuSeconds = 150;
  int wallSeconds = 170;
  size_t memoryBytes = size_t{2} << 30;   // address space
  size_t fileBytes = size_t{16} << 20;    // the largest file it may write
  int atOnce = 2;
};

// The first line of the replays it plays: an offline game's (an online game's is refused as malformed).
inline constexpr std::string_view kOfflineReplayLine = "Skarnid Online replay 1\n";

struct ReplayVerdict {
  enum class Kind {
    Played,      // played to its end: the result below
    Malformed,   // the game could not read it
    Refused,     // its stage is not there or its files differ
    Failed,      // the game did not finish (budget, crash) or could not be started
    Interrupted, // the lobby stopped it (Stop): to be played again later
  };
  Kind kind = Kind::Failed;
  long long score = 0, total = 0;
  bool cleared = false;
  std::string digest;     // the digest of the stage files it was played on
  std::string detail;     // why it was not played, for the log
};

// What the game printed: the "replay_result" line (Played) or "replay_refused" (Malformed when the
// reason begins with "malformed", else Refused); Failed when neither is there.
ReplayVerdict ReadVerdict(std::string_view output);

// The prefix of the children's folders in the temporary folder: "skarnid-replay-<lobby's pid>-".
inline constexpr std::string_view kFolderPrefix = "skarnid-replay-";

class ReplayVerifier {
public:
  explicit ReplayVerifier(VerifierSetup setup);
  // Plays `replay` within `cpuSeconds` of CPU time (0: the setup's) and four times as much wall-clock time.
  ReplayVerdict Verify(std::string_view replay, int cpuSeconds = 0);
  const VerifierSetup& Setup() const { return setup_; }
  // Kills the running children (their Verify returns Failed at once and removes their folders);
  // nothing is played afterwards.
  void Stop();
  // Whether a child gets a network namespace of its own here (tried once in a child), for the log.
  static bool NetworkIsolated(std::string& why);
  // Removes the folders of `temporaryFolder` left by lobbies that are no longer running.
  static void RemoveLeftFolders(const std::string& temporaryFolder);

private:
  ReplayVerdict Run(std::string_view replay, int cpuSeconds);

  VerifierSetup setup_;
  std::mutex mutex_;
  std::condition_variable freed_;
  int running_ = 0;
  bool stopped_ = false;
  std::vector<int> children_;   // the process groups of the running children
};

}  // namespace lobby
