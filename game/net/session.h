#pragma once
// NetSession: online play of the game window. One copy hosts (listens, admits up to seven guests
// under the numbers 2..8, relays what each guest says to the others); the others join it over one
// TCP connection. The session owns the sockets (socket.h, all non-blocking) and nothing else
// touches them: each frame, and each frame of any window open over the game, the window calls
// Poll, which admits newcomers, reads whole frames (FrameReader), hands them to DispatchFrame
// (dispatch.cpp) and sends the queued messages once per send period. Nothing in a poll waits.
//
//   NetSession& s = *window.Session();
//   s.JoinAddress = "127.0.0.1";  s.JoinPort = 6500;
//   if (s.OpenSession(false)) ...room...;   // true: host
//   ...every frame: s.Poll(elapsedMs);        // via the window's online hooks
//   s.LeaveSession(true);                     // asks, closes, back to the menu
//
// Peers are untrusted: a frame announced longer than 2048 bytes drops its peer, a player number
// read from the wire is used only after it is checked against 1..8 and the sender's own number,
// a newcomer turned away (full, busy, ...) is told why, and a newcomer that does not send its name
// within a few seconds is closed without ever blocking the host. Each guest's outgoing queue is
// bounded (a guest that stops reading is dropped), each guest's chat has a budget per second, and
// one address holds a bounded number of unnamed newcomers at a time (room for a household joining
// together).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/net/messages.h"
#include "game/net/socket.h"
#include "game/net/stage_transfer.h"
#include "game/net/wire.h"

namespace game {

class TF_Principal;
class TJugador;

namespace net {
class PortMapping;
}

// What the messages about enemies need of the enemies of the running stage.
struct NetEnemyHooks {
  std::function<void(const stage::TEvento& event)> spawn;   // a guest creates the enemy the host announced
  // Applies an enemy state; false when no enemy of that id exists here.
  std::function<bool(const net::EnemyState& state, bool onGuest)> apply;
  // The host's description of a living enemy, for a guest that missed its creation.
  std::function<std::optional<stage::TEvento>(int enemyId)> describe;
};

class NetSession {
public:
  explicit NetSession(TF_Principal& window);
  ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  // Installs the window's online hooks (online, onlineStep, removePlayer).
  void Install();

  bool OpenSession(bool host);
  void CloseSession();
  // The user-level leave: the optional question, closing, the return to the menu.
  void LeaveSession(bool ask);
  void Poll(int elapsedMs);
  // The poll while the frame loop is held (a window over the game, the pause): the time since
  // the last poll is measured here and counts towards the send period.
  void PollUnderWindow();
  void SendTo(int target, const std::string& payload);
  // A payload that holds texts: `utf8` to the peers that agreed on UTF-8, `codePage` (the same
  // with its texts in the western code page) to the others.
  void SendText(int target, const std::string& utf8, const std::string& codePage);
  void FlushOutBuffer();
  bool RemovePlayer(int index, char reason);
  int LowestFreeIndex() const;

  // Messages of the game flow.
  void SendPlayerList(int target);
  void SendStageInfo(int target, bool reset);
  void SendStart(int64_t timeLimitMs);
  void SendStageCleared();
  // Queues a chat line (the chat edit, the room). A private line to a name nobody has goes nowhere:
  // its sender's own chat says so (m37).
  void SendChat(int sender, const std::string& text);
  // A stage travelling to this copy (a guest), as the room shows it.
  struct StageTransferView {
    bool shown = false;
    bool asking = false;          // the host offers it: the player answers (AnswerStageOffer)
    std::string folder;
    uint64_t received = 0, total = 0;
  };
  StageTransferView StageTransfer() const;
  // The player's answer to the host's offer of a stage.
  void AnswerStageOffer(bool accept);
  // Interprets one frame from player `sender` (the host is 1).
  void DispatchFrame(const std::string& payload, int sender);
  // The host's stage selection as message 103 carries it.
  net::StageInfo StageInfoToSend(bool reset) const;

