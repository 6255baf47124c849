/*
 * Builds and reads the payloads of the session's frames. A game message is a code byte and a
 * player byte from Header, then a body of the length BodyLength gives, or a chat text up to "$$".
 * A control message is one code byte of 100 or more and a free-form body. Each builder and its
 * parser must agree byte for byte, and every parser checks the body's size before reading through
 * At. Flags share one byte as added powers of two, which Peel takes back off from the highest
 * down.
 */
#include "game/net/messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "game/net/wire.h"
#include "platform/text.h"

namespace game::net {
namespace {

// Largest score unit count that goes out: ScoreUnits and WeaponsMessage clamp to it, so 6,200,100
// points is the most a score reads back as.
constexpr int kScoreUnitsCap = 62001;
// ChatMessage strips this mark from the text before appending it, and SplitGameList ends the text
// at the first one it finds.
constexpr std::string_view kChatEnd = "$$";

// Code first, then player, the order SplitGameList reads them back in.
std::string Header(int code, int player) {
  std::string m;
  AppendByte(m, code);
  AppendByte(m, player);
  return m;
}

// Each caller checks the body's size before reading index i.
int At(std::string_view body, size_t i) { return DecodeByte(body[i]); }

// Takes `bit` off `value` when it is at least `bit`.
bool Peel(int& value, int bit) {
  // Flags are peeled from the highest down: for a byte of 85, Peel 64 leaves 21, Peel 32 fails and
  // Peel 16 leaves 5, which becomes the frame.
  if (value < bit) return false;
  value -= bit;
  return true;
}

}  // namespace

// These sizes must match what each builder below appends; chat falls to -1 because its end is
// found at "$$" instead.
int BodyLength(int code) {
  switch (code) {
    case kMsgNothing: return 0;
    case kMsgPosition: return 6;
    case kMsgRoomState: return 1;
    case kMsgSpawn: return 16;
    case kMsgWeapons: return 10;
    case kMsgEnemy: return 8;
    case kMsgScore: return 2;
    default: return -1;
  }
}

// An empty payload counts as a game list, which SplitGameList turns into no messages.
bool IsControl(std::string_view payload) { return !payload.empty() && DecodeByte(payload[0]) >= 100; }

std::vector<GameMessage> SplitGameList(std::string_view p) {
  std::vector<GameMessage> out;
  // Each pass takes one message off the front; fewer than two bytes left ends the list.
  while (p.size() >= 2) {
    GameMessage m;
    m.code = DecodeByte(p[0]);
    m.player = DecodeByte(p[1]);
    // A code outside 1..8 ends the reading and drops the rest, since its body length cannot be
    // known.
    if (m.code < kMsgNothing || m.code > kMsgScore) break;
    size_t used = 2;
    if (m.code == kMsgChat) {
      const size_t end = p.find(kChatEnd, 2);
      if (end == std::string_view::npos || end == 2) break;   // no end mark, or an empty text
      m.body = std::string(p.substr(2, end - 2));
      // The end mark is consumed with the text, so the next message starts right after it.
      used = end + kChatEnd.size();
    } else {
      const size_t n = static_cast<size_t>(BodyLength(m.code));
      // A body cut short by the end of the payload ends the list; the messages before it are kept.
      if (p.size() < 2 + n) break;
      m.body = std::string(p.substr(2, n));
      used = 2 + n;
    }
    // raw keeps the bytes as received, so a message can be passed on without being rebuilt.
    m.raw = std::string(p.substr(0, used));
    out.push_back(std::move(m));
    p.remove_prefix(used);
  }
  return out;
}

std::optional<ControlMessage> SplitControl(std::string_view payload) {
  if (!IsControl(payload)) return std::nullopt;
  return ControlMessage{DecodeByte(payload[0]), std::string(payload.substr(1))};
}

// ---- game messages ----

std::string PositionMessage(int player, const ShipPosition& p, double screenX) {
  std::string m = Header(kMsgPosition, player);
  AppendPosition(m, p.x, p.y);
  // The frame takes values 0..15, below the flags 16, 32 and 64: frame 5, protected and fired
  // gives 5+16+64 = 85.
  int flags = std::clamp(p.frame, 0, 15);
  if (p.protectedNow) flags += 16;
  if (p.destroyed) flags += 32;
  if (p.fired) flags += 64;
  AppendByte(m, flags);
  // Sent scaled down by 2.65 and read back as screenXHalf with no scaling back.
  AppendByte(m, screenX / 2.65);
  AppendByte(m, p.flameWidth);
  return m;
}

std::optional<ShipPosition> ParsePosition(std::string_view body) {
  // Three bytes of position, then flags, screen X and flame width.
  if (body.size() != 6) return std::nullopt;
  ShipPosition p;
  const WirePosition at = DecodePosition(body[0], body[1], body[2]);
  p.x = at.x;
  p.y = at.y;
  int flags = At(body, 3);
  p.fired = Peel(flags, 64);
  p.destroyed = Peel(flags, 32);
  p.protectedNow = Peel(flags, 16);
  p.frame = std::min(flags, 15);
  p.screenXHalf = At(body, 4);
  p.flameWidth = At(body, 5);
  return p;
}

std::string ChatMessage(int player, std::string_view text) {
  // Removing "$$" from the text first leaves the appended mark as the one that ends the message.
  return Header(kMsgChat, player) + platform::ReplaceAll(text, kChatEnd, "") + std::string(kChatEnd);
}

char ResultLetter(int resultCode) {
  static constexpr char kLetters[4] = {'C', 'F', 'A', 'N'};
  // Codes outside 0..3 come out as 'N', the same letter as 3.
  return resultCode >= 0 && resultCode < 4 ? kLetters[resultCode] : 'N';
}

std::optional<int> ResultOfLetter(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'F': return 1;
    case 'A': return 2;
    case 'N': return 3;
    default: return std::nullopt;
  }
}

