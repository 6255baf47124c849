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
//
// A stage played online (version 2, "Online" in the header) keeps besides what the local copy's
// session handed to play at each frame: the frames its peers sent (their payloads as the session
// dispatched them), the players it removed for their connections' sake, the newcomers the host
// admitted and the host's connection lost; and in the header this copy's place in the game (host
// or guest, its number) and the other players as the stage found them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::replay {

inline constexpr const char* kMagic = "Skarnid Online replay 1";
inline constexpr const char* kMagicOnline = "Skarnid Online replay 2";
inline constexpr size_t kMaxReplayBytes = 2u << 20;          // an offline replay larger than this is refused
inline constexpr size_t kMaxOnlineReplayBytes = 16u << 20;   // and an online one
inline constexpr size_t kMaxNetBytes = 2048;                 // one received payload (the wire's frame limit)
inline constexpr size_t kMaxNetMessages = 4000000;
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

// What the session handed to play at a frame (NetSession::Input's kinds).
enum class NetKind : uint8_t { Received, Removed, Admitted, Lost };
struct NetMessage {
  int frame = 0;   // handed to play in this frame's online step
  NetKind kind = NetKind::Received;
  int player = 0;      // the sender (Received), the player removed or admitted
  std::string bytes;   // the payload; the removal's reason (one byte); the newcomer's name
  bool operator==(const NetMessage&) const = default;
};

// Another player of an online game as the stage start found it on this copy.
struct OnlinePlayer {
  int index = 0;
  std::string name;
  ShipStart ship;   // its number, state, weapons and score (lives and next_life unused)
  int total = 0, result = 0, lifeTimer = 0, sinceUpdate = 0, hostSinceUpdate = 0, lastInterval = 0;
  bool stageMatch = false;
  double x = -100, y = -100, velocityX = 0, velocityY = 0, scrollOffset = 0;
  bool operator==(const OnlinePlayer&) const = default;
};

struct OnlineStart {
  bool host = false;
  int index = 1;       // this copy's number in the game
  bool utf8 = false;   // a guest's texts travel in UTF-8
  int silenceMs = 0;   // a guest's time since it last heard the host
  int sendPeriodMs = 60, dropMs = 30000, halfDropMs = 10000;   // [Conexiones] TiempoTramas, TiempoCaida, TiempoSemiCaida
  std::vector<OnlinePlayer> others;
  bool operator==(const OnlineStart&) const = default;
};

struct Replay {
  std::string stage;          // the stage's folder name
  std::string stageDigest;    // the digest of its files when it was played
  std::string stageVersion;
  std::string program;        // the program's version, e.g. "0.44B"
  std::string player;
  std::string date;           // "YYYY-MM-DD HH:MM:SS UTC"
  uint64_t random = 0;        // the random generator's state at the first frame
  // The lobby's play ticket the stage was started with (32 lower-case hexadecimal characters; the
  // random state at the first frame is TicketRandom of it); empty when the game had none.
  std::string ticket;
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
  std::optional<OnlineStart> online;   // an online game's
  std::vector<NetMessage> net;         // in order of frame

  int64_t DurationMs() const;
  std::vector<int> Cheats() const;   // the numbers of the cheat words used, in order
};

// The random generator's state at the first frame of a stage started with play ticket `ticket`.
uint64_t TicketRandom(std::string_view ticket);
// Whether `text` has a play ticket's form (32 lower-case hexadecimal characters).
bool IsTicket(std::string_view text);
// A ship's fields as the header's "Ship" line holds them ("score=0 lives=3 ... state=0"), and
// back: false when a field is missing or out of range.
std::string ShipText(const ShipStart& ship);
bool ReadShipText(std::string_view text, ShipStart& ship);

// The file's bytes.
std::string Write(const Replay& replay);
// Reads a replay; false with `error` for anything malformed, oversized or out of range.
bool Read(std::string_view bytes, Replay& replay, std::string& error);
// Only the header (cheap: the frames are not inflated); false when it is malformed.
bool ReadHeader(std::string_view bytes, Replay& replay, std::string& error);

}  // namespace game::replay
