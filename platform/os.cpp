#include "platform/os.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <SDL2/SDL_hints.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

bool IsWebUrl(const std::string& url) {
  const size_t prefix = StartsWithNoCase(url, "http://") ? 7 : StartsWithNoCase(url, "https://") ? 8 : 0;
  if (prefix == 0 || url.size() == prefix) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenUrl(const std::string& url, std::string* error, const char* launcher) {
  if (!IsWebUrl(url)) {
    if (error) *error = "only http:// and https:// addresses are opened";
    return false;
  }
  std::string program = launcher ? launcher : "";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  // The handler usually returns at once; collect it in the background so no zombie is left.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool SetProcessPriority(bool high) {
  // Normal priority is the one the process was started with: a game started under `nice` stays
  // niced (setting 0 would undo it, for root even below the user's choice).
  static const int started = [] {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? value : 0;
  }();
  return setpriority(PRIO_PROCESS, 0, high ? std::min(started, -10) : started) == 0;
}

void TrimMemory() { malloc_trim(0); }

int RegisterFonts(const std::string& folder) {
  if (!FcInit()) return 0;
  FcConfig* config = FcConfigGetCurrent();
  int count = 0;
  for (const std::string& name : ListFiles(folder, ".ttf")) {
    const std::string path = folder + "/" + name;
    if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) ++count;
  }
  // Family aliases shipped beside the fonts (names the skins use, answered by the faces here).
  const std::string aliases = folder + "/fonts.conf";
  if (FileExists(aliases))
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(aliases.c_str()), FcFalse);
  return count;
}

namespace {
// Written only by the signal handler; a signal handler can reach nothing else.
volatile sig_atomic_t terminationSignal = 0;
void NoteTermination(int signal) { terminationSignal = signal; }
}  // namespace

void CatchTermination() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = NoteTermination;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() { return terminationSignal != 0; }

}  // namespace platform
