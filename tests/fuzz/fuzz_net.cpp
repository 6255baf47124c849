// Any bytes from a peer, cut into frames in chunks of every size, through every message codec.
// A frame never exceeds its limit, and what a codec accepts it writes back the same way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/net/messages.h"
#include "game/net/wire.h"

using namespace game::net;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Body(int code, std::string_view body) {
  switch (code) {
    case kMsgPosition:
      if (auto p = ParsePosition(body)) Check(ParsePosition(SplitGameList(PositionMessage(2, *p, p->screenXHalf * 2.65))[0].body)->x == p->x);
      break;
    case kMsgSpawn:
      if (auto e = ParseSpawn(body)) Check(ParseSpawn(SplitGameList(SpawnMessage(1, *e))[0].body) == e);
      break;
    case kMsgWeapons:
      if (auto w = ParseWeapons(body))   // a sender caps the score at 62001 hundreds
        Check(ParseWeapons(SplitGameList(WeaponsMessage(2, *w))[0].body)->scoreUnits == std::min(w->scoreUnits, 62001));
      break;
    case kMsgEnemy:
      if (auto s = ParseEnemyState(body)) Check(ParseEnemyState(SplitGameList(EnemyStateMessage(1, *s))[0].body)->id == s->id);
      break;
    case kMsgScore:
      if (auto points = ParseScore(body)) Check(*points >= 0 && *points <= 62499 * 100);
      break;
    default:
      break;
  }
}

void Control(const ControlMessage& c) {
  ParseLeave(c.body);
  ParseStageInfo(c.body);
  ParseStageMissing(c.body);
  ParseVersion(c.body);
  ParseDescribeEnemy(c.body);
  if (auto why = ParseRefused(c.body)) Check(ParseRefused(SplitControl(RefusedMessage(*why))->body) == why);
  if (auto ms = ParseClock(c.body)) Check(ParseClock(SplitControl(ClockMessage(*ms))->body) == ms);
  for (const ListedPlayer& p : ParsePlayerList(c.body)) Check(ValidPlayer(p.index) && !p.name.empty());
  Check(DecodeTime3(c.body) >= 0 && DecodeTime3(c.body) < 3600000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
  FrameReader reader;
  std::string payload;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    reader.Feed(bytes.substr(at, chunk));
    FrameStatus status;
    while ((status = reader.Next(payload)) == FrameStatus::Frame) {
      Check(!payload.empty() && payload.size() <= kFrameLimit);
      if (auto c = SplitControl(payload)) {
        Control(*c);
        continue;
      }
      for (const GameMessage& m : SplitGameList(payload)) {
        Check(m.code >= kMsgNothing && m.code <= kMsgScore);
        Body(m.code, m.body);
      }
    }
    if (status == FrameStatus::TooLong) break;   // the session drops such a peer
  }
  // The raw bytes as one payload, too.
  for (const GameMessage& m : SplitGameList(bytes)) Body(m.code, m.body);
  return 0;
}
