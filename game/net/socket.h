#pragma once
// The session's TCP sockets: non-blocking, so that no peer can ever hold up a frame. A listener
// accepts; a link reads what has arrived and sends from its own outgoing queue as far as the
// system takes it, keeping the rest for the next poll.
//
//   TcpListener listener;  listener.Open(6500);
//   while (auto link = listener.Accept()) ...;
//   TcpLink link = TcpLink::Connect("127.0.0.1", 6500, 5000);
//   link.Queue(frame);  link.Flush();          // never waits
//   link.Receive(buffer) -> bytes, 0 (nothing yet) or Closed
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game::net {

class TcpLink {
public:
  static constexpr int kClosed = -1;

  TcpLink() = default;
  explicit TcpLink(int fd, std::string address = "");
  ~TcpLink();
  TcpLink(TcpLink&& other) noexcept;
  TcpLink& operator=(TcpLink&& other) noexcept;
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  // Connects within `timeoutMs`; an unopened link when the host cannot be reached.
  static TcpLink Connect(const std::string& host, uint16_t port, int timeoutMs);

  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // The peer's address as text ("127.0.0.1"); empty when unknown.
  const std::string& Address() const { return address_; }

  // Bytes read into `buffer` (up to `size`), 0 when nothing has arrived, kClosed when the peer
  // closed the connection or it broke.
  int Receive(char* buffer, size_t size);
  // Adds bytes to the outgoing queue; Flush sends as much of it as the system takes now.
  void Queue(std::string_view bytes) { out_.append(bytes); }
  // False when the connection broke.
  bool Flush();
  size_t Queued() const { return out_.size() - sent_; }
  // The queue and what the system holds that the peer has not acknowledged yet.
  size_t Unsent() const;

private:
  int fd_ = -1;
  std::string address_;
  std::string out_;
  size_t sent_ = 0;   // bytes at the front of out_ that have left
};

class TcpListener {
public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  bool Open(uint16_t port);   // every local address
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The next waiting connection, already non-blocking; nothing when none waits.
  std::optional<TcpLink> Accept();

private:
  int fd_ = -1;
};

}  // namespace game::net
