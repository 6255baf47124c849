#pragma once
// A helper program that runs beside ours and talks to it over a local stream socket (its end is
// handed to the child as descriptor 3). Nothing here ever blocks: lines are read and written
// without waiting, so a child that hangs or dies cannot stall the caller; a child whose socket
// stays full is given up. The child is ended (SIGKILL after a short grace) when the object dies.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/line_reader.h"

namespace platform {

class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  static constexpr int kChildFd = 3;               // the child's end of the socket
  static constexpr size_t kMaxPending = 256 * 1024;   // unsent bytes before the child is given up

  // Starts `program` with `args` (no shell); false with `error` when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr);
  // True while the child has not ended and its socket is open.
  bool Running();
  // Queues a line (a "\n" ends it) and sends what the socket takes now. False once the child is
  // gone or stopped taking data.
  bool Send(const std::string& line);
  // The whole lines that arrived since the last call, without their "\n".
  std::vector<std::string> ReadLines();
  // Closes the socket (the child sees its end), waits up to `graceMs` for it to leave, then kills it.
  void Stop(int graceMs = 1000);
  pid_t Pid() const { return pid_; }

private:
  void Flush();
  void Lost();

  pid_t pid_ = -1;
  int fd_ = -1;
  LineReader reader_;
  std::string pending_;
};

}  // namespace platform