  // What the session hands to play that play did not make itself: a frame a peer sent (its
  // payload), a player removed for its connection's sake (closed, silent, not reading, flooding;
  // `bytes` is the reason), a newcomer the host admitted (its name), the host's connection lost.
  // An online game's replay keeps them (game/replay/recorder.h) and gives them back at their
  // frames through QueuePlayback.
  struct Input {
    enum Kind : uint8_t { Received, Removed, Admitted, Lost };
    Kind kind = Received;
    int player = 0;   // the sender, the player removed or admitted
    std::string bytes;
  };
  std::function<void(const Input&)> OnInput;   // each one as it is handed to play
  // A recorded game played back: connected as host or guest under `index`, without a socket;
  // every poll hands to play what QueuePlayback gave it since the last one, and nothing is sent.
  // `silenceMs`: a guest's time since the host was last heard.
  void OpenPlayback(bool host, int index, bool utf8, int silenceMs);
  void QueuePlayback(Input input) { playback_.push_back(std::move(input)); }
  bool PlayingBack() const { return playingBack_; }

  // The links not heard for two seconds or more, as lines for the HUD and the room ("ana has not
  // answered for 4 s"), until they are heard again or dropped.
  std::vector<std::string> SilentLinkLines() const;

  bool Connected() const { return connected_; }
  bool Hosting() const { return hosting_; }
  bool Listed() const { return listed_; }   // a guest has learnt its number from the player list
  bool Utf8Agreed() const { return utf8_; }   // a guest's texts travel in UTF-8
  uint16_t ListeningPort() const { return listeningPort_; }
  bool PortMapped() const;   // the router forwards the hosted port

  std::string JoinAddress;
  uint16_t JoinPort = 6500;
  int SilenceTimer = 0, LastSilence = 0;
  int ResyncTimer = 0;
  int HostVersion = net::kProtocolVersion;
  NetEnemyHooks EnemyHooks;

private:
  struct Pending;        // an accepted connection that has not sent its name yet
  struct Peer;           // an admitted guest's connection
  struct Incoming {      // a guest's: a stage the host offers or sends
    net::StageOffer offer;
    bool asking = false;                            // the player has not answered yet
    std::unique_ptr<net::StageReceiver> receiver;   // accepted: the files arrive
    int elapsedMs = 0, idleMs = 0;
  };

  struct SilentLink {
    int player = 0;
    std::string name;   // empty: the host, whose name this copy does not know yet
    int silentMs = 0;
  };

  bool OpenSockets(bool host);
  void PollSteps(int elapsedMs);
  // A fault around the frames of a poll (each frame has its own guard): a guest's session is lost.
  void PollFailed(const std::string& what);
  // Tells a newcomer why it is turned away (120, then the leave notice from the host).
  void TurnAway(net::TcpLink& link, net::Refusal why, char leaveReason, const char* step);
  void WatchSilentLinks();
  // The frame being handled left the host this long ago (0 when the host sends no clock).
  int FrameAgeMs() const;
  // The body of DispatchFrame, which guards it.
  void Interpret(const std::string& payload, int sender);
  void AcceptNewcomers();
  void AdmitPending(int elapsedMs);
  void Admit(Pending& pending, const std::string& name);
  void ReadPeers();
  void WatchPeers(int elapsedMs);
  enum class ReadResult { Open, Closed, TooLong };
  // Reads what has arrived on `link` (at most `reads` buffers); the whole frames it completed go
  // to `frames`.
  ReadResult ReadLink(net::TcpLink& link, net::FrameReader& reader, std::vector<std::string>& frames, int reads);
  void ReadHost();
  void Note(Input::Kind kind, int player, std::string_view bytes = {});
  // The inputs QueuePlayback gave since the last poll, handed to play as the sockets' would be.
  void HandPlayback();
  void AdmitRecorded(int index, const std::string& name);
  Peer* PeerOf(int index);
  // A guest's chat line within its budget; false (and the guest told, at most once a second)
  // when it is over.
  bool ChatAllowed(int index, size_t bytes);
  void QueueRoomMessages();
  void SendName();
  // A text from the wire as UTF-8: from a peer that agreed on UTF-8 as it is (when it is valid
  // UTF-8), otherwise from the western code page.
  std::string TextFrom(std::string_view bytes, int sender);
  void TracePace(int elapsedMs);
  void LostSession();
  // Closes the session, shows `text` and returns to the menu.
  void EndSession(const std::string& text);
  void Trace(const char* what, const std::string& detail = "", int player = 0);
  // The language's texts (the key itself while the window has no language).
  std::string Msg(const char* key) const;
  std::string Btn(int number) const;
  void Notice(const std::string& text);                 // a message with button b1