std::string RoomStateMessage(int player, int resultCode) {
  return Header(kMsgRoomState, player) + ResultLetter(resultCode);
}

std::string SpawnMessage(int player, const stage::TEvento& e) {
  std::string m = Header(kMsgSpawn, player);
  AppendByte(m, e.Numero);
  AppendPosition(m, std::abs(e.X), std::abs(e.Y));   // magnitudes, as every position
  // Speed travels shifted by 120; ParseSpawn subtracts the same 120.
  AppendByte(m, e.Velocidad + 120);
  AppendByte(m, e.ProbDisparo);
  AppendByte(m, e.Grupo);
  AppendByte(m, e.Valor);
  // Target 1..8 goes out as 0..7, a capsule adds 8 and stage end adds 16: target 3 with a capsule
  // gives 2+8 = 10.
  AppendByte(m, std::clamp<int>(e.TargetPlayer, 1, kMaxPlayerIndex) - 1 + (e.Capsula ? 8 : 0) + (e.FinFase ? 16 : 0));
  const char clase = e.ClaseLetter(), variante = e.VarianteLetter();
  // Class M is 8, B is 4, any other 0; variant A..D adds 0..3 and anything else counts as A. Class
  // B, variant C gives 4+2 = 6.
  const int classValue = clase == 'M' ? 8 : clase == 'B' ? 4 : 0;
  const int variantValue = variante >= 'A' && variante <= 'D' ? variante - 'A' : 0;
  AppendByte(m, classValue + variantValue);
  // Same order as ParseSpawn reads them, bytes 10 to 15.
  for (int v : {e.Rand1, e.Rand2, e.Z, e.Orden, e.Param1, e.Param2}) AppendByte(m, v);
  return m;
}

std::optional<stage::TEvento> ParseSpawn(std::string_view body) {
  if (body.size() != 16) return std::nullopt;
  stage::TEvento e;
  // Fields the message does not carry are set to zero.
  e.PosInicial = e.PosFinal = e.Intervalo = e.Tipo = 0;
  e.VarX = e.VarY = 0;
  e.Numero = At(body, 0);
  const WirePosition at = DecodePosition(body[1], body[2], body[3]);
  e.X = at.x;
  e.Y = at.y;
  e.Velocidad = At(body, 4) - 120;
  e.ProbDisparo = At(body, 5);
  e.Grupo = At(body, 6);
  e.Valor = At(body, 7);
  int flags = At(body, 8);
  e.FinFase = Peel(flags, 16);
  e.Capsula = Peel(flags, 8);
  // What is left after peeling 16 and 8 is the target minus one; a target outside 1..8 falls back
  // to the host.
  const int target = flags + 1;
  e.TargetPlayer = static_cast<int16_t>(ValidPlayer(target) ? target : kHostIndex);
  int classValue = At(body, 9);
  // A byte of 6 reads back as B with 2 left, which gives variant C; a remainder above 3 is held to
  // D.
  e.Clase = Peel(classValue, 8) ? "M" : Peel(classValue, 4) ? "B" : "N";
  e.Variante = std::string(1, static_cast<char>('A' + std::min(classValue, 3)));
  e.Rand1 = At(body, 10);
  e.Rand2 = At(body, 11);
  e.Z = At(body, 12);
  e.Orden = At(body, 13);
  e.Param1 = At(body, 14);
  e.Param2 = At(body, 15);
  return e;
}

