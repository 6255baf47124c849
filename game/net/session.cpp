#include "game/net/session.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <ctime>
#include <utility>

#include "game/enemies/enemy_context.h"
#include "game/net/chat.h"
#include "game/net/port_mapping.h"
#include "game/net/session_peer.h"
#include "game/player/jugador.h"
#include "game/player/watch.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/text.h"

namespace game {

using namespace net;

namespace {

// Newcomers that have not named themselves yet, in all and from one address (a household, a LAN
// party or a carrier's NAT joins from one): beyond either a newer one pushes out the oldest. Real
// copies name themselves one round trip after the host's offer of UTF-8, so eight joining at once
// from one address all wait here together.
constexpr size_t kMaxPending = 32;
constexpr size_t kPendingPerAddress = 16;
constexpr int kAcceptsPerPoll = 16;
constexpr int kNameWaitMs = 5000;          // a newcomer's name must arrive within this time
constexpr int kReadsPerPoll = 4;           // reads of one guest's socket in one poll, 2048 bytes each
constexpr int kHostReadsPerPoll = 32;      // a guest's reads of the host's (which may send a stage)
constexpr int kResyncPeriod = 5000;
constexpr int kConnectTimeoutMs = 5000;
constexpr int kClosingFlushMs = 200;       // how long a closing session lets its last words leave
constexpr int kOfferWaitMs = 1000;         // a guest waits this long for a host's offer of UTF-8

// A guest's outgoing queue beyond this many bytes for kOverBoundMs (or beyond kQueueLimit at all)
// means it does not read: it is dropped.
constexpr size_t kQueueBound = 64 * 1024;
constexpr size_t kQueueLimit = 1024 * 1024;
constexpr int kOverBoundMs = 3000;

constexpr int kFloodMs = 3000;             // lines dropped without a second's pause this long: dropped

constexpr int kSilentShownMs = 2000;       // a link silent this long is shown to the players

int TodayDayNumber() { return static_cast<int>(std::time(nullptr) / 86400) + 25569; }

}  // namespace

NetSession::NetSession(TF_Principal& window) : w_(window), portMapping_(std::make_unique<net::PortMapping>()) {}

NetSession::~NetSession() = default;

void NetSession::Install() {
  w_.Hooks.online = [this] { return connected_; };
  w_.Hooks.onlineStep = [this](int) { Poll(w_.Frame.RawElapsed); };
  w_.Hooks.removePlayer = [this](int index, const std::string& reason) {
    RemovePlayer(index, reason.empty() ? kDropped : reason[0]);
  };
}

void NetSession::Trace(const char* what, const std::string& detail, int player) {
  w_.Automation().TraceEvent("net", {{"step", what}, {"detail", detail}, {"player", player}});
}

std::string NetSession::Msg(const char* key) const { return w_.Lang() ? w_.Lang()->Message(key) : key; }
std::string NetSession::Btn(int number) const { return w_.Lang() ? w_.Lang()->Button(number) : "b" + std::to_string(number); }

void NetSession::Notice(const std::string& text) {
  Trace("notice", text);
  if (MessageWindows* windows = w_.TF_Mensaje()) windows->ShowMessageBox(text, "", Btn(1));
}

// ---- opening and closing ----

bool NetSession::OpenSession(bool host) {
  MessageWindows* windows = w_.TF_Mensaje();
  if (!host && platform::Trim(JoinAddress).empty()) {
    Notice(Msg("m33"));
    Trace("join_refused", "no address");
    return false;
  }
  if (windows) windows->ShowWaitBox(Msg(host ? "m56" : "m57"));
  SilenceTimer = LastSilence = ResyncTimer = 0;
  connected_ = hosting_ = listed_ = false;
  platform::SetProcessPriority(false);
  for (int attempt = 0; attempt < 100; ++attempt) {
    w_.Frame.LoopSuspended = true;
    SDL_PumpEvents();
    if (OpenSockets(host)) break;
    if (host) {
      Notice(Msg("m34"));
      break;
    }
    const int answer = windows ? windows->ShowMessageBox(Msg("m35"), Btn(5), "", Btn(2)) : 0;
    if (answer != 1) break;
    if (windows) windows->ShowWaitBox(Msg("m57"));
  }
  w_.Frame.LoopSuspended = false;
  platform::SetProcessPriority(w_.Config.Configuracion.Prioridad);
  if (connected_ && host && w_.Config.Conexiones.MapearPuerto) {
    // When no router answers, the web service's reachability check tells the player (m104).
    const net::MappingMethod method = portMapping_->Add(listeningPort_);
    Trace("port_mapping", portMapping_->Detail(), static_cast<int>(method));
  }
  if (windows) windows->CloseWaitBox();
  if (!connected_) {
    CloseSession();
    Trace("open_failed", host ? "host" : JoinAddress);
    return false;
  }
  if (!host) w_.Cursor.Set({false, CursorShape::Arrow});
  wasInRoom_ = -1;
  pace_ = {};
  lastPollTick_ = w_.Automation().GetClock().Ticks();
  Trace(host ? "hosting" : "joined", host ? std::to_string(listeningPort_) : JoinAddress + ":" + std::to_string(JoinPort));
  return true;
}

bool NetSession::OpenSockets(bool host) {
  TJugador* me = w_.LocalPlayer();
  if (host) {
    const uint16_t port = static_cast<uint16_t>(w_.Config.Conexiones.Puerto);
    if (!listener_.Open(port)) return false;
    connected_ = hosting_ = true;
    listeningPort_ = port;
    me->PlayerIndex = kHostIndex;
    w_.PlayerByIndex.fill(nullptr);
    w_.PlayerByIndex[kHostIndex] = me;
  } else {
    // The name leaves once the host has offered UTF-8 texts, or after a moment without the offer
    // (a host that only knows the western code page): see Poll.
    hostLink_ = TcpLink::Connect(platform::Trim(JoinAddress), JoinPort, kConnectTimeoutMs);
    connected_ = hostLink_.IsOpen();
    hosting_ = utf8_ = nameSent_ = false;
    nameWaitMs_ = 0;
    // Until the player list names it, this copy's ship has no number of the session.
    me->PlayerIndex = 0;
    w_.PlayerByIndex.fill(nullptr);
    w_.PlayerByIndex[0] = me;
  }
  w_.Hosting = hosting_;
  return connected_;
}

void NetSession::CloseSession() {
  if (connected_) {
    SendTo(0, LeaveMessage(w_.LocalPlayer() ? w_.LocalPlayer()->PlayerIndex : 0, kLeft));
    for (auto& p : pending_) TurnAway(p->link, Refusal::Closed, kLeft, "newcomer_refused");
    // The last words leave while the links take them, for a moment at most.
    const uint32_t start = SDL_GetTicks();
    auto waiting = [&] {
      bool any = hostLink_.Queued() > 0 && hostLink_.Flush();
      for (auto& p : peers_) any = (p->link.Queued() > 0 && p->link.Flush()) || any;
      for (auto& p : pending_) any = (p->link.Queued() > 0 && p->link.Flush()) || any;
      return any;
    };
    while (waiting() && SDL_GetTicks() - start < kClosingFlushMs) SDL_Delay(5);
  }
  peers_.clear();
  pending_.clear();
  hostLink_.Close();
  listener_.Close();
  portMapping_->Remove();
  hostReader_ = FrameReader{};
  utf8_ = nameSent_ = false;
  hostClock_ = {};
  sessionMs_ = 0;
  silentLinks_.clear();
  // A stage on its way here is dropped whole (its temporary folder goes with it).
  incoming_.reset();
  askedStage_.clear();
  reportedStage_.clear();
  placeholderStage_.clear();   // the next host is told again what this copy lacks
  lastStageInfo_.reset();
  alias_ = {};
  w_.OutBuffer.clear();   // nothing of this session goes out in the next one
  const bool was = connected_;
  connected_ = hosting_ = listed_ = playingBack_ = false;
  playback_.clear();
  w_.Hosting = false;
  // Every remote ship leaves with the session.
  std::vector<TJugador*> remote;
  for (PlayerState* p : w_.Frame.Players)
    if (!Ship(p)->IsLocal) remote.push_back(Ship(p));
  for (TJugador* ship : remote) {
    std::erase(w_.Frame.Players, static_cast<PlayerState*>(ship));
    ship->ShowShip(false);
    ship->Dead();
  }
  w_.PlayerByIndex.fill(nullptr);
  if (TJugador* me = w_.LocalPlayer()) {
    me->PlayerIndex = 0;
    w_.PlayerByIndex[0] = me;
  }
  if (was) Trace("closed");
}

bool NetSession::PortMapped() const { return portMapping_->Method() != net::MappingMethod::None; }

void NetSession::LeaveSession(bool ask) { w_.Flow().LeaveRoom(ask); }

void NetSession::EndSession(const std::string& text) {
  // Closed first: the message box lets the session's poll run, and there is nothing left to poll.
  // A game played back only notes it.
  const bool playedBack = playingBack_;
  CloseSession();
  if (playedBack) Trace("notice", text);
  else Notice(text);
  LeaveSession(false);
}

void NetSession::LostSession() {
  Trace("lost");
  EndSession(Msg("m44"));
}

// ---- sending ----

void NetSession::SendTo(int target, const std::string& payload) { SendText(target, payload, payload); }

void NetSession::SendText(int target, const std::string& utf8, const std::string& codePage) {
  if (!connected_ || utf8.empty() || playingBack_) return;
  std::string frames[2];   // in the code page, in UTF-8
  auto frameOf = [&](bool inUtf8) -> const std::string* {
    std::string& frame = frames[inUtf8 ? 1 : 0];
    if (frame.empty() && !BuildFrame(inUtf8 ? utf8 : codePage, frame)) {
      Trace("frame_too_long", std::to_string((inUtf8 ? utf8 : codePage).size()));
      return nullptr;
    }
    return &frame;
  };
  // Queued on each link and sent as far as the system takes it now; a broken link is found by
  // the next poll.
  auto send = [&](TcpLink& link, bool inUtf8) {
    if (const std::string* frame = frameOf(inUtf8)) {
      link.Queue(*frame);
      link.Flush();
    }
  };
  if (!hosting_ || target == kHostIndex) {
    if (!hosting_) send(hostLink_, utf8_);
    return;
  }
  for (auto& p : peers_)
    if (target == 0 || p->ship->PlayerIndex == target) send(p->link, p->utf8);
}

void NetSession::SendName() {
  TJugador* me = w_.LocalPlayer();
  const std::string name = platform::ToLowerUtf8(me ? me->Nombre : "");
  nameSent_ = true;
  SendText(kHostIndex, name, platform::FromUtf8(name, "CP1252"));
}

std::string NetSession::TextFrom(std::string_view bytes, int sender) {
  const Peer* peer = hosting_ ? PeerOf(sender) : nullptr;
  const bool utf8 = hosting_ ? peer && peer->utf8 : utf8_;
  return utf8 && platform::IsValidUtf8(bytes) ? std::string(bytes) : platform::ToUtf8(bytes, "CP1252");
}

void NetSession::FlushOutBuffer() {
  // A long queue leaves in several frames, each ending at a whole message; a message that does not
  // fit a frame by itself is left out, and the ones after it still go. A guest says nothing before
  // the player list has given it its number.
  std::string& out = w_.OutBuffer;
  if (!hosting_ && !listed_) out.clear();
  // The host's frames go behind its clock, by which a guest tells how late they come.
  if (hosting_ && !out.empty()) SendTo(0, ClockMessage(sessionMs_));
  if (!hosting_ && !utf8_) out = GameListInCodePage(out);
  while (!out.empty()) {
    size_t cut = 0, skip = 0;
    for (const GameMessage& m : SplitGameList(out)) {
      if (cut + m.raw.size() <= kMaxPayload) {
        cut += m.raw.size();
        continue;
      }
      if (cut == 0) skip = m.raw.size();
      break;
    }
    if (cut == 0 && skip == 0) {
      // Not a list of messages: it goes whole when it fits.
      if (out.size() <= kMaxPayload) SendTo(0, out);
      break;
    }
    if (skip > 0) {
      Trace("message_too_long", std::to_string(skip));
      out.erase(0, skip);
      continue;
    }
    const std::string piece = out.substr(0, cut);
    SendText(0, piece, GameListInCodePage(piece));
    out.erase(0, cut);
  }
  out.clear();
  w_.Frame.SendTimer = 0;
}

void NetSession::SendPlayerList(int target) {
  std::vector<ListedPlayer> list, inCodePage;
  for (PlayerState* p : w_.Frame.Players)
    if (ValidPlayer(Ship(p)->PlayerIndex)) {
      list.push_back({Ship(p)->PlayerIndex, p->Nombre});
      inCodePage.push_back({Ship(p)->PlayerIndex, platform::FromUtf8(p->Nombre, "CP1252")});
    }
  SendText(target, PlayerListMessage(list), PlayerListMessage(inCodePage));
}

void NetSession::SendStageInfo(int target, bool reset) {
  SendTo(target, StageInfoMessage(StageInfoToSend(reset)));
}

void NetSession::SendStart(int64_t timeLimitMs) {
  for (int i = 0; i < 2; ++i) SendTo(0, StartMessage(timeLimitMs));
}

void NetSession::SendStageCleared() { SendTo(0, StageClearedMessage()); }

void NetSession::SendChat(int sender, const std::string& text) {
  TJugador* me = w_.LocalPlayer();
  std::string addressee;
  if (!text.empty() && text[0] == '/') {
    addressee = text.substr(1, text.find(' ') == std::string::npos ? std::string::npos : text.find(' ') - 1);
    const bool known = std::any_of(w_.Frame.Players.begin(), w_.Frame.Players.end(),
                                   [&](PlayerState* p) { return platform::EqualsNoCaseUtf8(p->Nombre, addressee); });
    if (!known) {
      // Told on the sender's own chat only: a window here would hold up the game for everyone.
      if (!connected_ || sender == (me ? me->PlayerIndex : -1)) AddChatLine(w_, "ERROR", Msg("m37") + addressee);
      Trace("private_to_nobody", addressee, sender);
      return;
    }
  }
  std::string clean = platform::ReplaceAll(text, "$$", "");
  if (clean.empty()) return;
  // The queue holds texts in UTF-8 (each peer gets them as agreed). A line longer than one frame
  // holds is cut at a whole character, so it never takes the messages after it along.
  size_t room = kMaxPayload - ChatMessage(sender, "").size();
  if (clean.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(clean[room]) & 0xC0) == 0x80) --room;
    clean.resize(room);
  }
  w_.OutBuffer += ChatMessage(sender, clean);
  if (!connected_ || (hosting_ && sender == kHostIndex)) {
    const std::string shown = addressee.empty() ? clean : PrivateLineText(addressee, clean);
    AddChatLine(w_, me ? me->Nombre : "", shown);
  }
  if (!connected_) w_.OutBuffer.clear();   // offline nothing leaves
}

