#include "game/net/session.h"

#include <SDL.h>
#include <SDL_net.h>

#include <algorithm>
#include <ctime>

#include "game/enemies/enemy_context.h"
#include "game/net/chat.h"
#include "game/net/port_mapping.h"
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

constexpr int kSetRoom = 16;             // the listening socket, eight guests and newcomers
constexpr size_t kMaxPending = 4;        // newcomers that have not named themselves yet
constexpr int kNameWaitMs = 5000;        // a newcomer's name must arrive within this time
constexpr int kReadsPerPoll = 4;         // reads of one socket in one poll, 2048 bytes each
constexpr int kResyncPeriod = 5000;

TCPsocket Sock(void* s) { return static_cast<TCPsocket>(s); }
SDLNet_SocketSet Set(void* s) { return static_cast<SDLNet_SocketSet>(s); }

int TodayDayNumber() { return static_cast<int>(std::time(nullptr) / 86400) + 25569; }

}  // namespace

struct NetSession::Pending {
  void* socket = nullptr;
  FrameReader reader;
  int age = 0;
};

struct NetSession::Peer {
  void* socket = nullptr;
  TJugador* ship = nullptr;   // a reference; the peer goes before the ship does
  FrameReader reader;
};

NetSession::NetSession(TF_Principal& window) : w_(window), portMapping_(std::make_unique<net::PortMapping>()) {}

NetSession::~NetSession() {
  for (auto& p : peers_) SDLNet_TCP_Close(Sock(p->socket));
  for (auto& p : pending_) SDLNet_TCP_Close(Sock(p->socket));
  if (ownSocket_) SDLNet_TCP_Close(Sock(ownSocket_));
  if (socketSet_) SDLNet_FreeSocketSet(Set(socketSet_));
  if (netStarted_) SDLNet_Quit();
}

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
  netStarted_ = SDLNet_Init() == 0;
  for (int attempt = 0; netStarted_ && attempt < 100; ++attempt) {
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
  Trace(host ? "hosting" : "joined", host ? std::to_string(listeningPort_) : JoinAddress + ":" + std::to_string(JoinPort));
  return true;
}

bool NetSession::OpenSockets(bool host) {
  IPaddress address;
  const uint16_t port = host ? static_cast<uint16_t>(w_.Config.Conexiones.Puerto) : JoinPort;
  if (SDLNet_ResolveHost(&address, host ? nullptr : platform::Trim(JoinAddress).c_str(), port) != 0) return false;
  TCPsocket socket = SDLNet_TCP_Open(&address);
  if (!socket) return false;
  ownSocket_ = socket;
  socketSet_ = SDLNet_AllocSocketSet(kSetRoom);
  if (!socketSet_)
    std::fprintf(stderr, "Create Socket Set Error : %s\n", SDLNet_GetError());
  else if (SDLNet_TCP_AddSocket(Set(socketSet_), socket) < 0)
    std::fprintf(stderr, "Add Socket Error : %s\n", SDLNet_GetError());
  TJugador* me = w_.LocalPlayer();
  if (host) {
    connected_ = hosting_ = true;
    listeningPort_ = port;
    me->PlayerIndex = kHostIndex;
    w_.PlayerByIndex.fill(nullptr);
    w_.PlayerByIndex[kHostIndex] = me;
  } else {
    std::string frame;
    BuildFrame(platform::FromUtf8(platform::ToLowerUtf8(me->Nombre), "CP1252"), frame);
    connected_ = !frame.empty() && SDLNet_TCP_Send(socket, frame.data(), static_cast<int>(frame.size())) > 0;
    hosting_ = false;
    // Until the player list names it, this copy's ship has no number of the session.
    me->PlayerIndex = 0;
    w_.PlayerByIndex.fill(nullptr);
    w_.PlayerByIndex[0] = me;
    if (!connected_) {
      ReleaseSocket(ownSocket_);
      ownSocket_ = nullptr;
    }
  }
  w_.Hosting = hosting_;
  return connected_;
}

