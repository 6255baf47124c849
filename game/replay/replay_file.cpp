/*
 * Writes and reads replay files: a text header of "Key: value" lines ended by an empty line, then
 * a zlib-deflated binary body. Write builds the header from the Replay's fields and the body as
 * the frame count, two varint run-length streams (each frame's elapsed milliseconds, then its
 * input bits) and, for an online replay, the net messages. Read reverses this: ReadHeaderLines
 * checks the size, the first line and every key's range, Inflate caps the body's size, and GetRuns
 * and GetNet decode the streams, which must use up the body exactly. ReadHeader stops after the
 * header, so nothing is inflated. Ship and peer lines share the space-separated "key=value" form
 * of Fields and ReadFields.
 */
#include "game/replay/replay_file.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/md5.h"

namespace game::replay {
namespace {

// The empty line that ends the header must start within this many bytes.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxEvents = 100000;
// The default length limit of a header value in Clean.
constexpr size_t kMaxTextChars = 64;
// The frames' runs take at most 2 x 5 bytes (a run and its value) per frame and stream.
constexpr size_t kMaxBodyBytes = 5 + kMaxFrames * 10 * 2;
// What the messages of an online replay may add to it.
constexpr size_t kMaxNetBodyBytes = 64u << 20;

// A header value: no control characters (a line break would forge a key), at most kMaxTextChars.
std::string Clean(std::string_view text, size_t limit = kMaxTextChars) {
  // Drops control characters and DEL, and every character past `limit`; bytes of 0x80 and up are
  // kept. For example "a\nb" becomes "ab", so a value can never end its header line early.
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && out.size() < limit) out += c;
  return out;
}

// Little-endian base 128: seven bits per byte, with the high bit set on every byte but the last.
// For example 300 is written as 0xAC 0x02.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Advances `at` past the bytes it reads. Returns false when the input ends before a byte without
// the high bit, or when no such byte comes within ten bytes.
bool GetVarint(std::string_view in, size_t& at, uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in[at++]);
    v |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Runs of equal values: (length, value) pairs.
template <typename Get>
void PutRuns(std::string& out, size_t count, Get get) {
  // Each run's length comes before its value. For example the values 16 16 16 17 become (3,16)
  // (1,17), the bytes 03 10 01 11. A count of zero writes nothing.
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && get(j) == get(i)) ++j;
    PutVarint(out, j - i);
    PutVarint(out, get(i));
    i = j;
  }
}

// Runs of zero length, runs reaching past `count` and values above `maxValue` are refused before
// `set` is called. A true result therefore means every index below `count` was set exactly once.
template <typename Set>
bool GetRuns(std::string_view in, size_t& at, size_t count, uint64_t maxValue, Set set) {
  for (size_t i = 0; i < count;) {
    uint64_t length = 0, value = 0;
    if (!GetVarint(in, at, length) || !GetVarint(in, at, value)) return false;
    if (length == 0 || length > count - i || value > maxValue) return false;
    for (uint64_t k = 0; k < length; ++k) set(i++, value);
  }
  return true;
}

// Returns an empty string when compress2 fails. Otherwise the buffer, sized by compressBound, is
// cut to the bytes actually produced.
std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Inflates at most `limit` bytes; false for a damaged stream or one that would be larger.
bool Inflate(std::string_view in, size_t limit, std::string& out) {
  // Inflates in 16 KB chunks. The limit is checked before each append, so `out` never grows past
  // `limit`. Z_MEM_ERROR is only used here as a marker that ends the loop with a failure.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const size_t produced = sizeof buffer - z.avail_out;
    if (out.size() + produced > limit) {
      status = Z_MEM_ERROR;
      break;
    }
    out.append(buffer, produced);
    // A chunk that produced nothing, with the input used up but the stream not ended, means the
    // stream was cut short. Without this line the loop would never end.
    if (status == Z_OK && produced == 0 && z.avail_in == 0) status = Z_DATA_ERROR;   // cut short
  }
  inflateEnd(&z);
  // Bytes left over after the stream's end make the read fail.
  return status == Z_STREAM_END && z.avail_in == 0;
}