std::string WeaponsMessage(int player, const ShipWeapons& w) {
  std::string m = Header(kMsgWeapons, player);
  for (int v : {w.missile, w.beam, w.upLaser, w.diagonal, w.ripple, w.laser, w.options, w.shield}) AppendByte(m, v);
  // Score units take two bytes and are clamped to 0..62001.
  AppendWide(m, std::clamp(w.scoreUnits, 0, kScoreUnitsCap));
  return m;
}

std::optional<ShipWeapons> ParseWeapons(std::string_view body) {
  if (body.size() != 10) return std::nullopt;
  ShipWeapons w;
  // Same order as WeaponsMessage writes the eight levels, so byte i fills the i-th field.
  int* levels[] = {&w.missile, &w.beam, &w.upLaser, &w.diagonal, &w.ripple, &w.laser, &w.options, &w.shield};
  for (size_t i = 0; i < 8; ++i) *levels[i] = At(body, i);
  w.scoreUnits = DecodeWide(body[8], body[9]);
  return w;
}

std::string EnemyStateMessage(int player, const EnemyState& s) {
  std::string m = Header(kMsgEnemy, player);
  AppendPosition(m, s.x, s.y);
  // The frame is held to 0..31 so it stays below the dying flag 32 and the shot flag 64.
  AppendByte(m, std::clamp(s.frame, 0, 31) + (s.dying ? 32 : 0) + (s.shotFired ? 64 : 0));
  for (int v : {s.damage, s.id, s.syncA, s.syncB}) AppendByte(m, v);
  return m;
}

std::optional<EnemyState> ParseEnemyState(std::string_view body) {
  if (body.size() != 8) return std::nullopt;
  EnemyState s;
  const WirePosition at = DecodePosition(body[0], body[1], body[2]);
  s.x = at.x;
  s.y = at.y;
  int flags = At(body, 3);
  s.shotFired = Peel(flags, 64);
  s.dying = Peel(flags, 32);
  // Whatever remains after peeling is taken as the frame, without a clamp.
  s.frame = flags;
  s.damage = At(body, 4);
  s.id = At(body, 5);
  s.syncA = At(body, 6);
  s.syncB = At(body, 7);
  return s;
}

// Negative scores count as 0, then the hundreds are cut off: 12345 gives 123 units.
int ScoreUnits(long score) { return static_cast<int>(std::min<long>(std::max(score, 0L) / 100, kScoreUnitsCap)); }

std::string ScoreMessage(int player, long score) {
  std::string m = Header(kMsgScore, player);
  AppendWide(m, ScoreUnits(score));
  return m;
}

std::optional<int> ParseScore(std::string_view body) {
  if (body.size() != 2) return std::nullopt;
  // Points come back in whole hundreds: 123 units give 12300, and the remainder dropped by
  // ScoreUnits is lost.
  return DecodeWide(body[0], body[1]) * 100;
}

// ---- control messages ----

namespace {
// A control message starts with its code alone, with no player byte.
std::string Control(int code) {
  std::string m;
  AppendByte(m, code);
  return m;
}
}  // namespace

std::string Utf8Message() { return Control(kCtlUtf8) + "UTF-8"; }

bool IsUtf8Message(const ControlMessage& m) { return m.code == kCtlUtf8 && m.body == "UTF-8"; }

std::string GameListInCodePage(std::string_view list) {
  std::string out;
  // Only chat texts are converted; every other message is copied as it came, and reading stops
  // wherever SplitGameList stops.
  for (const GameMessage& m : SplitGameList(list))
    out += m.code == kMsgChat ? ChatMessage(m.player, platform::FromUtf8(m.body, "CP1252")) : m.raw;
  return out;
}

// The reason goes out as its character '1'..'5' itself, not through AppendByte.
std::string RefusedMessage(Refusal why) { return Control(kCtlRefused) + static_cast<char>(why); }

