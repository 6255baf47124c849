/*
 * Wraps POSIX TCP sockets for the session. TcpListener::Open binds and listens on every local IPv4
 * address, and Accept hands out each waiting connection as a TcpLink that is already non-blocking
 * and has Nagle's delay turned off. Connect dials out the same way and waits up to a timeout for
 * the handshake. A TcpLink owns its descriptor, can be moved but not copied, and closes the
 * descriptor when destroyed. Outgoing bytes gather in out_, and sent_ marks how much has left;
 * Flush pushes what the kernel accepts and compacts the buffer.
 */
#include "game/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace game::net {
namespace {

// Every socket of the session is non-blocking.
bool MakeNonBlocking(int fd) {
  // The current flags are read first so that adding O_NONBLOCK keeps the others; if that read
  // fails, the descriptor is left untouched.
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void NoDelay(int fd) {
  const int on = 1;
  // Small frames go out at once instead of waiting to be coalesced; a failure here is ignored.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// EINTR counts as would-block, so the call is simply retried at the next poll instead of being
// treated as a broken connection.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

TcpLink::TcpLink(int fd, std::string address) : fd_(fd), address_(std::move(address)) {}

TcpLink::~TcpLink() { Close(); }

TcpLink::TcpLink(TcpLink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), address_(std::move(other.address_)), out_(std::move(other.out_)),
      sent_(std::exchange(other.sent_, 0)) {}

TcpLink& TcpLink::operator=(TcpLink&& other) noexcept {
  if (this != &other) {
    // This link's own descriptor and unsent queue are released before it takes over the other's.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    address_ = std::move(other.address_);
    out_ = std::move(other.out_);
    sent_ = std::exchange(other.sent_, 0);
  }
  return *this;
}

void TcpLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  out_.clear();
  sent_ = 0;
}

TcpLink TcpLink::Connect(const std::string& host, uint16_t port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A failed lookup yields a default link, whose IsOpen is false.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return {};
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  bool ok = fd >= 0 && MakeNonBlocking(fd);
  // A non-blocking connect normally fails with EINPROGRESS, and the socket turns writable when the
  // handshake ends; SO_ERROR then tells the outcome. A poll timeout (result 0) counts as failure.
  // An immediate success skips the wait.
  if (ok && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    ok = errno == EINPROGRESS;
    if (ok) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t n = sizeof error;
      ok = poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error == 0;
    }
  }
  freeaddrinfo(found);
  if (!ok) {
    if (fd >= 0) close(fd);
    return {};
  }
  NoDelay(fd);
  // The recorded address is the host text as given, not the resolved one.
  return TcpLink(fd, host);
}

int TcpLink::Receive(char* buffer, size_t size) {
  if (fd_ < 0) return kClosed;
  const ssize_t n = recv(fd_, buffer, size, 0);
  if (n > 0) return static_cast<int>(n);
  // recv returning 0 means the peer closed. That case and every error other than would-block map
  // to kClosed, so a 0 from Receive only ever means nothing has arrived.
  if (n < 0 && WouldBlock()) return 0;
  return kClosed;
}

size_t TcpLink::Unsent() const {
  int inSystem = 0;
  // SIOCOUTQ gives the bytes in the kernel's send buffer not yet acknowledged; if it cannot be
  // read, only the local queue counts.
  if (fd_ < 0 || ioctl(fd_, SIOCOUTQ, &inSystem) != 0 || inSystem < 0) inSystem = 0;
  return Queued() + static_cast<size_t>(inSystem);
}

bool TcpLink::Flush() {
  if (fd_ < 0) return false;
  while (sent_ < out_.size()) {
    // With MSG_NOSIGNAL, sending on a closed connection fails with an error, and so returns false,
    // instead of raising SIGPIPE.
    const ssize_t n = send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && WouldBlock()) break;
    return false;
  }
  // The queue is compacted once its sent part is the larger one, so appending stays cheap.
  if (sent_ == out_.size()) {
    out_.clear();
    sent_ = 0;
  } else if (sent_ > out_.size() / 2) {
    // For example, with 100 bytes queued and 60 sent, the 60 are erased; with 40 sent, nothing
    // moves yet.
    out_.erase(0, sent_);
    sent_ = 0;
  }
  return true;
}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Open(uint16_t port) {
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  const int on = 1;
  // This lets the port be bound again right after an earlier session released it.
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0 || !MakeNonBlocking(fd_)) {
    Close();
    return false;
  }
  return true;
}

void TcpListener::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::optional<TcpLink> TcpListener::Accept() {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in a{};
  socklen_t n = sizeof a;
  const int fd = accept(fd_, reinterpret_cast<sockaddr*>(&a), &n);
  // Would-block also lands here when nobody waits, so callers loop until nothing comes back.
  if (fd < 0) return std::nullopt;
  if (!MakeNonBlocking(fd)) {
    close(fd);
    return std::nullopt;
  }
  NoDelay(fd);
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return TcpLink(fd, text);
}

}  // namespace game::net
