/*
 * Implements the wire encodings: numbers as single bytes with 0, 9, 10, 13, 30 and 31 moved to
 * 250..255, two-byte wide numbers, three-byte positions and times, and length-prefixed frames.
 * Each encoder writes through EncodeByte, except the raw first two time bytes, and each decoder
 * reverses it through DecodeByte. FrameReader keeps one growing buffer and a read offset. Feed
 * appends to it, and Next hands out whole frames and compacts the buffer once none is left.
 */
#include "game/net/wire.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace game::net {
namespace {

constexpr int kHourMs = 3600000;

}  // namespace

unsigned char EncodeByte(double value) {
  double magnitude = std::fabs(value);
  // Anything from 249.5 up becomes 249, since rounding it would give 250, a substitute byte; NaN
  // fails the comparison and lands here too.
  if (!(magnitude < 249.5)) magnitude = 249;   // also NaN
  int v = static_cast<int>(std::lround(magnitude));
  switch (v) {
    case 0: return 250;
    case 9: return 251;
    case 10: return 252;
    case 13: return 253;
    case 30: return 254;
    case 31: return 255;
    default: return static_cast<unsigned char>(v);
  }
}

int DecodeByte(unsigned char byte) {
  static constexpr int kBack[6] = {0, 9, 10, 13, 30, 31};
  return byte >= 250 ? kBack[byte - 250] : byte;
}

void AppendByte(std::string& out, double value) { out += static_cast<char>(EncodeByte(value)); }

void AppendWide(std::string& out, int value) {
  value = std::max(value, 0);
  // Example: 1000 gives low 0 (sent as 250) and high 4, and DecodeWide gives 0 + 4 * 250 = 1000; a
  // high part over 249 is capped by EncodeByte.
  AppendByte(out, value % 250);
  AppendByte(out, value / 250);
}

int DecodeWide(char low, char high) { return DecodeByte(low) + DecodeByte(high) * 250; }

void AppendPosition(std::string& out, double x, double y) {
  auto whole = [](double v) {
    const double m = std::fabs(v);
    return m < 1e9 ? static_cast<long>(std::lround(m)) : 1000000000L;
  };
  const long xr = whole(x), yr = whole(y);
  AppendByte(out, static_cast<double>(xr % 250));
  AppendByte(out, static_cast<double>(yr % 250));
  // Example: (300, 100) gives 50, 100 and 0 * 125 + 1 = 1, and DecodePosition gets back 50 + 1 *
  // 250 = 300 and 100; the third byte caps at 249.
  AppendByte(out, static_cast<double>((yr / 250) * 125 + xr / 250));
}

WirePosition DecodePosition(char b1, char b2, char b3) {
  const int third = DecodeByte(b3);
  return {DecodeByte(b1) + (third % 125) * 250, DecodeByte(b2) + (third / 125) * 250};
}

std::string EncodeTime3(int64_t milliseconds) {
  int64_t ms = std::clamp<int64_t>(milliseconds, 0, kHourMs - 1);
  int minutes = static_cast<int>(ms / 60000);
  int seconds = static_cast<int>(ms / 1000 % 60);
  int rest = static_cast<int>(ms % 1000);
  // Example: 61750 ms is 1 min, 1 s and 750 ms, so the first byte 193 carries the 500 and the
  // second byte 193 carries the 250, and the remaining 0 goes as 250. Raw bytes stay in 128..251,
  // clear of the forbidden values.
  int first = 128 + minutes, second = 128 + seconds;
  if (rest >= 500) {
    first += 64;
    rest -= 500;
  }
  if (rest >= 250) {
    second += 64;
    rest -= 250;
  }
  std::string out;
  out += static_cast<char>(first);
  out += static_cast<char>(second);
  AppendByte(out, rest);
  return out;
}

int64_t DecodeTime3(std::string_view bytes) {
  if (bytes.size() < 3) return 0;
  int ms = DecodeByte(bytes[2]);
  int parts[2];
  for (int i = 0; i < 2; ++i) {
    // Bytes below 128 land in 128..255 and stay above 59 after the 64 is removed, so the check
    // below returns 0.
    int v = (static_cast<unsigned char>(bytes[i]) - 128 + 256) % 256;
    if (v > 63) {
      ms += i == 0 ? 500 : 250;
      v -= 64;
    }
    parts[i] = v;
  }
  if (parts[0] > 59 || parts[1] > 59 || ms > 999) return 0;
  return parts[0] * 60000LL + parts[1] * 1000LL + ms;
}

bool BuildFrame(std::string_view payload, std::string& frame) {
  if (payload.empty() || payload.size() > kMaxPayload) return false;
  frame.clear();
  // Example: a 300-byte payload gets 44 and 2, and a 256-byte one gets 0 (sent as 250) and 2.
  AppendByte(frame, static_cast<double>(payload.size() % 128));
  AppendByte(frame, static_cast<double>(payload.size() / 128));
  frame.append(payload);
  return true;
}

FrameStatus FrameReader::Next(std::string& payload) {
  for (;;) {
    if (Buffered() < 2) break;
    const std::size_t n =
        static_cast<std::size_t>(DecodeByte(buffer_[start_]) + DecodeByte(buffer_[start_ + 1]) * 128);
    // The offset does not move, so every later call returns TooLong again.
    if (n > kFrameLimit) return FrameStatus::TooLong;
    if (n == 0) {
      start_ += 2;
      continue;
    }
    if (Buffered() < n + 2) break;
    payload.assign(buffer_, start_ + 2, n);
    start_ += n + 2;
    return FrameStatus::Frame;
  }
  // Keep only what is still unread.
  if (start_ > 0) {
    // Erasing only once no whole frame is left avoids shifting the buffer for every frame
    // returned.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return FrameStatus::NeedMore;
}

std::string EscapeUrl(std::string_view text) {
  return platform::ReplaceAll(platform::ReplaceAll(text, " ", "%20"), "#", "*");
}

}  // namespace game::net
