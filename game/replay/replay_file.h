#pragma once
// A replay: what a stage played offline needs to be played again, frame for frame. The file is
// a header a person can read ("Key: value" lines: stage, its digest and version, the program's
// version, the random generator's state, the settings that change play, the ship it started
// with, the player, the result, the date, the cheat words used and the few events that are not
// input) ended by an empty line, then the frames: each frame's elapsed milliseconds and the
// input bits the ship read, as runs of equal values, deflated (a few KB per minute of play).
//
//   std::string bytes = replay::Write(r);
//   replay::Replay back;  std::string error;
//   if (!replay::Read(bytes, back, error)) ...   // a malformed or oversized file is refused
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game::replay {

inline constexpr const char* kMagic = "Skarnid Online replay 1";
inline constexpr size_t kMaxReplayBytes = 2u << 20;   // a replay larger than this is refused
inline constexpr size_t kMaxFrames = 2000000;         // about eight hours at the game's frame length
inline constexpr int kMaxElapsedMs = 60000;
inline constexpr const char* kReplayExtension = ".skr";

// The input bits of a frame: what the ship reads of the input states.
enum InputBit : uint8_t {
  kBitUp = 1, kBitDown = 2, kBitLeft = 4, kBitRight = 8, kBitFire = 16, kBitWeapon = 32, kBitSpeedKey = 64
};

struct ReplayFrame {
  uint16_t elapsed = 0;   // the frame's elapsed milliseconds (uncapped)
  uint8_t bits = 0;
  bool operator==(const ReplayFrame&) const = default;
};

// What happens at a frame besides its input: a cheat word acted (value: its number), the player
// gave up, or the time limit moved against the frames' time (value: milliseconds, a pause).
enum class EventKind { Cheat, GiveUp, Clock };
struct ReplayEvent {
  int frame = 0;   // applied before the input of this frame (frame == frames' count: after the last)
  EventKind kind = EventKind::Cheat;
  int value = 0;
  bool operator==(const ReplayEvent&) const = default;
};

// The settings of the settings file that change play.
struct PlaySettings {
  int lives = 3, maxOptions = 2, maxOptionsTotal = 4;
  bool invulnerable = false, invertDirection = false;
  bool wide = false;   // the 720 pixels wide screen (the field of play is wider)
  bool operator==(const PlaySettings&) const = default;
};

// What the ship brings into the stage (a campaign's later stages start with the levels, score and
// lives of the one before).
struct ShipStart {
  int score = 0, lives = 3, nextExtraLife = 100000, shipNumber = 1, playState = 0;
  int speed = 0, missile = 0, beam = 1, upLaser = 0, diagonal = 0, ripple = 0, laser = 0;
  int options = 0, shieldLevel = 0, shieldStrength = 0, maxShots = 4, mainWeapon = 0, barCursor = 0;
  bool operator==(const ShipStart&) const = default;
};

struct Replay {
  std::string stage;          // the stage's folder name
  std::string stageDigest;    // the digest of its files when it was played
  std::string stageVersion;
  std::string program;        // the program's version, e.g. "0.44B"
  std::string player;
  std::string date;           // "YYYY-MM-DD HH:MM:SS UTC"
  uint64_t random = 0;        // the random generator's state at the first frame
  double from = 0;            // the scroll position the stage started at
  int timeLeftMs = 0;         // the time limit left at the first frame
  PlaySettings settings;
  ShipStart ship;
  uint8_t held = 0;           // the input bits of the frame before the first
  // The result the game that made it reached.
  int score = 0, total = 0;
  bool cleared = false;
  std::vector<ReplayEvent> events;   // in order of frame
  std::vector<ReplayFrame> frames;

  int64_t DurationMs() const;
  std::vector<int> Cheats() const;   // the numbers of the cheat words used, in order
};

// The file's bytes.
std::string Write(const Replay& replay);
// Reads a replay; false with `error` for anything malformed, oversized or out of range.
bool Read(std::string_view bytes, Replay& replay, std::string& error);
// Only the header (cheap: the frames are not inflated); false when it is malformed.
bool ReadHeader(std::string_view bytes, Replay& replay, std::string& error);

}  // namespace game::replay
