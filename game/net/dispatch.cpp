// The receiving side of the session: DispatchFrame and the appliers of every message.
#include <algorithm>
#include <exception>
#include <cmath>

#include "game/net/chat.h"
#include "game/net/session.h"
#include "game/player/jugador.h"
#include "game/player/watch.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/text.h"

namespace game {

using namespace net;

namespace {

// LifeTimer is set to this value when a remote ship comes into play or reports protection.
// ApplyPosition restarts protection only while LifeTimer is at or above zero, and starts a
// destruction (LifeTimer = 1) only while it is at or below zero.
constexpr int kProtectionStart = -4000;
// Number of states for unknown enemies a guest accepts before asking the host to describe one. The
// one counter is shared by all enemies and reset after each ask, so the 11th unknown state sends
// DescribeEnemyMessage.
constexpr int kMissingEnemyLimit = 10;
// A creation of an enemy that left the host longer ago than this (after an outage) is not made:
// the enemy has moved on or died there. One still alive is described again by the host, where it
// is now, once its states keep coming (DescribeEnemyMessage after kMissingEnemyLimit unknown ones).
constexpr int kLateSpawnMs = 2000;

// Reads the bytes as CP1252 and returns them as UTF-8. It is used for the folder name in a
// missing-stage report.
std::string FromWire(std::string_view bytes) { return platform::ToUtf8(bytes, "CP1252"); }

// Shows the ship and sets both the ship sprite and its flame (when there is one) to Alpha 100,
// blended only when Transparencias is on. It runs when a ship comes into play and when it reports
// protection.
void ShowBlended(TF_Principal& w, TJugador& ship) {
  ship.ShowShip(true);
  for (platform::ImageSprite* s : {static_cast<platform::ImageSprite*>(&ship), static_cast<platform::ImageSprite*>(ship.Flame)}) {
    if (!s) continue;
    s->Alpha = 100;
    s->Mode = w.Config.Pantalla.Transparencias ? platform::DrawMode::Alpha : platform::DrawMode::Normal;
  }
}

}  // namespace

// Every payload from the transport goes through here, and Interpret does the work.
void NetSession::DispatchFrame(const std::string& payload, int sender) {
  // A fault while handling a frame loses the rest of that frame only: the frames after it are
  // handled, and the session goes on.
  try {
    Interpret(payload, sender);
  } catch (const std::exception& e) {
    Trace("frame_error", e.what(), sender);
  } catch (...) {
    Trace("frame_error", "unknown error", sender);
  }
}

// A payload that parses as a control message is handled whole. Otherwise it is split into game
// messages, handled in order. On the host, a guest message that names another player and is not an
// enemy state is traced and skipped.
void NetSession::Interpret(const std::string& payload, int sender) {
  if (payload.empty()) return;
  if (std::optional<ControlMessage> control = SplitControl(payload)) {
    HandleControl(*control, sender);
    return;
  }
  for (const GameMessage& m : SplitGameList(payload)) {
    // A guest speaks only for itself; the enemy messages name the enemy, not the player.
    if (hosting_ && sender != kHostIndex && m.code != kMsgEnemy && m.player != sender) {
      Trace("foreign_player", std::to_string(m.player), sender);
      continue;
    }
    // The timing is recorded before kMsgNothing is skipped, so empty messages still count as
    // updates. A nonzero LastInterval is what ApplyPosition treats as a steady stream.
    TJugador* about = ValidPlayer(m.player) ? w_.PlayerByIndex[m.player] : nullptr;
    if (about) {
      about->LastInterval = about->SinceUpdate;
      about->SinceUpdate = 0;
    }
    if (m.code == kMsgNothing) continue;
    // A sender counts as known when its index has a ship, or when it is index 0 sending chat.
    const bool senderKnown = (sender >= 0 && sender < kMaxPlayers && w_.PlayerByIndex[sender]) ||
                             (sender == 0 && m.code == kMsgChat);
    // Messages from unknown senders, and any message to a guest not yet in the host's list, are
    // dropped. The guest then asks for the player list, at most once per 5000 of ResyncTimer,
    // which each ask resets.
    if (!senderKnown || (!hosting_ && !listed_)) {
      if (!hosting_ && ResyncTimer >= 5000) {
        SendTo(kHostIndex, AskPlayersMessage());
        ResyncTimer = 0;
      }
      continue;
    }
    HandleGame(m, sender);
    // Once the session is no longer connected, the rest of this frame's messages are not handled.
    if (!connected_) return;
  }
}

// Position, room state, weapons and score change only remote ships, never the local one. The host
// also relays room state, weapons and score as they came, and enemy states restamped under
// kHostIndex, by appending them to OutBuffer.
void NetSession::HandleGame(const GameMessage& m, int sender) {
  TJugador* ship = ValidPlayer(m.player) ? w_.PlayerByIndex[m.player] : nullptr;
  const bool remote = ship && !ship->IsLocal;
  switch (m.code) {
    case kMsgPosition:
      if (remote)
        if (auto p = ParsePosition(m.body)) ApplyPosition(*ship, *p);
      break;
    case kMsgChat:
      // A guest's lines beyond its budget go nowhere (and it is told).
      if (hosting_ && sender != kHostIndex && !ChatAllowed(sender, m.raw.size())) break;
      ApplyChat(m, sender);
      break;
    case kMsgRoomState:
      if (hosting_) w_.OutBuffer += m.raw;
      if (remote)
        if (auto code = ResultOfLetter(m.body[0])) ApplyRoomState(*ship, *code);
      break;
    case kMsgSpawn:
      // A host makes no enemy from a spawn message.
      if (hosting_) break;
      if (auto e = ParseSpawn(m.body); e && EnemyHooks.spawn) {
        // Late after an outage: that enemy lives where the host has taken it, or is gone.
        if (const int age = FrameAgeMs(); age > kLateSpawnMs) {
          Trace("late_spawn_dropped", std::to_string(e->Valor) + " " + std::to_string(age));
          break;
        }
        EnemyHooks.spawn(*e);
      }
      break;
    case kMsgWeapons:
      if (hosting_) w_.OutBuffer += m.raw;
      if (remote)
        if (auto weapons = ParseWeapons(m.body)) ApplyWeapons(*ship, *weapons);
      break;
    case kMsgEnemy:
      if (auto state = ParseEnemyState(m.body)) {
        if (hosting_) w_.OutBuffer += EnemyStateMessage(kHostIndex, *state);
        // When no apply hook is set, every state counts as an unknown enemy.
        const bool known = EnemyHooks.apply && EnemyHooks.apply(*state, !hosting_);
        if (!known && !hosting_ && ++missingEnemyCount_ > kMissingEnemyLimit) {
          SendTo(kHostIndex, DescribeEnemyMessage(state->id));
          missingEnemyCount_ = 0;
        }
      }
      break;
    case kMsgScore:
      if (hosting_) w_.OutBuffer += m.raw;
      if (remote)
        if (auto points = ParseScore(m.body)) ship->Score = *points;
      break;
    default:
      break;
  }
}

// A ship still in the room enters play on its first position, protected. A new point closer than
// the limit is reached by setting a velocity over u. A farther one is jumped to directly. Example:
// TiempoTramas 50 with steady updates gives u = 60 and a limit of 100, so a 30 px gap in x gives
// VelocityX 0.5. Unsteady updates give u = 100 and a limit of 200.
void NetSession::ApplyPosition(TJugador& ship, const ShipPosition& p) {
  const ConexionesSettings& c = w_.Config.Conexiones;
  if (ship.PlayState == kPlayStateInRoom) {
    ShowBlended(w_, ship);
    ship.LifeTimer = kProtectionStart;
    ship.PlayState = kPlayStatePlaying;
  }
  ship.ScrollOffset = p.x - 2.65 * p.screenXHalf;
  const bool steady = ship.LastInterval != 0;
  const double u = steady ? std::lround(1.2 * c.TiempoTramas) : 2.0 * c.TiempoTramas;
  const double limit = steady ? 100 : 200;
  if (std::hypot(p.x - ship.X, p.y - ship.Y) < limit && u > 0) {
    ship.VelocityX = (p.x - ship.X) / u;
    ship.VelocityY = (p.y - ship.Y) / u;
  } else {
    ship.X = p.x;
    ship.Y = p.y;
    ship.VelocityX = ship.VelocityY = 0;
  }
  // The ship counts as moving when its screen position changed by more than 4 on either axis since
  // the previous position message.
  ship.RemoteMoving = std::fabs(ship.ScreenX() - ship.LastScreenX) > 4 || std::fabs(ship.ScreenY() - ship.LastScreenY) > 4;
  ship.LastScreenX = ship.ScreenX();
  ship.LastScreenY = ship.ScreenY();
  // The flame width never drops below 1.
  if (ship.Flame) ship.Flame->Width = std::max(p.flameWidth, 1);
  if (p.fired) ship.RemoteFire = true;
  // A destruction report does nothing while LifeTimer is already positive, so repeated reports do
  // not restart it.
  if (p.destroyed && ship.LifeTimer <= 0) ship.LifeTimer = 1;
  if (p.protectedNow && ship.LifeTimer >= 0) {
    ship.LifeTimer = kProtectionStart;
    ShowBlended(w_, ship);
  }
  // The animation frame is capped at 8.
  ship.AnimPos = std::min(p.frame, 8);
}

// Ripple takes priority over laser. Laser level L gives MainWeapon min(L + 2, 5), so level 1 gives
// 3 and level 4 gives 5.
void NetSession::ApplyWeapons(TJugador& ship, const ShipWeapons& w) {
  ship.MissileLevel = static_cast<int16_t>(w.missile);
  ship.BeamLevel = static_cast<int16_t>(w.beam);
  ship.UpLaserLevel = static_cast<int16_t>(w.upLaser);
  ship.DiagonalLevel = static_cast<int16_t>(w.diagonal);
  ship.RippleLevel = static_cast<int16_t>(w.ripple);
  ship.LaserLevel = static_cast<int16_t>(w.laser);
  if (ship.RippleLevel >= 1) {
    ship.MainWeapon = 1;
    ship.MaxShots = 2;
  } else if (ship.LaserLevel >= 1) {
    ship.MainWeapon = static_cast<uint8_t>(std::min(ship.LaserLevel + 2, 5));
    ship.MaxShots = 1;
  } else {
    ship.MainWeapon = 0;
    ship.MaxShots = 4;
  }
  // No more options than a ship of this copy could carry.
  const size_t wanted = static_cast<size_t>(std::min(w.options, std::max(8, w_.Config.Trucos.MaxOptionsTotal))) + 1;
  while (ship.Options.size() < wanted) ship.AddOption();
  while (ship.Options.size() > wanted && ship.Options.size() > 1) {
    // Surplus options are taken from index 1, then detached and killed.
    TOption* option = ship.Options[1];
    ship.Options.erase(ship.Options.begin() + 1);
    option->Detach();
    option->Dead();
  }
  ship.OptionCount = static_cast<int16_t>(wanted - 1);
  // Shield values 1–10 give level 1 with that strength. Values above 10 give level 2 with strength
  // value − 10, so 14 gives level 2, strength 4. Anything else clears the shield.
  if (w.shield >= 1 && w.shield <= 10) {
    ship.ShieldLevel = 1;
    ship.ShieldStrength = static_cast<int16_t>(w.shield);
  } else if (w.shield > 10) {
    ship.ShieldLevel = 2;
    ship.ShieldStrength = static_cast<int16_t>(w.shield - 10);
  } else {
    ship.ShieldLevel = ship.ShieldStrength = 0;
  }
  if (ship.FrontShield) ship.FrontShield->Visible = ship.Visible && ship.ShieldLevel == 1;
  if (ship.ForceField) ship.ForceField->Visible = ship.Visible && ship.ShieldLevel == 2;
  // The total arrives in hundreds, and the players are re-sorted because it changed.
  ship.TotalScore = w.scoreUnits * 100;
  SortPlayers(w_.Frame.Players, w_.Frame.GameRunning);
}

// The result code is always stored. A ship already in the room changes no further. Otherwise the
// ship, its flame and its options are hidden at −100, −100. A watcher of this ship moves to the
// next target, or to none when FindWatchTarget returns the same ship.
void NetSession::ApplyRoomState(TJugador& ship, int resultCode) {
  ship.ResultCode = static_cast<uint8_t>(resultCode);
  if (ship.PlayState == kPlayStateInRoom) return;
  ship.ShowShip(false);
  ship.X = ship.Y = -100;
  if (ship.Flame) ship.Flame->X = ship.Flame->Y = -100;
  for (TOption* option : ship.Options) option->X = option->Y = -100;
  ship.PlayState = kPlayStateInRoom;
  if (w_.WatchedPlayer == &ship) {
    TJugador* next = FindWatchTarget(w_.Frame.Players, &ship, w_.LocalPlayer(), true);
    w_.WatchedPlayer = next == &ship ? nullptr : next;
  }
  Trace("room_state", std::string(1, ResultLetter(resultCode)), ship.PlayerIndex);
  if (w_.Frame.GameState == 4 && w_.Frame.GameRunning) w_.Flow().ShowResults();
}

// The host decodes text under the sender's player index, a guest under kHostIndex. The host relays
// every line, private ones included, before acting on it. A line "/name rest" is shown only when
// name matches the local player's name, ignoring case: "/ana hi there" from bob shows "(bob) hi
// there". Otherwise private lines are not shown.
void NetSession::ApplyChat(const GameMessage& m, int) {
  const std::string text = TextFrom(m.body, hosting_ ? m.player : kHostIndex);
  if (hosting_) SendChat(m.player, text);
  TJugador* from = ValidPlayer(m.player) ? w_.PlayerByIndex[m.player] : nullptr;
  const std::string name = from ? from->Nombre : "";
  if (!text.empty() && text[0] == '/') {
    const size_t blank = text.find(' ');
    const std::string addressee = text.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    TJugador* me = w_.LocalPlayer();
    if (me && platform::EqualsNoCaseUtf8(me->Nombre, addressee))
      AddChatLine(w_, Btn(8), PrivateLineText(name, text));
    return;
  }
  if (hosting_ && m.player == kHostIndex) return;   // the host's own line is shown when typed
  AddChatLine(w_, name, text);
}

// ---- control messages ----

void NetSession::HandleControl(const ControlMessage& m, int sender) {
  // Only a guest treats a message as coming from the host, and only when the sender is kHostIndex.
  const bool fromHost = !hosting_ && sender == kHostIndex;
  switch (m.code) {
    case kCtlStart:
      if (fromHost && m.body.size() >= 3) ApplyStart(DecodeTime3(m.body));
      break;
    case kCtlLeave:
      if (auto leave = ParseLeave(m.body)) ApplyLeave(*leave, sender);
      break;
    case kCtlStageInfo:
      if (fromHost)
        if (auto info = ParseStageInfo(m.body)) ApplyStageInfo(*info);
      break;
    case kCtlStageMissing:
      if (auto missing = ParseStageMissing(m.body)) {
        if (hosting_) {
          // The host relays the report through SendTo(0, …), naming the guest that sent it.
          missing->player = sender;   // a guest reports only for itself
          SendTo(0, StageMissingMessage(sender, missing->differs, missing->folder));
        }
        ApplyStageMissing(*missing);
      }
      break;
    case kCtlStageCleared:
      if (hosting_) SendTo(0, StageClearedMessage());
      ApplyStageCleared();
      break;
    case kCtlVersion:
      if (fromHost)
        if (auto v = ParseVersion(m.body)) ApplyVersion(*v);
      break;
    case kCtlDescribeEnemy:
      // The clock goes out just before the spawn, so the guest's FrameAgeMs for that spawn rests
      // on a fresh sample.
      if (hosting_ && EnemyHooks.describe)
        if (auto id = ParseDescribeEnemy(m.body))
          if (auto e = EnemyHooks.describe(*id)) {
            SendTo(sender, ClockMessage(sessionMs_));
            SendTo(sender, SpawnMessage(kHostIndex, *e));
          }
      break;
    case kCtlAskPlayers:
      if (hosting_) SendPlayerList(sender);
      break;
    case kCtlNameTaken:
      if (fromHost) EndSession(platform::ReplaceAll(Msg("m106"), "%d", TextFrom(m.body, kHostIndex)));
      break;
    case kCtlUtf8:
      // The host's offer, before this copy named itself: accepted, and the name goes in UTF-8.
      if (fromHost && !nameSent_ && IsUtf8Message(m)) {
        utf8_ = true;
        SendTo(kHostIndex, Utf8Message());
        SendName();
        Trace("utf8");
      }
      break;
    case kCtlPlayerList:
      if (fromHost) ApplyPlayerList(ParsePlayerList(m.body));
      break;
    case kCtlStageAsk:
      if (hosting_) OfferStage(sender, m.body);
      break;
    case kCtlStageOffer:
      if (fromHost)
        if (auto offer = ParseStageOffer(m.body)) ApplyStageOffer(*offer);
      break;
    case kCtlStageAnswer:
      if (hosting_)
        if (auto answer = ParseStageAnswer(m.body)) ApplyStageAnswer(sender, *answer);
      break;
    case kCtlStageFile:
    case kCtlStageData:
    case kCtlStageEnd:
    case kCtlStageStop:
      if (fromHost) ApplyStagePiece(m);
      break;
    case kCtlStageHave:
      // The host trusts only the sender index, a guest the index in the message.
      if (auto have = ParseStageHave(m.body)) ApplyStageHave(hosting_ ? sender : have->player, have->folder);
      break;
    case kCtlRefused:
      // Turned away before being admitted: the reason, in place of the leave notice behind it.
      if (fromHost && !listed_)
        if (auto why = ParseRefused(m.body)) ApplyRefused(*why);
      break;
    case kCtlClock:
      if (fromHost)
        if (auto ms = ParseClock(m.body)) ApplyClock(*ms);
      break;
    default:
      break;   // 100, 110 and anything else
  }
}

// The key is picked by how far the refusal lies from Refusal::Full in the table.
void NetSession::ApplyRefused(Refusal why) {
  static constexpr const char* kKeys[] = {"m160", "m161", "m162", "m163", "m164"};
  const char* key = kKeys[static_cast<char>(why) - static_cast<char>(Refusal::Full)];
  Trace("refused_by_host", key);
  EndSession(Msg(key));
}

// Example: quickest 100, 3500 ms since the last sample gives a creep of 3. A new difference of 150
// then leaves quickest at 103, and FrameAgeMs is 150 − 103 = 47.
void NetSession::ApplyClock(int64_t hostMs) {
  // The difference of the two clocks grows by how late a frame comes; its smallest value is the
  // quickest trip. It may creep up (clocks run at slightly different rates) by 1 ms a second.
  const int64_t difference = sessionMs_ - hostMs;
  const int64_t creep = hostClock_.known ? (sessionMs_ - hostClock_.lastAt) / 1000 : 0;
  hostClock_.quickest = hostClock_.known ? std::min(difference, hostClock_.quickest + creep) : difference;
  hostClock_.known = true;
  hostClock_.last = difference;
  hostClock_.lastAt = sessionMs_;
}

// This is 0 until the first clock sample, so no spawn is dropped before then.
int NetSession::FrameAgeMs() const {
  return hostClock_.known ? static_cast<int>(std::min<int64_t>(hostClock_.last - hostClock_.quickest, INT32_MAX)) : 0;
}

// On the host, a leave always removes its sender, whatever player the message names.
void NetSession::ApplyLeave(const Leave& leave, int sender) {
  int player = leave.player;
  if (hosting_) player = sender;   // a guest can only take itself out
  if (!hosting_ && player == kHostIndex && !w_.PlayerByIndex[kHostIndex]) {
    // Refused before being admitted (the game is full).
    Trace("refused_by_host");
    EndSession(Msg("m102"));
    return;
  }
  if (ValidPlayer(player)) RemovePlayer(player, leave.reason);
}

// Ships are matched by name, ignoring case, and the last match in Frame.Players wins. A matched
// ship's old slot is cleared only while it still points to that ship, and then the ship moves to
// the listed index. The local ship's first listing admits this guest. Unmatched names get a new
// remote ship and a "CPU" notice.
void NetSession::ApplyPlayerList(const std::vector<ListedPlayer>& players) {
  for (const ListedPlayer& entry : players) {
    try {
      const std::string name = platform::ToLowerUtf8(TextFrom(entry.name, kHostIndex));
      TJugador* ship = nullptr;
      for (PlayerState* p : w_.Frame.Players)
        if (platform::EqualsNoCaseUtf8(p->Nombre, name)) ship = Ship(p);
      if (ship) {
        if (ship->PlayerIndex >= 0 && ship->PlayerIndex < kMaxPlayers && w_.PlayerByIndex[ship->PlayerIndex] == ship)
          w_.PlayerByIndex[ship->PlayerIndex] = nullptr;
        ship->PlayerIndex = static_cast<int16_t>(entry.index);
        w_.PlayerByIndex[entry.index] = ship;
        if (ship->IsLocal && !listed_) {
          listed_ = true;
          Trace("listed", name, entry.index);
        }
      } else {
        TJugador* added = TJugador::Create(w_.Ships(), entry.index, false, name);
        added->LoadShipImage(true);
        AddChatLine(w_, "CPU", Msg("m42a") + " " + name + " " + Msg("m42b"));
      }
    } catch (...) {
      // Only this entry is skipped.
    }
  }
}

// On a version mismatch, the guest sends a leave with kProblems and ends the session. Both
// versions are shown in hundredths, so 215 prints " 2.15 ".
void NetSession::ApplyVersion(const VersionInfo& v) {
  HostVersion = v.version;
  JoinAddress = v.address;
  if (v.version == kProtocolVersion) return;
  TJugador* me = w_.LocalPlayer();
  SendTo(kHostIndex, LeaveMessage(me ? me->PlayerIndex : 0, kProblems));
  char numbers[2][16];
  std::snprintf(numbers[0], sizeof numbers[0], " %.2f ", v.version / 100.0);
  std::snprintf(numbers[1], sizeof numbers[1], " %.2f ", kProtocolVersion / 100.0);
  Trace("version_refused", std::to_string(v.version));
  EndSession(Msg("m26a") + numbers[0] + Msg("m26b") + numbers[1]);
}

// The remaining time is never negative. With no chosen stage, or one not in Stages, only check
// "0000" is filled in. A reset sends level 0.
StageInfo NetSession::StageInfoToSend(bool reset) const {
  const GameFlow& flow = w_.Flow();
  StageInfo info;
  info.running = w_.Frame.GameRunning;
  info.remainingMs = std::max<int64_t>(0, w_.Frame.TimeLimitEnd - w_.Automation().GetClock().Ticks());
  const int index = flow.StageIndex(flow.ChosenStage);
  if (flow.ChosenStage.empty() || index < 0) {
    info.check = "0000";
    return info;
  }
  info.check = flow.Stages[index].info.Digest.substr(0, 4);
  info.level = reset ? 0 : flow.PlayerLevel;
  info.folder = flow.Stages[index].folder;
  return info;
}

// Level 0 resets completion flags, scores, the local ship and PlayerLevel. LocalStageFor then
// picks one of three outcomes: a local stage that matches, a stage of that name that differs
// (named >= 0), or no stage at all. The last two are reported and requested once per folder
// through placeholderStage_.
void NetSession::ApplyStageInfo(const StageInfo& info) {
  GameFlow& flow = w_.Flow();
  FrameState& f = w_.Frame;
  const int64_t now = w_.Automation().GetClock().Ticks();
  f.TimeLimitEnd = now + info.remainingMs;
  f.SecondsLeft = SecondsLeftUntil(f.TimeLimitEnd, now);
  TJugador* me = w_.LocalPlayer();
  if (info.level == 0) {
    for (auto& s : flow.Stages) s.info.Completada = false;
    for (PlayerState* p : f.Players) Ship(p)->Score = Ship(p)->TotalScore = 0;
    if (me) me->ResetShip(true, true);
    flow.PlayerLevel = 1;
    placeholderStage_.clear();
  }
  lastStageInfo_ = info;
  // An offer or transfer of another stage is of no use now (the host stops sending it itself).
  if (incoming_ && !platform::EqualsNoCase(incoming_->offer.folder, info.folder)) incoming_.reset();
  int named = -1;
  const int index = LocalStageFor(info, named);
  if (index >= 0) {
    if (me) me->StageMatch = true;
    const std::string& local = flow.Stages[index].folder;
    if (!platform::EqualsNoCase(flow.ChosenStage, local)) flow.ChooseStageFolder(local);
    // It was missing here and has come (or was found under another name): the others are told.
    if (!reportedStage_.empty() && platform::EqualsNoCase(reportedStage_, info.folder) && me && me->StageMatch) {
      SendTo(kHostIndex, StageHaveMessage(me->PlayerIndex, info.folder));
      reportedStage_.clear();
    }
  } else if (named >= 0) {
    if (me) me->StageMatch = false;
    flow.UnloadStage();
    if (!platform::EqualsNoCase(placeholderStage_, info.folder)) {
      SendTo(kHostIndex, StageMissingMessage(me ? me->PlayerIndex : 0, true, info.folder));
      AddChatLine(w_, "ERROR", Msg("m42f") + " \"" + info.folder + "\" " + Msg("m42g"));
      placeholderStage_ = reportedStage_ = info.folder;
      AskForStage(info.folder);
    }
  } else {
    if (me) me->StageMatch = false;
    flow.UnloadStage();
    // An empty folder, meaning the host has no stage, is neither reported nor requested.
    if (!info.folder.empty() && !platform::EqualsNoCase(placeholderStage_, info.folder)) {
      SendTo(kHostIndex, StageMissingMessage(me ? me->PlayerIndex : 0, false, info.folder));
      AddChatLine(w_, "ERROR", Msg("m42e") + " \"" + info.folder + "\".");
      placeholderStage_ = reportedStage_ = info.folder;
      AskForStage(info.folder);
    }
  }
  f.GameRunning = info.running;
}

// Reports about unknown or local players are ignored. differs only picks the wording of the error
// line.
void NetSession::ApplyStageMissing(const StageMissing& m) {
  TJugador* ship = ValidPlayer(m.player) ? w_.PlayerByIndex[m.player] : nullptr;
  if (!ship || ship->IsLocal) return;
  const std::string folder = FromWire(m.folder);
  if (m.differs)
    AddChatLine(w_, "ERROR", Msg("m42a") + " " + ship->Nombre + " " + Msg("m42f") + " \"" + folder +
                                 "\" " + Msg("m42g"));
  else
    AddChatLine(w_, "ERROR", Msg("m42a") + " " + ship->Nombre + " " + Msg("m42e") + " \"" + folder + "\".");
  ship->StageMatch = false;
}

void NetSession::ApplyStart(int64_t durationMs) {
  Trace("start_from_host", std::to_string(durationMs));
  w_.Flow().StartFromHost(durationMs);
}

void NetSession::ApplyStageCleared() { w_.Flow().StageClearedByPeer(); }

}  // namespace game