template <typename T>
bool Number(std::string_view text, T& out, T low, T high) {
  // The whole text must be the number. Empty text, a leading space or '+', trailing characters or
  // a value outside [low, high] fail. On failure `out` is left unchanged.
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// Splits at single spaces. Repeated spaces give no empty words, because `end > at` skips them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// "key=value key=value ..." into the named fields; every field must be there, within its range.
struct Field {
  const char* name;
  int* value;
  int low, high;
};
// Words whose key names no field are ignored, and a later word for the same key overwrites the
// value. The result is true only when the count of matched words equals the number of fields. A
// word without '=' fails at once.
bool ReadFields(std::string_view text, std::initializer_list<Field> fields) {
  size_t found = 0;
  for (std::string_view word : Words(text)) {
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos) return false;
    for (const Field& f : fields)
      if (word.substr(0, eq) == f.name) {
        if (!Number(word.substr(eq + 1), *f.value, f.low, f.high)) return false;
        ++found;
      }
  }
  return found == fields.size();
}

// The inverse of ReadFields, in the order given. For example {{"a",1},{"b",2}} gives "a=1 b=2".
std::string Fields(std::initializer_list<std::pair<const char*, int>> fields) {
  std::string out;
  for (const auto& [name, value] : fields) out += (out.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(value);
  return out;
}

// Uses 17 significant digits, enough for strtod to read back the same double.
std::string FormatFrom(double from) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", from);
  return text;
}

std::string ShipFields(const ShipStart& s) {
  return Fields({{"score", s.score},   {"lives", s.lives},       {"next_life", s.nextExtraLife},
                 {"number", s.shipNumber}, {"speed", s.speed},   {"missile", s.missile},
                 {"beam", s.beam},     {"up", s.upLaser},        {"diagonal", s.diagonal},
                 {"ripple", s.ripple}, {"laser", s.laser},       {"options", s.options},
                 {"shield", s.shieldLevel}, {"strength", s.shieldStrength}, {"shots", s.maxShots},
                 {"weapon", s.mainWeapon}, {"cursor", s.barCursor}, {"state", s.playState}});
}

// `remote`: another player's ship, whose levels come from its peer's messages (any byte).
bool ReadShip(std::string_view text, ShipStart& s, bool remote = false) {
  // A remote ship accepts any level from 0 to 255, because its levels come from a peer's messages.
  // The score, lives, number and state keep the same ranges either way.
  const auto level = [remote](int high) { return remote ? 255 : high; };
  return ReadFields(text, {{"score", &s.score, 0, INT32_MAX},
                           {"lives", &s.lives, -1, 99},
                           {"next_life", &s.nextExtraLife, 0, INT32_MAX},
                           {"number", &s.shipNumber, 1, 8},
                           {"speed", &s.speed, 0, level(6)},
                           {"missile", &s.missile, 0, level(4)},
                           {"beam", &s.beam, 0, level(2)},
                           {"up", &s.upLaser, 0, level(2)},
                           {"diagonal", &s.diagonal, 0, level(3)},
                           {"ripple", &s.ripple, 0, level(1)},
                           {"laser", &s.laser, 0, level(3)},
                           {"options", &s.options, 0, level(8)},
                           {"shield", &s.shieldLevel, 0, level(2)},
                           {"strength", &s.shieldStrength, 0, level(100)},
                           {"shots", &s.maxShots, 1, level(8)},
                           {"weapon", &s.mainWeapon, 0, level(5)},
                           {"cursor", &s.barCursor, 0, level(9)},
                           {"state", &s.playState, 0, 16}});
}