void NetSession::CloseSession() {
  if (connected_) {
    SendTo(0, LeaveMessage(w_.LocalPlayer() ? w_.LocalPlayer()->PlayerIndex : 0, kLeft));
    SDL_Delay(200);
  }
  for (auto& p : peers_) ReleaseSocket(p->socket);
  peers_.clear();
  for (auto& p : pending_) ReleaseSocket(p->socket);
  pending_.clear();
  if (ownSocket_) ReleaseSocket(ownSocket_);
  ownSocket_ = nullptr;
  if (socketSet_) SDLNet_FreeSocketSet(Set(socketSet_));
  socketSet_ = nullptr;
  if (netStarted_) SDLNet_Quit();
  netStarted_ = false;
  portMapping_->Remove();
  hostReader_ = FrameReader{};
  const bool was = connected_;
  connected_ = hosting_ = listed_ = false;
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

void NetSession::ReleaseSocket(void* socket) {
  if (!socket) return;
  if (socketSet_) SDLNet_TCP_DelSocket(Set(socketSet_), Sock(socket));
  SDLNet_TCP_Close(Sock(socket));
}

void NetSession::LostSession() {
  Trace("lost");
  Notice(Msg("m44"));
  LeaveSession(false);
}

// ---- sending ----

void NetSession::SendTo(int target, const std::string& payload) {
  if (!connected_ || payload.empty()) return;
  std::string frame;
  if (!BuildFrame(payload, frame)) {
    Trace("frame_too_long", std::to_string(payload.size()));
    return;
  }
  auto send = [&](void* socket) {
    if (socket) SDLNet_TCP_Send(Sock(socket), frame.data(), static_cast<int>(frame.size()));
  };
  if (!hosting_ || target == kHostIndex) {
    if (!hosting_) send(ownSocket_);
    return;
  }
  for (auto& p : peers_)
    if (target == 0 || p->ship->PlayerIndex == target) send(p->socket);
}

void NetSession::FlushOutBuffer() {
  // A long queue leaves in several frames, each ending at a whole message. A guest says nothing
  // before the player list has given it its number.
  std::string& out = w_.OutBuffer;
  if (!hosting_ && !listed_) out.clear();
  while (!out.empty()) {
    size_t cut = out.size();
    if (cut > kMaxPayload) {
      cut = 0;
      for (const GameMessage& m : SplitGameList(out)) {
        if (cut + m.raw.size() > kMaxPayload) break;
        cut += m.raw.size();
      }
      if (cut == 0) break;   // not a list of messages: dropped below
    }
    SendTo(0, out.substr(0, cut));
    out.erase(0, cut);
  }
  out.clear();
  w_.Frame.SendTimer = 0;
}

void NetSession::SendPlayerList(int target) {
  std::vector<ListedPlayer> list;
  for (PlayerState* p : w_.Frame.Players)
    if (ValidPlayer(Ship(p)->PlayerIndex))
      list.push_back({Ship(p)->PlayerIndex, platform::FromUtf8(p->Nombre, "CP1252")});
  SendTo(target, PlayerListMessage(list));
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
      Notice(Msg("m37") + addressee);
      return;
    }
  }
  const std::string clean = platform::ReplaceAll(text, "$$", "");
  if (clean.empty()) return;
  w_.OutBuffer += ChatMessage(sender, platform::FromUtf8(clean, "CP1252"));
  if (!connected_ || (hosting_ && sender == kHostIndex)) {
    const std::string shown = addressee.empty() ? clean : PrivateLineText(addressee, clean);
    AddChatLine(w_, me ? me->Nombre : "", shown);
  }
  if (!connected_) w_.OutBuffer.clear();   // offline nothing leaves
}

// ---- the poll ----

