/*
 * Runs a helper program with one end of a socket pair as its descriptor 3 and exchanges
 * newline-ended lines with it without waiting. Start spawns it. Send appends to pending_, and
 * Flush pushes out whatever the socket takes now. ReadLines flushes, then drains the available
 * bytes into the line reader. Lost closes our end but keeps lines already read, and Stop also
 * reaps the child or kills it.
 */
#include "platform/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform {

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string* error) {
  // Any earlier child is ended at once, with no grace.
  Stop(0);
  int fds[2];
  // Close-on-exec keeps both ends out of programs started by exec; the child's copy made by dup2
  // below is the one that stays open.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    if (error) *error = "no socket";
    return false;
  }
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);   // dup2 clears close-on-exec
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the child's end is closed either way, so only the child holds it and the child's
  // exit reads as end of stream.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    if (error) *error = program + ": cannot be started";
    return false;
  }
  pid_ = pid;
  fd_ = fds[0];
  // Non-blocking, so neither send nor recv can stall the caller.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

void ChildProcess::Lost() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  pending_.clear();   // lines already read stay for ReadLines
}

bool ChildProcess::Running() {
  if (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;   // what it wrote can still be read
  }
  return pid_ > 0 && fd_ >= 0;
}

void ChildProcess::Flush() {
  while (fd_ >= 0 && !pending_.empty()) {
    // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
    const ssize_t n = send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) pending_.erase(0, static_cast<size_t>(n));
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    else if (n < 0 && errno == EINTR) continue;
    else Lost();
  }
  // A backlog above kMaxPending (256 KiB) means the child has stopped reading, so it is stopped at
  // once.
  if (pending_.size() > kMaxPending) Stop(0);   // it has not read for a long time: hung
}

bool ChildProcess::Send(const std::string& line) {
  if (fd_ < 0) return false;
  pending_ += line;
  if (pending_.empty() || pending_.back() != '\n') pending_ += '\n';
  Flush();
  return fd_ >= 0;
}

std::vector<std::string> ChildProcess::ReadLines() {
  if (fd_ < 0) return reader_.Take();
  Flush();
  char buffer[4096];
  // At most 64 reads of 4096 bytes per call; the rest waits for the next call.
  for (size_t taken = 0; taken < kMaxPending; taken += sizeof buffer) {   // a flood waits for the next call
    const ssize_t n = fd_ >= 0 ? recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
    if (n > 0) {
      reader_.Feed(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) Lost();   // the child closed its end
    break;
  }
  return reader_.Take();
}

void ChildProcess::Stop(int graceMs) {
  Lost();
  if (pid_ <= 0) return;
  for (int waited = 0;; waited += 10) {
    int status = 0;
    // Polls every 10 ms: graceMs 1000 allows about 100 checks before SIGKILL, and graceMs 0 kills
    // right after the first check.
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (waited >= graceMs) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  pid_ = -1;
}

}  // namespace platform