// The highest player number, and the bound on how many players a header may list.
constexpr int kMaxPlayerIndex = 8;
// Doubles must lie strictly between minus and plus this value. NaN and infinities fail the
// comparison.
constexpr double kMaxCoordinate = 1e9;

// A remote player's line: "index=2 ... x=-100 y=-100 vx=0 vy=0 scroll=0 name=<the rest of the line>".
std::string PeerText(const OnlinePlayer& p) {
  // The name goes last because it may hold spaces and '='. ReadPeer takes everything after "
  // name=" as the name.
  return Fields({{"index", p.index},
                 {"total", p.total},
                 {"result", p.result},
                 {"life", p.lifeTimer},
                 {"since", p.sinceUpdate},
                 {"host_since", p.hostSinceUpdate},
                 {"interval", p.lastInterval},
                 {"match", p.stageMatch}}) +
         " " + ShipFields(p.ship) + " x=" + FormatFrom(p.x) + " y=" + FormatFrom(p.y) + " vx=" + FormatFrom(p.velocityX) +
         " vy=" + FormatFrom(p.velocityY) + " scroll=" + FormatFrom(p.scrollOffset) + " name=" + Clean(p.name, kMaxNetBytes);
}

// Matches on the prefix "key=", so "x" never picks up the "vx=" word. The first matching word
// decides the result, for example "x=-100" gives -100. Empty text, trailing characters or an
// out-of-range value make it false.
bool ReadDouble(std::string_view text, const char* key, double& out) {
  const std::string prefix = std::string(key) + "=";
  for (std::string_view word : Words(text))
    if (word.starts_with(prefix)) {
      const std::string number(word.substr(prefix.size()));
      char* stop = nullptr;
      out = std::strtod(number.c_str(), &stop);
      return !number.empty() && *stop == '\0' && out > -kMaxCoordinate && out < kMaxCoordinate;
    }
  return false;
}

// The first " name=" always comes before the name itself, so a name holding that text stays whole.
// The name is cut off before the numbers are parsed, so its words are never read as fields.
bool ReadPeer(std::string_view text, OnlinePlayer& p) {
  const size_t at = text.find(" name=");
  if (at == std::string_view::npos) return false;
  p.name = Clean(text.substr(at + 6), kMaxNetBytes);
  text = text.substr(0, at);
  int match = 0;
  // The peer and ship fields share one line. Each ReadFields call ignores the other's keys, and
  // the x, y, vx, vy and scroll words.
  const bool numbers = ReadFields(text, {{"index", &p.index, 1, kMaxPlayerIndex},
                                         {"total", &p.total, 0, INT32_MAX},
                                         {"result", &p.result, 0, 255},
                                         {"life", &p.lifeTimer, INT32_MIN, INT32_MAX},
                                         {"since", &p.sinceUpdate, 0, INT32_MAX},
                                         {"host_since", &p.hostSinceUpdate, 0, INT32_MAX},
                                         {"interval", &p.lastInterval, 0, INT32_MAX},
                                         {"match", &match, 0, 1}});
  // Read into an int first because ReadFields only fills ints.
  p.stageMatch = match;
  return numbers && !p.name.empty() && ReadShip(text, p.ship, true) && ReadDouble(text, "x", p.x) &&
         ReadDouble(text, "y", p.y) && ReadDouble(text, "vx", p.velocityX) && ReadDouble(text, "vy", p.velocityY) &&
         ReadDouble(text, "scroll", p.scrollOffset);
}