std::optional<Refusal> ParseRefused(std::string_view body) {
  // Accepts exactly one character between '1' and '5'.
  if (body.size() != 1 || body[0] < static_cast<char>(Refusal::Full) || body[0] > static_cast<char>(Refusal::NoName))
    return std::nullopt;
  return static_cast<Refusal>(body[0]);
}

// A negative clock goes out as 0; the body is plain decimal digits.
std::string ClockMessage(int64_t ms) { return Control(kCtlClock) + std::to_string(std::max<int64_t>(0, ms)); }

std::optional<int64_t> ParseClock(std::string_view body) {
  // Fifteen digits at most keeps the running value inside int64; any non-digit refuses the whole
  // body.
  if (body.empty() || body.size() > 15) return std::nullopt;
  int64_t ms = 0;
  for (char c : body) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  return ms;
}

std::string StartMessage(int64_t timeLimitMs) { return Control(kCtlStart) + EncodeTime3(timeLimitMs); }

std::string LeaveMessage(int player, char reason) {
  std::string m = Control(kCtlLeave);
  AppendByte(m, player);
  // The reason character follows the player byte unencoded; ParseLeave reads it at index 1.
  return m + reason;
}

std::optional<Leave> ParseLeave(std::string_view body) {
  if (body.size() < 2) return std::nullopt;
  return Leave{At(body, 0), body[1]};
}

std::string StageInfoMessage(const StageInfo& info) {
  std::string m = Control(kCtlStageInfo);
  // The check is cut or padded with '0' to exactly four characters: "ab" goes out as "ab00".
  std::string check = info.check.substr(0, 4);
  check.resize(4, '0');
  m += check;
  AppendByte(m, info.level);
  AppendByte(m, info.running ? 1 : 0);
  // Three time bytes from EncodeTime3, then the trimmed folder, which runs to the end of the body.
  m += EncodeTime3(info.remainingMs);
  m += platform::Trim(info.folder);
  return m;
}

std::optional<StageInfo> ParseStageInfo(std::string_view body) {
  // Four check characters, level, running and three time bytes make the nine needed before the
  // folder.
  if (body.size() < 9) return std::nullopt;
  StageInfo info;
  info.check = std::string(body.substr(0, 4));
  info.level = At(body, 4);
  info.running = At(body, 5) == 1;
  info.remainingMs = DecodeTime3(body.substr(6, 3));
  info.folder = platform::Trim(std::string(body.substr(9)));
  return info;
}

std::string StageMissingMessage(int player, bool differs, std::string_view folder) {
  std::string m = Control(kCtlStageMissing);
  AppendByte(m, player);
  // '1' marks a different copy and '0' a missing one; ParseStageMissing refuses any other
  // character.
  m += differs ? '1' : '0';
  m += folder;
  return m;
}

std::optional<StageMissing> ParseStageMissing(std::string_view body) {
  if (body.size() < 2 || (body[1] != '0' && body[1] != '1')) return std::nullopt;
  return StageMissing{At(body, 0), body[1] == '1', std::string(body.substr(2))};
}

std::string StageClearedMessage() { return Control(kCtlStageCleared); }

std::string VersionMessage(int version, std::string_view address) {
  char digits[8];
  // The version is held to 0..999 and written as three digits, 44 as "044"; the address follows
  // with no separator.
  std::snprintf(digits, sizeof digits, "%03d", std::clamp(version, 0, 999));
  return Control(kCtlVersion) + digits + std::string(address);
}

std::optional<VersionInfo> ParseVersion(std::string_view body) {
  if (body.size() < 3) return std::nullopt;
  // All three leading characters must be digits; the rest, trimmed, is the address.
  for (size_t i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(body[i]))) return std::nullopt;
  return VersionInfo{(body[0] - '0') * 100 + (body[1] - '0') * 10 + (body[2] - '0'),
                     platform::Trim(std::string(body.substr(3)))};
}

std::string DescribeEnemyMessage(int enemyId) {
  std::string m = Control(kCtlDescribeEnemy);
  AppendByte(m, enemyId);
  return m;
}

std::optional<int> ParseDescribeEnemy(std::string_view body) {
  if (body.empty()) return std::nullopt;
  return At(body, 0);
}

std::string AskPlayersMessage() { return Control(kCtlAskPlayers); }

std::string NameTakenMessage(std::string_view name) { return Control(kCtlNameTaken) + std::string(name); }

