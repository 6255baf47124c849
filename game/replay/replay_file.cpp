#include "game/replay/replay_file.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>

namespace game::replay {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxEvents = 100000;
constexpr size_t kMaxTextChars = 64;
// The frames' runs take at most 2 x 5 bytes (a run and its value) per frame and stream.
constexpr size_t kMaxBodyBytes = 5 + kMaxFrames * 10 * 2;

// A header value: no control characters (a line break would forge a key), at most kMaxTextChars.
std::string Clean(std::string_view text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && out.size() < kMaxTextChars) out += c;
  return out;
}

void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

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
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && get(j) == get(i)) ++j;
    PutVarint(out, j - i);
    PutVarint(out, get(i));
    i = j;
  }
}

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
    if (status == Z_OK && produced == 0 && z.avail_in == 0) status = Z_DATA_ERROR;   // cut short
  }
  inflateEnd(&z);
  return status == Z_STREAM_END && z.avail_in == 0;
}

template <typename T>
bool Number(std::string_view text, T& out, T low, T high) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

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

std::string Fields(std::initializer_list<std::pair<const char*, int>> fields) {
  std::string out;
  for (const auto& [name, value] : fields) out += (out.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(value);
  return out;
}

constexpr const char* EventKey(EventKind kind) {
  return kind == EventKind::Cheat ? "Cheat" : kind == EventKind::GiveUp ? "GiveUp" : "Clock";
}

std::string FormatFrom(double from) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", from);
  return text;
}

}  // namespace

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

std::string Write(const Replay& r) {
  const ShipStart& s = r.ship;
  std::string cheats;
  for (int n : r.Cheats()) cheats += (cheats.empty() ? "" : " ") + std::to_string(n);
  std::string text = std::string(kMagic) + "\n";
  const auto line = [&text](const char* key, const std::string& value) { text += std::string(key) + ": " + value + "\n"; };
  line("Stage", Clean(r.stage));
  line("StageDigest", Clean(r.stageDigest));
  line("StageVersion", Clean(r.stageVersion));
  line("Program", Clean(r.program));
  line("Player", Clean(r.player));
  line("Date", Clean(r.date));
  line("Score", std::to_string(r.score));
  line("Total", std::to_string(r.total));
  line("Cleared", r.cleared ? "yes" : "no");
  line("Frames", std::to_string(r.frames.size()));
  line("Duration", std::to_string(r.DurationMs()));
  line("CheatWords", cheats.empty() ? "none" : cheats);
  line("Random", std::to_string(r.random));
  line("From", FormatFrom(r.from));
  line("TimeLeft", std::to_string(r.timeLeftMs));
  line("Settings", Fields({{"lives", r.settings.lives},
                           {"options", r.settings.maxOptions},
                           {"options_total", r.settings.maxOptionsTotal},
                           {"invulnerable", r.settings.invulnerable},
                           {"invert", r.settings.invertDirection},
                           {"wide", r.settings.wide}}));
  line("Ship", Fields({{"score", s.score},   {"lives", s.lives},       {"next_life", s.nextExtraLife},
                       {"number", s.shipNumber}, {"speed", s.speed},   {"missile", s.missile},
                       {"beam", s.beam},     {"up", s.upLaser},        {"diagonal", s.diagonal},
                       {"ripple", s.ripple}, {"laser", s.laser},       {"options", s.options},
                       {"shield", s.shieldLevel}, {"strength", s.shieldStrength}, {"shots", s.maxShots},
                       {"weapon", s.mainWeapon}, {"cursor", s.barCursor}, {"state", s.playState}}));
  line("Held", std::to_string(r.held));
  for (const ReplayEvent& e : r.events)
    line(EventKey(e.kind), std::to_string(e.frame) + (e.kind == EventKind::GiveUp ? "" : " " + std::to_string(e.value)));
  text += "\n";

  std::string body;
  PutVarint(body, r.frames.size());
  PutRuns(body, r.frames.size(), [&](size_t i) { return r.frames[i].elapsed; });
  PutRuns(body, r.frames.size(), [&](size_t i) { return r.frames[i].bits; });
  return text + Deflate(body);
}

