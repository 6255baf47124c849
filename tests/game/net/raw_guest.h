#pragma once
// A guest played by the test: a TCP connection to a host on 127.0.0.1 that sends frames and keeps
// the frames it receives (and the number of bytes).
#include <SDL_net.h>

#include <string>
#include <vector>

#include "game/net/messages.h"
#include "game/net/wire.h"

namespace net_test {

using namespace game::net;

// One guest: a TCP connection to the host and the frames it received.
class RawGuest {
public:
  explicit RawGuest(uint16_t port) {
    IPaddress address;
    if (SDLNet_ResolveHost(&address, "127.0.0.1", port) == 0) socket_ = SDLNet_TCP_Open(&address);
    set_ = SDLNet_AllocSocketSet(1);
    if (socket_) SDLNet_TCP_AddSocket(set_, socket_);
  }
  ~RawGuest() { Close(); SDLNet_FreeSocketSet(set_); }
  bool Open() const { return socket_ != nullptr; }
  void Close() {
    if (!socket_) return;
    SDLNet_TCP_DelSocket(set_, socket_);
    SDLNet_TCP_Close(socket_);
    socket_ = nullptr;
  }
  void SendRaw(const std::string& bytes) {
    if (socket_) SDLNet_TCP_Send(socket_, bytes.data(), static_cast<int>(bytes.size()));
  }
  void Send(const std::string& payload) {
    std::string frame;
    if (BuildFrame(payload, frame)) SendRaw(frame);
  }
  // Reads what has arrived; false once the host closed the connection.
  bool Read() {
    if (!socket_) return false;
    while (SDLNet_CheckSockets(set_, 0) > 0 && SDLNet_SocketReady(socket_)) {
      char buffer[4096];
      const int n = SDLNet_TCP_Recv(socket_, buffer, sizeof buffer);
      if (n <= 0) {
        closedByHost = true;
        Close();
        return false;
      }
      bytesReceived += static_cast<size_t>(n);
      reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      std::string payload;
      while (reader_.Next(payload) == FrameStatus::Frame) frames.push_back(payload);
    }
    return true;
  }
  // The control messages of `code` received so far.
  std::vector<std::string> Controls(int code) const {
    std::vector<std::string> out;
    for (const std::string& f : frames)
      if (auto c = SplitControl(f); c && c->code == code) out.push_back(c->body);
    return out;
  }
  std::vector<GameMessage> Games(int code) const {
    std::vector<GameMessage> out;
    for (const std::string& f : frames)
      for (GameMessage& m : SplitGameList(f))
        if (m.code == code) out.push_back(m);
    return out;
  }
  std::vector<std::string> frames;
  bool closedByHost = false;
  size_t bytesReceived = 0;

private:
  TCPsocket socket_ = nullptr;
  SDLNet_SocketSet set_ = nullptr;
  FrameReader reader_;
};

}  // namespace net_test