// The net part of an online replay's body; false when anything is out of its range.
bool GetNet(std::string_view in, size_t& at, size_t frames, std::vector<NetMessage>& net) {
  // Each message stores its frame as a delta from the previous message's frame, so frames can
  // never go down.
  uint64_t count = 0;
  if (!GetVarint(in, at, count) || count > kMaxNetMessages) return false;
  uint64_t frame = 0;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t delta = 0, kind = 0, player = 0, length = 0;
    if (!GetVarint(in, at, delta) || !GetVarint(in, at, kind) || !GetVarint(in, at, player) || !GetVarint(in, at, length))
      return false;
    frame += delta;
    // Refusing a delta above `frames` keeps the running sum from wrapping before it is compared.
    // `at` never passes the input's end, so `in.size() - at` cannot underflow.
    if (delta > frames || frame >= frames || kind > static_cast<uint64_t>(NetKind::Lost) || player > kMaxPlayerIndex ||
        length > kMaxNetBytes || length > in.size() - at)
      return false;
    NetMessage m{static_cast<int>(frame), static_cast<NetKind>(kind), static_cast<int>(player),
                 std::string(in.substr(at, length))};
    at += length;
    // Received may carry any payload, even an empty one. Removed needs one reason byte and a
    // player of 1 or more. Admitted needs a non-empty name and a player of 1 or more. Lost carries
    // nothing.
    const bool fits = m.kind == NetKind::Received   ? true   // an empty frame still tells that the peer lives
                      : m.kind == NetKind::Removed  ? length == 1 && player >= 1
                      : m.kind == NetKind::Admitted ? length > 0 && player >= 1
                                                    : length == 0;
    if (!fits) return false;
    net.push_back(std::move(m));
  }
  return true;
}

// The keys ReadHeaderLines matches for events.
constexpr const char* EventKey(EventKind kind) {
  return kind == EventKind::Cheat ? "Cheat" : kind == EventKind::GiveUp ? "GiveUp" : "Clock";
}

}  // namespace

// Sums the elapsed milliseconds of all frames. The header's Duration line holds this value.
int64_t Replay::DurationMs() const {
  int64_t ms = 0;
  for (const ReplayFrame& f : frames) ms += f.elapsed;
  return ms;
}

std::vector<int> Replay::Cheats() const {
  std::vector<int> numbers;
  for (const ReplayEvent& e : events)
    if (e.kind == EventKind::Cheat) numbers.push_back(e.value);
  return numbers;
}