namespace {

// The header's lines into `r`; `bodyAt` is where the frames begin.
bool ReadHeaderLines(std::string_view bytes, Replay& r, size_t& bodyAt, size_t& frames, std::string& error) {
  if (bytes.size() > kMaxReplayBytes) {
    error = "larger than " + std::to_string(kMaxReplayBytes) + " bytes";
    return false;
  }
  const size_t end = bytes.find("\n\n");
  if (end == std::string_view::npos || end > kMaxHeaderBytes) {
    error = "no header";
    return false;
  }
  bodyAt = end + 2;
  std::string_view header = bytes.substr(0, end + 1);
  size_t at = header.find('\n');
  if (header.substr(0, at) != kMagic) {
    error = "not a replay";
    return false;
  }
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
    } else if (key == "From") {
      char* stop = nullptr;
      const std::string text(value);
      r.from = std::strtod(text.c_str(), &stop);
      ok = !text.empty() && *stop == '\0' && r.from >= 0 && r.from < 1e9;
    } else if (key == "TimeLeft") {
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
      ShipStart& s = r.ship;
      ok = haveShip = ReadFields(value, {{"score", &s.score, 0, INT32_MAX},
                                         {"lives", &s.lives, -1, 99},
                                         {"next_life", &s.nextExtraLife, 0, INT32_MAX},
                                         {"number", &s.shipNumber, 1, 8},
                                         {"speed", &s.speed, 0, 6},
                                         {"missile", &s.missile, 0, 4},
                                         {"beam", &s.beam, 0, 2},
                                         {"up", &s.upLaser, 0, 2},
                                         {"diagonal", &s.diagonal, 0, 3},
                                         {"ripple", &s.ripple, 0, 1},
                                         {"laser", &s.laser, 0, 3},
                                         {"options", &s.options, 0, 8},
                                         {"shield", &s.shieldLevel, 0, 2},
                                         {"strength", &s.shieldStrength, 0, 100},
                                         {"shots", &s.maxShots, 1, 8},
                                         {"weapon", &s.mainWeapon, 0, 5},
                                         {"cursor", &s.barCursor, 0, 9},
                                         {"state", &s.playState, 0, 16}});
    } else if (key == "Held") {
      int held = 0;
      ok = Number(value, held, 0, 127);
      r.held = static_cast<uint8_t>(held);
    } else if (key == "Cheat" || key == "GiveUp" || key == "Clock") {
      const std::vector<std::string_view> words = Words(value);
      ReplayEvent e;
      e.kind = key == "Cheat" ? EventKind::Cheat : key == "GiveUp" ? EventKind::GiveUp : EventKind::Clock;
      const size_t want = e.kind == EventKind::GiveUp ? 1 : 2;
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
  if (!haveStage || !haveDigest || !haveFrames || !haveRandom || !haveSettings || !haveShip) {
    error = "a header line is missing";
    return false;
  }
  if (!r.events.empty() && r.events.back().frame > static_cast<int>(frames)) {
    error = "an event after the last frame";
    return false;
  }
  return true;
}

}  // namespace

bool ReadHeader(std::string_view bytes, Replay& r, std::string& error) {
  size_t bodyAt = 0, frames = 0;
  return ReadHeaderLines(bytes, r, bodyAt, frames, error);
}

bool Read(std::string_view bytes, Replay& r, std::string& error) {
  size_t bodyAt = 0, frames = 0;
  if (!ReadHeaderLines(bytes, r, bodyAt, frames, error)) return false;
  std::string body;
  if (!Inflate(bytes.substr(bodyAt), kMaxBodyBytes, body)) {
    error = "the frames are damaged";
    return false;
  }
  size_t at = 0;
  uint64_t count = 0;
  if (!GetVarint(body, at, count) || count != frames) {
    error = "the frames do not match the header";
    return false;
  }
  r.frames.assign(frames, ReplayFrame{});
  if (!GetRuns(body, at, frames, kMaxElapsedMs, [&](size_t i, uint64_t v) { r.frames[i].elapsed = static_cast<uint16_t>(v); }) ||
      !GetRuns(body, at, frames, 127, [&](size_t i, uint64_t v) { r.frames[i].bits = static_cast<uint8_t>(v); }) ||
      at != body.size()) {
    r.frames.clear();
    error = "the frames are damaged";
    return false;
  }
  return true;
}

}  // namespace game::replay