  // dispatch.cpp
  void HandleControl(const net::ControlMessage& m, int sender);
  void HandleGame(const net::GameMessage& m, int sender);
  void ApplyPosition(TJugador& ship, const net::ShipPosition& p);
  void ApplyWeapons(TJugador& ship, const net::ShipWeapons& w);
  void ApplyRoomState(TJugador& ship, int resultCode);
  void ApplyChat(const net::GameMessage& m, int sender);
  void ApplyPlayerList(const std::vector<net::ListedPlayer>& players);
  void ApplyStageInfo(const net::StageInfo& info);
  void ApplyStageMissing(const net::StageMissing& m);
  void ApplyVersion(const net::VersionInfo& v);
  void ApplyStart(int64_t durationMs);
  void ApplyStageCleared();
  void ApplyLeave(const net::Leave& leave, int sender);
  void ApplyRefused(net::Refusal why);
  void ApplyClock(int64_t hostMs);

  // stage_share.cpp: the host's side of a stage transfer, and the guest's.
  void OfferStage(int sender, const std::string& folder);
  void ApplyStageAnswer(int sender, net::StageAnswer answer);
  void ApplyStageHave(int sender, const std::string& folder);
  void SendStagePieces();
  // The stage of this copy that stands for the host's announcement: the folder itself when its
  // digest agrees, else a copy received under another name; -1 when none does (`named` is then
  // the index of the folder of that name, or -1).
  int LocalStageFor(const net::StageInfo& info, int& named) const;
  void AskForStage(const std::string& folder);
  void ApplyStageOffer(const net::StageOfferInfo& offer);
  void ApplyStagePiece(const net::ControlMessage& m);
  void WatchStageTransfer(int elapsedMs);
  void StageTransferFailed(net::TransferError why, bool tellHost);
  void StageArrived(const std::string& installed);

  TF_Principal& w_;
  bool connected_ = false, hosting_ = false, listed_ = false, polling_ = false;
  bool playingBack_ = false;
  std::vector<Input> playback_;
  bool utf8_ = false, nameSent_ = false;   // a guest's: agreed on UTF-8, its name has gone
  int nameWaitMs_ = 0;                     // a guest's wait for the host's offer of UTF-8
  net::TcpListener listener_;    // the host's
  net::TcpLink hostLink_;        // a guest's connection to the host
  uint16_t listeningPort_ = 0;
  net::FrameReader hostReader_;
  std::vector<std::unique_ptr<Pending>> pending_;
  std::vector<std::unique_ptr<Peer>> peers_;
  uint32_t lastPollTick_ = 0;
  struct {
    int polls = 0, ms = 0, longest = 0;
  } pace_;
  int wasInRoom_ = -1;           // the local ship's room state in the last poll
  int64_t sessionMs_ = 0;        // the session's own clock: the time its polls were given
  // A guest's reading of the host's clock (121): the smallest difference between this copy's
  // clock and the host's seen so far (the quickest trip), and that difference for the last clock
  // message. Their gap is how late the frames after it came.
  struct {
    bool known = false;
    int64_t quickest = 0, last = 0, lastAt = 0;
  } hostClock_;
  std::vector<SilentLink> silentLinks_;
  bool heardHost_ = false;       // a guest's: a frame from the host came in this poll
  int missingEnemyCount_ = 0;
  std::string placeholderStage_;   // the stage this copy lacks, as reported once
  std::optional<net::StageInfo> lastStageInfo_;   // a guest's: the host's last announcement
  std::string askedStage_;         // a guest's: the stage it asked the host for
  std::string reportedStage_;      // a guest's: the stage it told the host it lacks (104)
  std::unique_ptr<Incoming> incoming_;
  struct {
    std::string hostFolder, localFolder, digest;
  } alias_;                        // a guest's: the host's stage is one of this copy's under another name
  std::unique_ptr<net::PortMapping> portMapping_;
};

}  // namespace game