// Upper-case digits are refused.
bool IsTicket(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The state is the first 16 characters of the MD5 hex digest of "play ticket " followed by the
// ticket, read as a base-16 number.
uint64_t TicketRandom(std::string_view ticket) {
  const std::string digest = platform::Md5Hex("play ticket " + std::string(ticket));
  uint64_t state = 0;
  std::from_chars(digest.data(), digest.data() + 16, state, 16);
  return state;
}

std::string ShipText(const ShipStart& ship) { return ShipFields(ship); }
bool ReadShipText(std::string_view text, ShipStart& ship) { return ReadShip(text, ship); }

std::string Write(const Replay& r) {
  std::string cheats;
  for (int n : r.Cheats()) cheats += (cheats.empty() ? "" : " ") + std::to_string(n);
  // The first line tells Read whether online keys and the net part of the body are expected.
  std::string text = std::string(r.online ? kMagicOnline : kMagic) + "\n";
  const auto line = [&text](const char* key, const std::string& value) { text += std::string(key) + ": " + value + "\n"; };
  // Every text value goes through Clean, so none can hold a line break that would forge another
  // key.
  line("Stage", Clean(r.stage));
  line("StageDigest", Clean(r.stageDigest));
  line("StageVersion", Clean(r.stageVersion));
  line("Program", Clean(r.program));
  line("Player", Clean(r.player));
  line("Date", Clean(r.date));
  line("Score", std::to_string(r.score));
  line("Total", std::to_string(r.total));
  line("Cleared", r.cleared ? "yes" : "no");
  // Read requires the body's frame count to equal this line.
  line("Frames", std::to_string(r.frames.size()));
  line("Duration", std::to_string(r.DurationMs()));
  // Duration and CheatWords are written for people; ReadHeaderLines skips them.
  line("CheatWords", cheats.empty() ? "none" : cheats);
  line("Random", std::to_string(r.random));
  if (!r.ticket.empty()) line("Ticket", Clean(r.ticket));
  line("From", FormatFrom(r.from));
  line("TimeLeft", std::to_string(r.timeLeftMs));
  line("Settings", Fields({{"lives", r.settings.lives},
                           {"options", r.settings.maxOptions},
                           {"options_total", r.settings.maxOptionsTotal},
                           {"invulnerable", r.settings.invulnerable},
                           {"invert", r.settings.invertDirection},
                           {"wide", r.settings.wide}}));
  line("Ship", ShipFields(r.ship));
  line("Held", std::to_string(r.held));
  if (r.online) {
    const OnlineStart& o = *r.online;
    line("Online", Fields({{"host", o.host},
                           {"index", o.index},
                           {"utf8", o.utf8},
                           {"silence", o.silenceMs},
                           {"send", o.sendPeriodMs},
                           {"drop", o.dropMs},
                           {"half_drop", o.halfDropMs}}));
    for (const OnlinePlayer& p : o.others) line("Peer", PeerText(p));
  }
  for (const ReplayEvent& e : r.events)
    line(EventKey(e.kind), std::to_string(e.frame) + (e.kind == EventKind::GiveUp ? "" : " " + std::to_string(e.value)));
  // The empty line that ends the header.
  text += "\n";

  std::string body;
  PutVarint(body, r.frames.size());
  PutRuns(body, r.frames.size(), [&](size_t i) { return r.frames[i].elapsed; });
  PutRuns(body, r.frames.size(), [&](size_t i) { return r.frames[i].bits; });
  if (r.online) {
    // What the session handed to play: frame (from the previous one's), kind, player, length, bytes.
    PutVarint(body, r.net.size());
    int frame = 0;
    for (const NetMessage& m : r.net) {
      // The messages must be in frame order, starting from frame 0, so that every delta is
      // non-negative.
      PutVarint(body, static_cast<uint64_t>(m.frame - frame));
      frame = m.frame;
      PutVarint(body, static_cast<uint64_t>(m.kind));
      PutVarint(body, static_cast<uint64_t>(m.player));
      PutVarint(body, m.bytes.size());
      body += m.bytes;
    }
  }
  // The deflated bytes follow the empty line directly.
  return text + Deflate(body);
}

namespace {

// The header's lines into `r`; `bodyAt` is where the frames begin.
bool ReadHeaderLines(std::string_view bytes, Replay& r, size_t& bodyAt, size_t& frames, std::string& error) {
  if (bytes.size() > kMaxOnlineReplayBytes) {
    error = "larger than " + std::to_string(kMaxOnlineReplayBytes) + " bytes";
    return false;
  }
  // The first "\n\n" ends the header. Values cannot hold line breaks, so any later "\n\n" inside
  // the deflated body does not matter.
  const size_t end = bytes.find("\n\n");
  if (end == std::string_view::npos || end > kMaxHeaderBytes) {
    error = "no header";
    return false;
  }
  bodyAt = end + 2;
  // The header keeps its last '\n', so every line, the first one included, ends with a line break
  // and `find` never returns npos in the loop below.
  std::string_view header = bytes.substr(0, end + 1);
  size_t at = header.find('\n');
  const bool online = header.substr(0, at) == kMagicOnline;
  if (header.substr(0, at) != kMagic && !online) {
    error = "not a replay";
    return false;
  }
  const size_t limit = online ? kMaxOnlineReplayBytes : kMaxReplayBytes;
  if (bytes.size() > limit) {
    error = "larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  // Clears what an earlier read left in `r`.
  r = Replay{};
  bool haveFrames = false, haveRandom = false, haveStage = false, haveDigest = false, haveSettings = false,
       haveShip = false;
  int lastFrame = 0;
  for (++at; at < header.size();) {
    const size_t eol = header.find('\n', at);
    const std::string_view lineText = header.substr(at, eol - at);
    at = eol + 1;
    const size_t colon = lineText.find(": ");
    if (colon == std::string_view::npos) {
      error = "malformed line: " + Clean(lineText);
      return false;
    }
    const std::string_view key = lineText.substr(0, colon), value = lineText.substr(colon + 2);
    bool ok = true;
    if (key == "Stage") {
      r.stage = Clean(value);
      // A Stage value that is empty after Clean counts as missing.
      haveStage = !r.stage.empty();
    } else if (key == "StageDigest") {
      r.stageDigest = Clean(value);
      haveDigest = true;
    } else if (key == "StageVersion") {
      r.stageVersion = Clean(value);
    } else if (key == "Program") {
      r.program = Clean(value);
    } else if (key == "Player") {
      r.player = Clean(value);
    } else if (key == "Date") {
      r.date = Clean(value);
    } else if (key == "Score") {
      ok = Number(value, r.score, 0, INT32_MAX);
    } else if (key == "Total") {
      ok = Number(value, r.total, 0, INT32_MAX);
    } else if (key == "Cleared") {
      r.cleared = value == "yes";
      ok = value == "yes" || value == "no";
    } else if (key == "Frames") {
      ok = haveFrames = Number(value, frames, size_t{0}, kMaxFrames);
    } else if (key == "Random") {
      ok = haveRandom = Number(value, r.random, uint64_t{0}, UINT64_MAX);
    } else if (key == "Ticket") {
      // Stored uncleaned, because IsTicket accepts only hexadecimal characters.
      r.ticket = std::string(value);
      ok = IsTicket(r.ticket);
    } else if (key == "From") {
      char* stop = nullptr;
      const std::string text(value);
      r.from = std::strtod(text.c_str(), &stop);
      // The start position must lie in [0, 1e9).
      ok = !text.empty() && *stop == '\0' && r.from >= 0 && r.from < 1e9;
    } else if (key == "TimeLeft") {
      // Up to a day either way (86400000 ms).
      ok = Number(value, r.timeLeftMs, -86400000, 86400000);
    } else if (key == "Settings") {
      PlaySettings& s = r.settings;
      int invulnerable = 0, invert = 0, wide = 0;
      ok = haveSettings = ReadFields(value, {{"lives", &s.lives, 0, 99},
                                             {"options", &s.maxOptions, 0, 99},
                                             {"options_total", &s.maxOptionsTotal, 0, 99},
                                             {"invulnerable", &invulnerable, 0, 1},
                                             {"invert", &invert, 0, 1},
                                             {"wide", &wide, 0, 1}});
      s.invulnerable = invulnerable;
      s.invertDirection = invert;
      s.wide = wide;
    } else if (key == "Ship") {
      ok = haveShip = ReadShip(value, r.ship);
    } else if (online && key == "Online") {
      OnlineStart o;
      int host = 0, utf8 = 0;
      // A second Online line is refused by `!r.online`.
      ok = !r.online && ReadFields(value, {{"host", &host, 0, 1},
                                           {"index", &o.index, 1, kMaxPlayerIndex},
                                           {"utf8", &utf8, 0, 1},
                                           {"silence", &o.silenceMs, 0, 86400000},
                                           {"send", &o.sendPeriodMs, 0, 86400000},
                                           {"drop", &o.dropMs, 0, 86400000},
                                           {"half_drop", &o.halfDropMs, 0, 86400000}});
      o.host = host;
      o.utf8 = utf8;
      if (ok) r.online = std::move(o);
    } else if (online && key == "Peer") {
      OnlinePlayer p;
      // A Peer line needs an Online line before it, and at most seven others fit. Its index must
      // differ from this copy's and from every listed peer's.
      ok = r.online && r.online->others.size() + 1 < static_cast<size_t>(kMaxPlayerIndex) && ReadPeer(value, p) &&
           p.index != r.online->index &&
           std::none_of(r.online->others.begin(), r.online->others.end(),
                        [&](const OnlinePlayer& other) { return other.index == p.index; });
      if (ok) r.online->others.push_back(std::move(p));
    } else if (key == "Held") {
      int held = 0;
      // 127 is all seven InputBits set.
      ok = Number(value, held, 0, 127);
      r.held = static_cast<uint8_t>(held);
    } else if (key == "Cheat" || key == "GiveUp" || key == "Clock") {
      const std::vector<std::string_view> words = Words(value);
      ReplayEvent e;
      e.kind = key == "Cheat" ? EventKind::Cheat : key == "GiveUp" ? EventKind::GiveUp : EventKind::Clock;
      const size_t want = e.kind == EventKind::GiveUp ? 1 : 2;
      // The lower bound `lastFrame` keeps events in order of frame. Cheat numbers run from 1 to 16
      // and Clock values up to a day either way. The upper bound is only kMaxFrames here, because
      // the Frames line may come later in the header.
      ok = words.size() == want && Number(words[0], e.frame, lastFrame, static_cast<int>(kMaxFrames)) &&
           (want == 1 || (e.kind == EventKind::Cheat ? Number(words[1], e.value, 1, 16)
                                                     : Number(words[1], e.value, -86400000, 86400000))) &&
           r.events.size() < kMaxEvents;
      if (ok) {
        lastFrame = e.frame;
        r.events.push_back(e);
      }
    }   // other keys (Duration, CheatWords, and those of later versions) are for people
    if (!ok) {
      error = "bad value of " + Clean(key);
      return false;
    }
  }
  // An online file must have an Online line. An offline file never sets one, because its Online
  // lines are ignored.
  if (!haveStage || !haveDigest || !haveFrames || !haveRandom || !haveSettings || !haveShip || online != r.online.has_value()) {
    error = "a header line is missing";
    return false;
  }
  // Events are in order, so checking the last one covers them all. An event at frame == frames,
  // which applies after the last frame, is allowed.
  if (!r.events.empty() && r.events.back().frame > static_cast<int>(frames)) {
    error = "an event after the last frame";
    return false;
  }
  return true;
}

}  // namespace

// The body is left unread, so `r.frames` and `r.net` stay empty.
bool ReadHeader(std::string_view bytes, Replay& r, std::string& error) {
  size_t bodyAt = 0, frames = 0;
  return ReadHeaderLines(bytes, r, bodyAt, frames, error);
}

bool Read(std::string_view bytes, Replay& r, std::string& error) {
  size_t bodyAt = 0, frames = 0;
  if (!ReadHeaderLines(bytes, r, bodyAt, frames, error)) return false;
  std::string body;
  // An online replay may inflate to kMaxNetBodyBytes more, to make room for its messages.
  if (!Inflate(bytes.substr(bodyAt), kMaxBodyBytes + (r.online ? kMaxNetBodyBytes : 0), body)) {
    error = "the frames are damaged";
    return false;
  }
  size_t at = 0;
  uint64_t count = 0;
  // The body's own count must match the header's Frames line.
  if (!GetVarint(body, at, count) || count != frames) {
    error = "the frames do not match the header";
    return false;
  }
  r.frames.assign(frames, ReplayFrame{});
  // The value limits keep the casts lossless: elapsed fits in 16 bits and the bits in seven. The
  // check `at != body.size()` refuses trailing bytes.
  if (!GetRuns(body, at, frames, kMaxElapsedMs, [&](size_t i, uint64_t v) { r.frames[i].elapsed = static_cast<uint16_t>(v); }) ||
      !GetRuns(body, at, frames, 127, [&](size_t i, uint64_t v) { r.frames[i].bits = static_cast<uint8_t>(v); }) ||
      (r.online && !GetNet(body, at, frames, r.net)) || at != body.size()) {
    // On failure the frames and messages are cleared, but the header's fields stay in `r`.
    r.net.clear();
    r.frames.clear();
    error = "the frames are damaged";
    return false;
  }
  return true;
}

}  // namespace game::replay