std::string PlayerListMessage(const std::vector<ListedPlayer>& players) {
  std::string m = Control(kCtlPlayerList);
  for (const ListedPlayer& p : players) {
    AppendByte(m, p.index);
    // '$' separates the entries, so it is removed from names; an entry is the index byte, the name
    // and '$'.
    m += platform::ReplaceAll(p.name, "$", "");
    m += '$';
  }
  return m;
}

std::vector<ListedPlayer> ParsePlayerList(std::string_view body) {
  std::vector<ListedPlayer> out;
  while (!body.empty()) {
    const int index = At(body, 0);
    const size_t end = body.find('$', 1);
    // The last entry may lack its '$' and then runs to the end of the body.
    const std::string name(body.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    // An entry with a bad index or an empty name is skipped, and reading goes on with the next
    // one.
    if (ValidPlayer(index) && !name.empty()) out.push_back({index, name});
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return out;
}

// ---- a stage travelling with the session ----

namespace {

// A decimal number of at most 12 digits, the whole text.
std::optional<uint64_t> Decimal(std::string_view text) {
  // Twelve digits at most keeps the value well inside 64 bits; an empty text or any non-digit is
  // refused.
  if (text.empty() || text.size() > 12) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

std::string StageAskMessage(std::string_view folder) { return Control(kCtlStageAsk) + std::string(folder); }

std::string StageOfferMessage(const StageOfferInfo& offer) {
  // Not shared: '0' and the folder. Shared: '1', then digest, file count, total size and folder
  // joined by '|'.
  if (!offer.shared) return Control(kCtlStageOffer) + "0" + offer.folder;
  return Control(kCtlStageOffer) + "1" + offer.digest + "|" + std::to_string(offer.files) + "|" +
         std::to_string(offer.total) + "|" + offer.folder;
}

std::optional<StageOfferInfo> ParseStageOffer(std::string_view body) {
  if (body.empty() || (body[0] != '0' && body[0] != '1')) return std::nullopt;
  StageOfferInfo offer;
  if (body[0] == '0') {
    offer.folder = std::string(body.substr(1));
    return offer;
  }
  const std::vector<std::string> parts = platform::Split(body.substr(1), '|');
  // Digest, file count and total are the first three parts; the folder may hold more '|' and is
  // taken whole below.
  if (parts.size() < 4) return std::nullopt;
  const auto files = Decimal(parts[1]), total = Decimal(parts[2]);
  if (!files || !total) return std::nullopt;
  offer.shared = true;
  offer.digest = parts[0];
  offer.files = static_cast<size_t>(*files);
  offer.total = *total;
  // The folder is the rest, "|" and all.
  size_t at = 1;
  // Steps past the third '|': for "1d|3|900|a|b" it stops after "900|", so the folder is "a|b".
  for (int i = 0; i < 3; ++i) at = body.find('|', at) + 1;
  offer.folder = std::string(body.substr(at));
  return offer;
}

std::string StageAnswerMessage(StageAnswer answer) { return Control(kCtlStageAnswer) + static_cast<char>(answer); }

std::optional<StageAnswer> ParseStageAnswer(std::string_view body) {
  // Only '0'..'3', the four StageAnswer values.
  if (body.size() != 1 || body[0] < '0' || body[0] > '3') return std::nullopt;
  return static_cast<StageAnswer>(body[0]);
}

std::string StageFileMessage(uint64_t size, std::string_view name) {
  // The name follows the first '|', so ParseStageFile keeps any '|' inside a name.
  return Control(kCtlStageFile) + std::to_string(size) + "|" + std::string(name);
}

std::optional<StageFileHeader> ParseStageFile(std::string_view body) {
  const size_t bar = body.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const auto size = Decimal(body.substr(0, bar));
  if (!size) return std::nullopt;
  return StageFileHeader{*size, std::string(body.substr(bar + 1))};
}

std::string StageEndMessage() { return Control(kCtlStageEnd); }
std::string StageStopMessage() { return Control(kCtlStageStop); }
std::string StageHaveMessage(int player, std::string_view folder) {
  std::string m = Control(kCtlStageHave);
  AppendByte(m, player);
  return m + std::string(folder);
}

std::optional<StageMissing> ParseStageHave(std::string_view body) {
  if (body.size() < 2) return std::nullopt;
  // Reuses the missing-stage record, with differs left false because this message carries no such
  // character.
  return StageMissing{At(body, 0), false, std::string(body.substr(1))};
}

}  // namespace game::net