void NetSession::Poll(int elapsedMs) {
  if (!connected_) return;
  int ready = socketSet_ ? SDLNet_CheckSockets(Set(socketSet_), 0) : 0;
  if (ready < 0) ready = 0;
  if (ready > 0 && ownSocket_ && SDLNet_SocketReady(Sock(ownSocket_))) {
    --ready;
    if (hosting_)
      AcceptNewcomer();
    else
      ReadHost(ready);
    if (!connected_) return;
  }
  if (hosting_) {
    AdmitPending();
    ReadPeers(ready);
    if (!connected_) return;
  }
  if (hosting_) {
    SilenceTimer = 0;
  } else {
    SilenceTimer += elapsedMs;
    if (SilenceTimer > w_.Config.Conexiones.TiempoCaida) {
      LostSession();
      return;
    }
  }
  w_.Enemigos().SinceHostHeard = SilenceTimer;
  if (ResyncTimer < kResyncPeriod) ResyncTimer += elapsedMs;
  if (w_.Frame.SendTimer >= w_.Config.Conexiones.TiempoTramas) {
    QueueRoomMessages();
    FlushOutBuffer();
  }
}

void NetSession::QueueRoomMessages() {
  TJugador* me = w_.LocalPlayer();
  if (!me || (!hosting_ && !listed_)) return;
  const bool inRoom = me->PlayState == kPlayStateInRoom;
  if (inRoom && wasInRoom_ != 1) w_.OutBuffer += net::ScoreMessage(me->PlayerIndex, me->Score);
  if (inRoom) w_.OutBuffer += RoomStateMessage(me->PlayerIndex, me->ResultCode);
  wasInRoom_ = inRoom ? 1 : 0;
}

NetSession::ReadResult NetSession::ReadSocket(void* socket, FrameReader& reader, std::vector<std::string>& frames) {
  char buffer[kFrameLimit];
  const int n = SDLNet_TCP_Recv(Sock(socket), buffer, sizeof buffer);
  if (n <= 0) return ReadResult::Closed;
  reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  std::string payload;
  for (;;) {
    const FrameStatus status = reader.Next(payload);
    if (status == FrameStatus::TooLong) return ReadResult::TooLong;
    if (status == FrameStatus::NeedMore) return ReadResult::Open;
    frames.push_back(payload);
  }
}

void NetSession::ReadHost(int&) {
  std::vector<std::string> frames;
  const ReadResult result = ReadSocket(ownSocket_, hostReader_, frames);
  for (const std::string& f : frames) {
    LastSilence = SilenceTimer;
    SilenceTimer = 0;
    DispatchFrame(f, kHostIndex);
    if (!connected_) return;
  }
  if (result != ReadResult::Open) {
    // The host closed the connection or broke the framing: stop reading it; its silence ends
    // the session unless a leave notice came first.
    Trace("host_socket_closed");
    if (socketSet_) SDLNet_TCP_DelSocket(Set(socketSet_), Sock(ownSocket_));
  }
}

void NetSession::AcceptNewcomer() {
  TCPsocket socket = SDLNet_TCP_Accept(Sock(ownSocket_));
  if (!socket) return;
  if (pending_.size() >= kMaxPending || !socketSet_ || SDLNet_TCP_AddSocket(Set(socketSet_), socket) < 0) {
    SDLNet_TCP_Close(socket);
    Trace("newcomer_closed", "busy");
    return;
  }
  auto p = std::make_unique<Pending>();
  p->socket = socket;
  pending_.push_back(std::move(p));
}

