#pragma once
// The byte encodings of the game's TCP traffic, as pure functions. A number travels as wire bytes
// that never hold 0, 9, 10, 13, 30 or 31, so a payload is always a zero-free text without tabs,
// line breaks or record separators. A frame is two wire bytes of length (n mod 128, n div 128)
// followed by n payload bytes.
//
//   std::string m;  AppendByte(m, 7);  AppendPosition(m, x, y);  AppendWide(m, score / 100);
//   std::string frame;  if (BuildFrame(m, frame)) send(frame);
//   FrameReader reader;  reader.Feed(bytes);  while (reader.Next(payload) == FrameStatus::Frame) ...
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game::net {

// The largest frame a peer may announce or a copy may send (length bytes included).
inline constexpr std::size_t kFrameLimit = 2048;
inline constexpr std::size_t kMaxPayload = kFrameLimit - 3;   // the sender's buffer ends in a zero

// The magnitude of `value`, rounded, at most 249, with the six forbidden values substituted.
unsigned char EncodeByte(double value);
// 250..255 back to 0, 9, 10, 13, 30, 31; every other byte is itself.
int DecodeByte(unsigned char byte);
inline int DecodeByte(char byte) { return DecodeByte(static_cast<unsigned char>(byte)); }
void AppendByte(std::string& out, double value);

// Two bytes: v mod 250, v div 250 (the caller clamps v; each byte saturates at 249).
void AppendWide(std::string& out, int value);
int DecodeWide(char low, char high);

// Three bytes for a position: X mod 250, Y mod 250, (Y div 250) * 125 + X div 250, of the
// rounded magnitudes.
struct WirePosition {
  int x = 0, y = 0;
};
void AppendPosition(std::string& out, double x, double y);
WirePosition DecodePosition(char b1, char b2, char b3);

// A span shorter than an hour in three bytes (minutes + 64 for half seconds, seconds + 64 for
// quarter seconds, the remaining milliseconds as a wire byte). Spans of an hour or more go as
// 59:59.999; a negative span goes as zero.
std::string EncodeTime3(int64_t milliseconds);
// Milliseconds; a combination that is not a valid time of day (or fewer than three bytes) is 0.
int64_t DecodeTime3(std::string_view bytes);

// The frame of a payload; false (and nothing) when the payload is empty or longer than kMaxPayload.
bool BuildFrame(std::string_view payload, std::string& frame);

enum class FrameStatus {
  Frame,      // a whole frame came out
  NeedMore,   // no whole frame buffered yet
  TooLong,    // the next frame announces more than kFrameLimit bytes: the peer must be dropped
};

// Cuts a byte stream into frames. A frame announced with length 0 carries nothing and is skipped.
class FrameReader {
public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  FrameStatus Next(std::string& payload);
  std::size_t Buffered() const { return buffer_.size() - start_; }

private:
  std::string buffer_;
  std::size_t start_ = 0;
};

// " " becomes "%20", then "#" becomes "*"; nothing else changes (every value of a web query).
std::string EscapeUrl(std::string_view text);

}  // namespace game::net