// ---- the poll ----

void NetSession::Poll(int elapsedMs) {
  // A window opened while a frame is being handled polls again: that inner poll does nothing.
  if (!connected_ || polling_) return;
  polling_ = true;
  lastPollTick_ = w_.Automation().GetClock().Ticks();
  if (!playingBack_) TracePace(elapsedMs);   // the pace of this machine's polls, not of play
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{polling_};
  // Nothing a peer sends escapes the poll, under a window either (which has no guard of its own).
  // Each frame is guarded by DispatchFrame; what fails around them ends a guest's session (its only
  // link is in doubt) and costs a host only this poll.
  try {
    PollSteps(elapsedMs);
  } catch (const std::exception& e) {
    PollFailed(e.what());
  } catch (...) {
    PollFailed("unknown error");
  }
}

void NetSession::PollFailed(const std::string& what) {
  Trace("poll_error", what);
  if (connected_ && !hosting_) LostSession();
}

void NetSession::PollSteps(int elapsedMs) {
  sessionMs_ += elapsedMs;
  heardHost_ = false;
  if (playingBack_) {
    HandPlayback();
    if (!connected_) return;
  } else if (hosting_) {
    // The names already waiting are read before new connections take places.
    AdmitPending(elapsedMs);
    AcceptNewcomers();
    ReadPeers();
    if (!connected_) return;
    WatchPeers(elapsedMs);
    if (!connected_) return;
  } else {
    ReadHost();
    if (!connected_) return;
    nameWaitMs_ += elapsedMs;
    if (!nameSent_ && nameWaitMs_ >= kOfferWaitMs) SendName();
  }
  if (hosting_) {
    SilenceTimer = 0;
  } else {
    SilenceTimer += elapsedMs;
    if (SilenceTimer > w_.Config.Conexiones.TiempoCaida) {
      LostSession();
      return;
    }
    if (!playingBack_) WatchStageTransfer(elapsedMs);
  }
  w_.Enemigos().SinceHostHeard = SilenceTimer;
  WatchSilentLinks();
  if (hosting_ && !playingBack_) w_.Flow().RepublishStep(elapsedMs);
  if (ResyncTimer < kResyncPeriod) ResyncTimer += elapsedMs;
  if (w_.Frame.SendTimer >= w_.Config.Conexiones.TiempoTramas) {
    QueueRoomMessages();
    FlushOutBuffer();
  }
  // After the frame of play: pieces of a stage go behind it, never before it.
  if (hosting_) SendStagePieces();
}

