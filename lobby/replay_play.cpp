/*
 * Computes a replay's play digest by blanking the header fields that don't affect play, having the
 * game's writer render the header, and appending the frames and net messages as fixed-width values
 * before MD5. ReadReplayPlay parses bytes with the game's reader and pairs that digest with the
 * header's player name. PlayDigestOf hashes the raw bytes when parsing fails.
 */
#include "lobby/replay_play.h"

#include <cstdint>
#include <vector>

#include "platform/md5.h"

namespace lobby {
namespace {

void PutNumber(std::string& out, uint64_t v) {
  // Eight bytes, low byte first: 258 becomes 02 01 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string PlayDigest(game::replay::Replay r) {
  namespace replay = game::replay;
  // The header as the game writes it, without what does not change play. The frames are digested
  // as values rather than as the deflated body, whose bytes depend on the deflater.
  r.player.clear();
  r.date.clear();
  r.program.clear();
  r.stageVersion.clear();
  r.score = r.total = 0;
  r.cleared = false;
  std::vector<replay::ReplayFrame> frames = std::move(r.frames);
  std::vector<replay::NetMessage> net = std::move(r.net);
  // A moved-from vector is valid but unspecified, so clearing guarantees Write sees no body.
  r.frames.clear();
  r.net.clear();
  std::string canonical = replay::Write(r);
  canonical.resize(canonical.find("\n\n") + 2);
  canonical.reserve(canonical.size() + 8 + frames.size() * 3);
  PutNumber(canonical, frames.size());
  for (const replay::ReplayFrame& f : frames) {
    canonical += static_cast<char>(f.elapsed & 0xFF);
    canonical += static_cast<char>(f.elapsed >> 8);
    canonical += static_cast<char>(f.bits);
  }
  PutNumber(canonical, net.size());
  for (const replay::NetMessage& m : net) {
    PutNumber(canonical, static_cast<uint64_t>(m.frame));
    canonical += static_cast<char>(m.kind);
    PutNumber(canonical, static_cast<uint64_t>(m.player));
    // The length prefix keeps "ab","c" apart from "a","bc".
    PutNumber(canonical, m.bytes.size());
    canonical += m.bytes;
  }
  return platform::Md5Hex(canonical);
}

bool ReadReplayPlay(std::string_view bytes, ReplayPlay& play) {
  game::replay::Replay r;
  std::string error;
  if (!game::replay::Read(bytes, r, error)) return false;
  play.player = r.player;
  play.digest = PlayDigest(std::move(r));
  return true;
}

std::string PlayDigestOf(std::string_view bytes) {
  ReplayPlay play;
  return ReadReplayPlay(bytes, play) ? play.digest : platform::Md5Hex(bytes);
}

}  // namespace lobby
