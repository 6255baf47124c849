#pragma once
// The host's record of each connection (session.cpp, stage_share.cpp): a newcomer that has not
// named itself yet, and an admitted guest with its queue, its chat budget and the stage on its way
// to it.
#include <memory>
#include <string>

#include "game/net/session.h"

namespace game {

// Each guest's chat: tokens of bytes and lines refilled every second, up to twice that.
inline constexpr double kChatBytesPerSecond = 2048, kChatLinesPerSecond = 4;
inline constexpr int kToldPeriodMs = 1000;   // a guest over its budget is told at most this often
inline constexpr int kAskPeriodMs = 500;     // a guest's questions for a stage count at most this often

struct NetSession::Pending {
  net::TcpLink link;
  net::FrameReader reader;
  int age = 0;
  bool utf8 = false;   // it accepted UTF-8 texts
};

struct NetSession::Peer {
  net::TcpLink link;
  TJugador* ship = nullptr;   // a reference; the peer goes before the ship does
  net::FrameReader reader;
  bool utf8 = false;
  int silentMs = 0;           // since its last frame
  int overBoundMs = 0;        // its queue has been beyond kQueueBound this long
  double chatBytes = 2 * kChatBytesPerSecond, chatLines = 2 * kChatLinesPerSecond;
  int sinceToldMs = kToldPeriodMs;
  int sinceDroppedMs = kToldPeriodMs;   // since its last line was dropped
  int floodMs = 0;
  std::unique_ptr<net::StageSender> offered, sending;   // the stage offered to it, and being sent
  std::string offeredFolder;
  int sinceAskMs = kAskPeriodMs;        // since it last asked for a stage
};

}  // namespace game