void NetSession::TracePace(int elapsedMs) {
  // Once a second: how many polls (frames of the game or of a window) ran, and the longest time
  // between two of them.
  ++pace_.polls;
  pace_.longest = std::max(pace_.longest, elapsedMs);
  pace_.ms += elapsedMs;
  if (pace_.ms < 1000) return;
  w_.Automation().TraceEvent("net_pace", {{"polls", pace_.polls}, {"ms", pace_.ms}, {"longest", pace_.longest}});
  pace_ = {};
}

void NetSession::PollUnderWindow() {
  // A game played back hands what it received only in its frames' polls.
  if (!connected_ || polling_ || playingBack_) return;
  const uint32_t now = w_.Automation().GetClock().Ticks();
  const int elapsed = static_cast<int>(std::min<uint32_t>(now - lastPollTick_, 1000));
  w_.Frame.SendTimer += elapsed;
  Poll(elapsed);
}

void NetSession::QueueRoomMessages() {
  TJugador* me = w_.LocalPlayer();
  if (!me || (!hosting_ && !listed_)) return;
  const bool inRoom = me->PlayState == kPlayStateInRoom;
  if (inRoom && wasInRoom_ != 1) w_.OutBuffer += net::ScoreMessage(me->PlayerIndex, me->Score);
  if (inRoom) w_.OutBuffer += RoomStateMessage(me->PlayerIndex, me->ResultCode);
  wasInRoom_ = inRoom ? 1 : 0;
}