void NetSession::AdmitPending() {
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = *pending_[i];
    p.age += w_.Frame.RawElapsed;
    std::vector<std::string> frames;
    bool ok = true;
    if (SDLNet_SocketReady(Sock(p.socket))) ok = ReadSocket(p.socket, p.reader, frames) == ReadResult::Open;
    if (!frames.empty()) {
      std::unique_ptr<Pending> owned = std::move(pending_[i]);
      pending_.erase(pending_.begin() + static_cast<long>(i));
      try {
        Admit(*owned, frames.front());
      } catch (...) {
        ReleaseSocket(owned->socket);
        AddChatLine(w_, "CPU", Msg("m25"));
      }
      continue;
    }
    if (!ok || p.age > kNameWaitMs) {
      ReleaseSocket(p.socket);
      Trace("newcomer_closed", ok ? "no name" : "bad frame");
      pending_.erase(pending_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

void NetSession::Admit(Pending& pending, const std::string& wireName) {
  const std::string name = platform::ToLowerUtf8(platform::Trim(platform::ToUtf8(wireName, "CP1252")));
  auto refuse = [&](const std::string& payload, const char* why) {
    std::string frame;
    if (BuildFrame(payload, frame)) SDLNet_TCP_Send(Sock(pending.socket), frame.data(), static_cast<int>(frame.size()));
    ReleaseSocket(pending.socket);
    Trace("newcomer_refused", why);
  };
  if (name.empty() || name.find('$') != std::string::npos) {
    refuse(LeaveMessage(kHostIndex, kExpelled), "bad name");
    return;
  }
  const bool taken = std::any_of(w_.Frame.Players.begin(), w_.Frame.Players.end(),
                                 [&](PlayerState* p) { return platform::EqualsNoCaseUtf8(p->Nombre, name); });
  if (taken) {
    refuse(NameTakenMessage(wireName), "name taken");
    AddChatLine(w_, "CPU", platform::ReplaceAll(Msg("m105"), "%d", name));
    return;
  }
  const int index = LowestFreeIndex();
  if (!ValidPlayer(index)) {
    // A ninth player: told that the game is closed to it.
    refuse(LeaveMessage(kHostIndex, kExpelled), "full");
    return;
  }
  TJugador* ship = TJugador::Create(w_, index, false, name);
  ship->LoadShipImage(true);
  auto peer = std::make_unique<Peer>();
  peer->socket = pending.socket;
  peer->ship = ship;
  peer->reader = std::move(pending.reader);
  peers_.push_back(std::move(peer));
  AddChatLine(w_, "CPU", Msg("m42a") + " " + name + " " + Msg("m42b"));
  Trace("admitted", name, index);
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

void NetSession::ReadPeers(int& ready) {
  // A copy: handling a frame may remove players.
  std::vector<std::pair<int, void*>> order;
  for (PlayerState* p : w_.Frame.Players)
    for (auto& peer : peers_)
      if (peer->ship == Ship(p)) order.push_back({peer->ship->PlayerIndex, peer->socket});
  for (auto [index, socket] : order) {
    if (ready <= 0) break;
    auto it = std::find_if(peers_.begin(), peers_.end(), [&](auto& p) { return p->socket == socket; });
    if (it == peers_.end() || !SDLNet_SocketReady(Sock(socket))) continue;
    --ready;
    for (int read = 0; read < kReadsPerPoll; ++read) {
      Peer* peer = it->get();
      std::vector<std::string> frames;
      const ReadResult result = ReadSocket(socket, peer->reader, frames);
      for (const std::string& f : frames) {
        peer->ship->HostSinceUpdate = 0;
        try {
          DispatchFrame(f, index);
        } catch (...) {
          // The rest of that frame is lost; the session goes on.
        }
        it = std::find_if(peers_.begin(), peers_.end(), [&](auto& p) { return p->socket == socket; });
        if (it == peers_.end() || !connected_) break;
        peer = it->get();
      }
      if (!connected_) return;
      if (it == peers_.end()) break;
      if (result != ReadResult::Open) {
        Trace("peer_dropped", result == ReadResult::TooLong ? "frame too long" : "closed", index);
        RemovePlayer(index, result == ReadResult::TooLong ? kProblems : kDropped);
        w_.Flow().RefreshListing();
        return;
      }
      if (SDLNet_CheckSockets(Set(socketSet_), 0) <= 0 || !SDLNet_SocketReady(Sock(socket))) break;
    }
  }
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
  auto it = std::find_if(peers_.begin(), peers_.end(), [&](auto& p) { return p->ship == ship; });
  if (it != peers_.end()) {
    ReleaseSocket((*it)->socket);
    peers_.erase(it);
  }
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
  if (connected_ && removed == kHostIndex) {
    Notice(Msg("m102"));
    LeaveSession(false);
  }
  return true;
}

}  // namespace game
