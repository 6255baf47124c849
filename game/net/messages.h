#pragma once
// The messages that travel inside frames, as pure functions from bytes to checked records and
// back. A payload whose first byte decodes to 100 or more is one control message (code, body);
// any other payload is a list of game messages (code, player, body of a length fixed by the code;
// a chat line runs through "$$"). Nothing here touches a socket or the game; every index, length
// and count is checked where it is read, and a record that does not check out is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stageformat/events_file.h"

namespace game::net {

inline constexpr int kProtocolVersion = 44;
inline constexpr int kHostIndex = 1;
inline constexpr int kMaxPlayerIndex = 8;   // PlayerByIndex places 1..8 in a session

enum GameCode : int {
  kMsgNothing = 1,
  kMsgPosition = 2,
  kMsgChat = 3,
  kMsgRoomState = 4,
  kMsgSpawn = 5,
  kMsgWeapons = 6,
  kMsgEnemy = 7,
  kMsgScore = 8,
};

enum ControlCode : int {
  kCtlStart = 101,
  kCtlLeave = 102,
  kCtlStageInfo = 103,
  kCtlStageMissing = 104,
  kCtlStageCleared = 105,
  kCtlVersion = 106,
  kCtlDescribeEnemy = 107,
  kCtlAskPlayers = 108,
  kCtlNameTaken = 109,
  kCtlUtf8 = 110,        // "UTF-8": texts may travel in UTF-8 (offered by a host, accepted by a guest)
  kCtlPlayerList = 113,
  // A stage travelling with the session (stage_transfer.h); copies that do not know these ignore them.
  kCtlStageAsk = 111,      // guest: it lacks the stage of a folder and can receive it
  kCtlStageOffer = 112,    // host: the stage's digest, file count and size, or that it is not shared
  kCtlStageAnswer = 114,   // guest: accepted, refused, has it already, stopped
  kCtlStageFile = 115,     // host: the size and name of the next file
  kCtlStageData = 116,     // host: the next bytes of that file
  kCtlStageEnd = 117,      // host: every file has gone
  kCtlStageStop = 118,     // host: the transfer is stopped
  kCtlStageHave = 119,     // guest: it has the stage now
  // Copies that do not know these ignore them too.
  kCtlRefused = 120,       // host: a newcomer is turned away, and why (before the 102 every copy reads)
  kCtlClock = 121,         // host: its clock in ms as the frames after it leave
};

// Reasons of message 102.
inline constexpr char kLeft = '1', kDropped = '2', kProblems = '3', kExpelled = '4';

// The fixed body length of a game message code, or -1 for the chat line (through "$$") and for
// codes that are not game messages.
int BodyLength(int code);
// Whether an index read from the wire names a place of a session.
inline bool ValidPlayer(int index) { return index >= 1 && index <= kMaxPlayerIndex; }

bool IsControl(std::string_view payload);

struct GameMessage {
  int code = 0;
  int player = 0;
  std::string body;        // chat: the text without "$$"
  std::string raw;         // code, player and body as they came (for relaying)
};
// The game messages of a list, in order. Reading stops at a code 0 or above 8, at a chat line
// with an empty text and at a body cut short by the end of the payload.
std::vector<GameMessage> SplitGameList(std::string_view payload);

struct ControlMessage {
  int code = 0;
  std::string body;
};
std::optional<ControlMessage> SplitControl(std::string_view payload);

// ---- game message bodies ----

struct ShipPosition {
  int x = 0, y = 0;
  int frame = 0;                  // 0..15
  bool fired = false, destroyed = false, protectedNow = false;
  int screenXHalf = 0;            // the ship's screen X / 2.65
  int flameWidth = 0;
};
std::string PositionMessage(int player, const ShipPosition& p, double screenX);
std::optional<ShipPosition> ParsePosition(std::string_view body);

std::string ChatMessage(int player, std::string_view text);   // deletes "$$" from the text

// Room state letters and ResultCode values.
char ResultLetter(int resultCode);           // 0 C, 1 F, 2 A, 3 N
std::optional<int> ResultOfLetter(char letter);
std::string RoomStateMessage(int player, int resultCode);

// An enemy creation: the event fields the message carries.
std::string SpawnMessage(int player, const stage::TEvento& e);
std::optional<stage::TEvento> ParseSpawn(std::string_view body);

struct ShipWeapons {
  int missile = 0, beam = 0, upLaser = 0, diagonal = 0, ripple = 0, laser = 0, options = 0;
  int shield = 0;                 // strength, + 10 for the force field, 0 none
  int scoreUnits = 0;             // TotalScore / 100
};
std::string WeaponsMessage(int player, const ShipWeapons& w);
std::optional<ShipWeapons> ParseWeapons(std::string_view body);

struct EnemyState {
  int x = 0, y = 0;
  int frame = 0;                  // 0..31
  bool dying = false, shotFired = false;
  int damage = 0;
  int id = 0;
  int syncA = 0, syncB = 0;
};
std::string EnemyStateMessage(int player, const EnemyState& s);
std::optional<EnemyState> ParseEnemyState(std::string_view body);

// Scores travel in hundreds, capped at 62001.
int ScoreUnits(long score);
std::string ScoreMessage(int player, long score);
std::optional<int> ParseScore(std::string_view body);   // points (units * 100)

// ---- control messages ----

std::string StartMessage(int64_t timeLimitMs);
struct Leave {
  int player = 0;
  char reason = kLeft;
};
std::string LeaveMessage(int player, char reason);
std::optional<Leave> ParseLeave(std::string_view body);

struct StageInfo {
  std::string check;              // the first 4 characters of the stage's digest, "0000" for none
  int level = 0;
  bool running = false;
  int64_t remainingMs = 0;
  std::string folder;
};
std::string StageInfoMessage(const StageInfo& info);
std::optional<StageInfo> ParseStageInfo(std::string_view body);

struct StageMissing {
  int player = 0;
  bool differs = false;           // "1": a different copy; "0": missing
  std::string folder;
};
std::string StageMissingMessage(int player, bool differs, std::string_view folder);
std::optional<StageMissing> ParseStageMissing(std::string_view body);

std::string StageClearedMessage();

struct VersionInfo {
  int version = 0;
  std::string address;
};
std::string VersionMessage(int version, std::string_view address);
std::optional<VersionInfo> ParseVersion(std::string_view body);

std::string DescribeEnemyMessage(int enemyId);
std::optional<int> ParseDescribeEnemy(std::string_view body);

// The agreement on UTF-8 texts: a host offers it as soon as it accepts a connection, a guest that
// can accepts it before it sends its name. Copies that do not know the message ignore it and
// keep to the western code page.
std::string Utf8Message();
bool IsUtf8Message(const ControlMessage& m);
// A list of game messages with the chat texts turned from UTF-8 into the western code page.
std::string GameListInCodePage(std::string_view list);

std::string AskPlayersMessage();
std::string NameTakenMessage(std::string_view name);

// Why a host turns a newcomer away (120). A taken name has a message of its own (109).
enum class Refusal : char { Full = '1', Busy = '2', Closed = '3', BadName = '4', NoName = '5' };
std::string RefusedMessage(Refusal why);
std::optional<Refusal> ParseRefused(std::string_view body);

// The host's clock (121), in ms of its own, as decimal digits: a guest tells from it how long ago
// the frames that follow it left the host.
std::string ClockMessage(int64_t ms);
std::optional<int64_t> ParseClock(std::string_view body);

// ---- a stage travelling with the session ----

std::string StageAskMessage(std::string_view folder);
struct StageOfferInfo {
  bool shared = false;   // false: the host does not share this stage (only the folder is set)
  std::string digest;
  size_t files = 0;
  uint64_t total = 0;
  std::string folder;
};
std::string StageOfferMessage(const StageOfferInfo& offer);
std::optional<StageOfferInfo> ParseStageOffer(std::string_view body);

enum class StageAnswer : char { Accepted = '1', Refused = '0', HasIt = '2', Stopped = '3' };
std::string StageAnswerMessage(StageAnswer answer);
std::optional<StageAnswer> ParseStageAnswer(std::string_view body);

struct StageFileHeader {
  uint64_t size = 0;
  std::string name;   // wire name, unchecked
};
std::string StageFileMessage(uint64_t size, std::string_view name);
std::optional<StageFileHeader> ParseStageFile(std::string_view body);
std::string StageEndMessage();
std::string StageStopMessage();
// A guest's own report (its number is taken from the connection) and the host's to all.
std::string StageHaveMessage(int player, std::string_view folder);
std::optional<StageMissing> ParseStageHave(std::string_view body);   // `differs` unused

struct ListedPlayer {
  int index = 0;
  std::string name;
};
std::string PlayerListMessage(const std::vector<ListedPlayer>& players);
// Entries with an index outside 1..8 or an empty name are left out.
std::vector<ListedPlayer> ParsePlayerList(std::string_view body);

}  // namespace game::net