NetSession::ReadResult NetSession::ReadLink(TcpLink& link, FrameReader& reader, std::vector<std::string>& frames,
                                            int reads) {
  char buffer[kFrameLimit];
  for (int read = 0; read < reads; ++read) {
    const int n = link.Receive(buffer, sizeof buffer);
    if (n == TcpLink::kClosed) return ReadResult::Closed;
    if (n == 0) break;
    reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    std::string payload;
    for (;;) {
      const FrameStatus status = reader.Next(payload);
      if (status == FrameStatus::TooLong) return ReadResult::TooLong;
      if (status == FrameStatus::NeedMore) break;
      frames.push_back(payload);
    }
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  return ReadResult::Open;
}

void NetSession::ReadHost() {
  std::vector<std::string> frames;
  const ReadResult result = ReadLink(hostLink_, hostReader_, frames, kHostReadsPerPoll);
  for (const std::string& f : frames) {
    Note(Input::Received, kHostIndex, f);
    LastSilence = SilenceTimer;
    SilenceTimer = 0;
    heardHost_ = true;
    DispatchFrame(f, kHostIndex);
    if (!connected_) return;
  }
  if (result == ReadResult::Open && hostLink_.Flush()) return;
  // The host closed the connection or broke the framing: the session is lost now, not after
  // the silence time-out.
  Trace("host_socket_closed");
  Note(Input::Lost, kHostIndex);
  LostSession();
}

void NetSession::Note(Input::Kind kind, int player, std::string_view bytes) {
  if (OnInput) OnInput({kind, player, std::string(bytes)});
}

// ---- a recorded game played back ----

void NetSession::OpenPlayback(bool host, int index, bool utf8, int silenceMs) {
  if (connected_) CloseSession();
  connected_ = playingBack_ = listed_ = nameSent_ = true;
  hosting_ = host;
  utf8_ = utf8;
  SilenceTimer = silenceMs;
  LastSilence = ResyncTimer = missingEnemyCount_ = 0;
  wasInRoom_ = -1;
  pace_ = {};
  lastPollTick_ = w_.Automation().GetClock().Ticks();
  TJugador* me = w_.LocalPlayer();
  me->PlayerIndex = static_cast<int16_t>(index);
  w_.PlayerByIndex.fill(nullptr);
  w_.PlayerByIndex[index] = me;
  w_.Hosting = host;
  Trace("playback", host ? "host" : "guest", index);
}

void NetSession::HandPlayback() {
  FrameState& f = w_.Frame;
  const std::vector<Input> inputs = std::exchange(playback_, {});
  for (const Input& in : inputs) {
    // A message that sets the time limit sets it from the clock of the copy that received it; the
    // replay's own clock events carry what that made of it.
    const int64_t limit = f.TimeLimitEnd;
    const int seconds = f.SecondsLeft;
    switch (in.kind) {
      case Input::Received:
        if (!hosting_) {
          LastSilence = SilenceTimer;
          SilenceTimer = 0;
          heardHost_ = true;
          DispatchFrame(in.bytes, kHostIndex);
          break;
        }
        if (TJugador* ship = ValidPlayer(in.player) ? w_.PlayerByIndex[in.player] : nullptr) ship->HostSinceUpdate = 0;
        DispatchFrame(in.bytes, in.player);
        break;
      case Input::Removed:
        RemovePlayer(in.player, in.bytes.empty() ? kDropped : in.bytes[0]);
        break;
      case Input::Admitted:
        AdmitRecorded(in.player, in.bytes);
        break;
      case Input::Lost:
        LostSession();
        break;
    }
    f.TimeLimitEnd = limit;
    f.SecondsLeft = seconds;
    if (!connected_) return;
  }
}

void NetSession::AdmitRecorded(int index, const std::string& name) {
  if (!ValidPlayer(index) || w_.PlayerByIndex[index]) return;
  TJugador* ship = TJugador::Create(w_.Ships(), index, false, name);
  ship->LoadShipImage(true);
  AddChatLine(w_, "CPU", Msg("m42a") + " " + name + " " + Msg("m42b"));
  Trace("admitted", name, index);
}

void NetSession::AcceptNewcomers() {
  for (int i = 0; i < kAcceptsPerPoll; ++i) {
    std::optional<TcpLink> link = listener_.Accept();
    if (!link) return;
    // One address holds a bounded number of unnamed places, and the table a bounded number in all:
    // the oldest unnamed newcomer of that address (or of all) makes room and is told why (busy).
    const std::string& address = link->Address();
    const auto sameAddress = [&](const std::unique_ptr<Pending>& p) { return p->link.Address() == address; };
    auto oldest = pending_.end();
    if (static_cast<size_t>(std::count_if(pending_.begin(), pending_.end(), sameAddress)) >= kPendingPerAddress)
      oldest = std::find_if(pending_.begin(), pending_.end(), sameAddress);
    else if (pending_.size() >= kMaxPending)
      oldest = pending_.begin();
    if (oldest != pending_.end()) {
      TurnAway((*oldest)->link, Refusal::Busy, kProblems, "newcomer_closed");
      pending_.erase(oldest);
    }
    auto p = std::make_unique<Pending>();
    p->link = std::move(*link);
    std::string offer;
    BuildFrame(Utf8Message(), offer);
    p->link.Queue(offer);
    p->link.Flush();
    pending_.push_back(std::move(p));
  }
}

void NetSession::AdmitPending(int elapsedMs) {
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = *pending_[i];
    p.age += elapsedMs;
    std::vector<std::string> frames;
    const bool ok = ReadLink(p.link, p.reader, frames, kReadsPerPoll) == ReadResult::Open;
    // Its acceptance of UTF-8 comes before its name.
    while (!frames.empty() && SplitControl(frames.front()) && IsUtf8Message(*SplitControl(frames.front()))) {
      p.utf8 = true;
      frames.erase(frames.begin());
    }
    if (!frames.empty()) {
      std::unique_ptr<Pending> owned = std::move(pending_[i]);
      pending_.erase(pending_.begin() + static_cast<long>(i));
      try {
        Admit(*owned, frames.front());
      } catch (...) {
        AddChatLine(w_, "CPU", Msg("m25"));
      }
      continue;
    }
    if (!ok || p.age > kNameWaitMs) {
      if (ok) TurnAway(p.link, Refusal::NoName, kProblems, "newcomer_closed");
      else Trace("newcomer_closed", "bad frame");
      pending_.erase(pending_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

void NetSession::TurnAway(TcpLink& link, Refusal why, char leaveReason, const char* step) {
  // Why, for the copies that know message 120 (which end their session on it), then the leave
  // notice from the host that every copy shows (m102).
  std::string frames, frame;
  if (BuildFrame(RefusedMessage(why), frame)) frames += frame;
  if (BuildFrame(LeaveMessage(kHostIndex, leaveReason), frame)) frames += frame;
  link.Queue(frames);
  link.Flush();
  static constexpr const char* kWhy[] = {"full", "busy", "closed", "bad name", "no name"};
  Trace(step, kWhy[static_cast<char>(why) - static_cast<char>(Refusal::Full)]);
}

void NetSession::Admit(Pending& pending, const std::string& wireName) {
  const bool utf8 = pending.utf8 && platform::IsValidUtf8(wireName);
  const std::string name = platform::ToLowerUtf8(platform::Trim(utf8 ? wireName : platform::ToUtf8(wireName, "CP1252")));
  if (name.empty() || name.find('$') != std::string::npos) {
    TurnAway(pending.link, Refusal::BadName, kExpelled, "newcomer_refused");
    return;
  }
  const bool taken = std::any_of(w_.Frame.Players.begin(), w_.Frame.Players.end(),
                                 [&](PlayerState* p) { return platform::EqualsNoCaseUtf8(p->Nombre, name); });
  if (taken) {
    std::string frame;
    if (BuildFrame(NameTakenMessage(wireName), frame)) {
      pending.link.Queue(frame);
      pending.link.Flush();
    }
    Trace("newcomer_refused", "name taken");
    AddChatLine(w_, "CPU", platform::ReplaceAll(Msg("m105"), "%d", name));
    return;
  }
  const int index = LowestFreeIndex();
  if (!ValidPlayer(index)) {
    // A ninth player.
    TurnAway(pending.link, Refusal::Full, kExpelled, "newcomer_refused");
    return;
  }
  TJugador* ship = TJugador::Create(w_.Ships(), index, false, name);
  ship->LoadShipImage(true);
  auto peer = std::make_unique<Peer>();
  peer->link = std::move(pending.link);
  peer->ship = ship;
  peer->reader = std::move(pending.reader);
  peer->utf8 = pending.utf8;
  peers_.push_back(std::move(peer));
  AddChatLine(w_, "CPU", Msg("m42a") + " " + name + " " + Msg("m42b"));
  Trace("admitted", name, index);
  Note(Input::Admitted, index, name);
  SendPlayerList(0);
  SendTo(index, VersionMessage(kProtocolVersion, JoinAddress));
  SendStageInfo(index, false);
  SendStageInfo(index, false);
  w_.Flow().RefreshListing();
  if (w_.Frame.GameState != 6) {
    ConexionesSettings& c = w_.Config.Conexiones;
    c.NuncaHaConectado = false;
    c.UltimoPuerto = listeningPort_;
    c.UltimaConexion = TodayDayNumber();
    w_.SaveSettings();
  }
}

void NetSession::WatchSilentLinks() {
  // Who has not been heard for a while: on the host each guest's link; on a guest the host's link
  // (everything comes through it) or, while the host is heard, a ship in play whose messages
  // stopped (the host no longer hears that guest).
  std::vector<SilentLink> now;
  if (hosting_) {
    for (auto& p : peers_)
      if (p->silentMs >= kSilentShownMs) now.push_back({p->ship->PlayerIndex, p->ship->Nombre, p->silentMs});
  } else if (!heardHost_ && SilenceTimer >= kSilentShownMs) {   // (this poll's time counts after its frames)
    const TJugador* host = w_.PlayerByIndex[kHostIndex];
    now.push_back({kHostIndex, host ? host->Nombre : std::string(), SilenceTimer});
  } else if (w_.Frame.GameState == 6) {
    for (PlayerState* p : w_.Frame.Players) {
      const TJugador* ship = Ship(p);
      if (!ship->IsLocal && ship->PlayState == kPlayStatePlaying && ship->SinceUpdate >= kSilentShownMs)
        now.push_back({ship->PlayerIndex, ship->Nombre, ship->SinceUpdate});
    }
  }
  const auto in = [](const std::vector<SilentLink>& links, int player) {
    return std::any_of(links.begin(), links.end(), [&](const SilentLink& l) { return l.player == player; });
  };
  for (const SilentLink& l : now)
    if (!in(silentLinks_, l.player)) Trace("link_silent", l.name + " " + std::to_string(l.silentMs), l.player);
  for (const SilentLink& l : silentLinks_)
    if (!in(now, l.player)) Trace("link_silent_end", l.name, l.player);
  silentLinks_ = std::move(now);
}

std::vector<std::string> NetSession::SilentLinkLines() const {
  std::vector<std::string> lines;
  for (const SilentLink& l : silentLinks_) {
    const std::string who = l.name.empty() ? Msg("m166") : l.name;
    lines.push_back(platform::ReplaceAll(platform::ReplaceAll(Msg("m165"), "%d", who), "%t",
                                         std::to_string(l.silentMs / 1000)));
  }
  return lines;
}

NetSession::Peer* NetSession::PeerOf(int index) {
  for (auto& p : peers_)
    if (p->ship->PlayerIndex == index) return p.get();
  return nullptr;
}

void NetSession::ReadPeers() {
  // By number: handling a frame may remove players.
  std::vector<int> order;
  for (auto& peer : peers_) order.push_back(peer->ship->PlayerIndex);
  for (int index : order) {
    Peer* peer = PeerOf(index);
    if (!peer) continue;
    ReadResult result = ReadResult::Open;
    try {
      std::vector<std::string> frames;
      result = ReadLink(peer->link, peer->reader, frames, kReadsPerPoll);
      if (!frames.empty()) peer->silentMs = peer->ship->HostSinceUpdate = 0;
      for (const std::string& f : frames) {
        Note(Input::Received, index, f);
        DispatchFrame(f, index);
        if (!connected_) return;
        if (!PeerOf(index)) break;
      }
    } catch (...) {
      // Reading this guest failed: it is dropped, and the others wait for the next poll.
      Trace("peer_dropped", "read error", index);
      Note(Input::Removed, index, std::string(1, kDropped));
      RemovePlayer(index, kDropped);
      w_.Flow().RefreshListing();
      return;
    }
    if (!PeerOf(index) || result == ReadResult::Open) continue;
    Trace("peer_dropped", result == ReadResult::TooLong ? "frame too long" : "closed", index);
    const char reason = result == ReadResult::TooLong ? kProblems : kDropped;
    Note(Input::Removed, index, std::string(1, reason));
    RemovePlayer(index, reason);
    w_.Flow().RefreshListing();
  }
}

void NetSession::WatchPeers(int elapsedMs) {
  std::vector<std::pair<int, char>> drop;
  for (auto& p : peers_) {
    const int index = p->ship->PlayerIndex;
    const double seconds = elapsedMs / 1000.0;
    p->chatBytes = std::min(2 * kChatBytesPerSecond, p->chatBytes + seconds * kChatBytesPerSecond);
    p->chatLines = std::min(2 * kChatLinesPerSecond, p->chatLines + seconds * kChatLinesPerSecond);
    p->sinceToldMs += elapsedMs;
    p->sinceDroppedMs += elapsedMs;
    p->sinceAskMs += elapsedMs;
    p->floodMs = p->sinceDroppedMs > kToldPeriodMs ? 0 : p->floodMs + elapsedMs;
    p->silentMs += elapsedMs;
    if (!p->link.Flush()) {
      drop.push_back({index, kDropped});
      continue;
    }
    p->overBoundMs = p->link.Queued() > kQueueBound ? p->overBoundMs + elapsedMs : 0;
    if (p->overBoundMs > kOverBoundMs || p->link.Queued() > kQueueLimit) {
      Trace("peer_dropped", "not reading " + std::to_string(p->link.Queued()), index);
      drop.push_back({index, kProblems});
    } else if (p->floodMs > kFloodMs) {
      Trace("peer_dropped", "flood", index);
      drop.push_back({index, kProblems});
    } else if (p->silentMs > w_.Config.Conexiones.TiempoCaida) {
      Trace("peer_dropped", "silent", index);
      drop.push_back({index, kDropped});
    }
  }
  for (auto [index, reason] : drop) {
    Note(Input::Removed, index, std::string(1, reason));
    RemovePlayer(index, reason);
  }
  if (!drop.empty()) w_.Flow().RefreshListing();
}

bool NetSession::ChatAllowed(int index, size_t bytes) {
  Peer* p = PeerOf(index);
  if (!p) return true;
  if (p->chatLines >= 1 && p->chatBytes >= static_cast<double>(bytes)) {
    p->chatLines -= 1;
    p->chatBytes -= static_cast<double>(bytes);
    return true;
  }
  p->sinceDroppedMs = 0;
  if (p->sinceToldMs >= kToldPeriodMs) {
    // A private line from the host, which every copy of the game shows.
    p->sinceToldMs = 0;
    Trace("chat_dropped", std::to_string(bytes), index);
    const std::string told = ChatMessage(kHostIndex, "/" + p->ship->Nombre + " " + Msg("m108"));
    SendText(index, told, GameListInCodePage(told));
  }
  return false;
}

// ---- players ----

int NetSession::LowestFreeIndex() const {
  for (int n = 1;; ++n) {
    const bool used = std::any_of(w_.Frame.Players.begin(), w_.Frame.Players.end(),
                                  [&](PlayerState* p) { return Ship(p)->PlayerIndex == n; });
    if (!used) return n;
  }
}

bool NetSession::RemovePlayer(int index, char reason) {
  TJugador* ship = nullptr;
  for (PlayerState* p : w_.Frame.Players) {
    TJugador* s = Ship(p);
    if (!s->IsLocal && (index == 0 || s->PlayerIndex == index)) {
      ship = s;
      break;
    }
  }
  if (!ship) return false;
  const int removed = ship->PlayerIndex;
  std::erase_if(peers_, [&](auto& p) { return p->ship == ship; });
  if (connected_ && hosting_) SendTo(0, LeaveMessage(removed, reason));
  const char* key = reason == kLeft ? "m42c" : reason == kDropped ? "m42h" : reason == kProblems ? "m42i"
                    : reason == kExpelled ? "m42j" : nullptr;
  if (key) AddChatLine(w_, "CPU", Msg("m42a") + " " + ship->Nombre + " " + Msg(key));
  Trace("player_removed", std::string(1, reason), removed);
  std::erase(w_.Frame.Players, static_cast<PlayerState*>(ship));
  if (removed >= 0 && removed < kMaxPlayers && w_.PlayerByIndex[removed] == ship) w_.PlayerByIndex[removed] = nullptr;
  if (w_.WatchedPlayer == ship) {
    TJugador* next = FindWatchTarget(w_.Frame.Players, ship, w_.LocalPlayer(), true);
    w_.WatchedPlayer = next == ship ? nullptr : next;
  }
  ship->ShowShip(false);
  ship->Dead();
  w_.PlaySoundByName("JugadorSale");
  SortPlayers(w_.Frame.Players, w_.Frame.GameRunning);
  if (connected_ && removed == kHostIndex) EndSession(Msg("m102"));
  return true;
}

}  // namespace game
