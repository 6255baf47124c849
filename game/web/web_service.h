#pragma once
// WebService: the game's calls to its web service (the lobby). Each request runs on its own
// short-lived thread through platform::WebRequest; the requests that wait keep the game window
// painting (the wait window over the last frame) until the reply or the time-out. Replies are
// read by the pure functions of web_reply.h; CheckWebReply speaks to the user about their markers.
//
// The game window owns one WebService. How the session code uses it (docs/web.md):
//
//   host opened:     web.PublishHostedGame(port, reach)     crearpartida, partidaexistente, m104
//   after changes:   web.UpdateGame(game)                   actualizarpartida, no wait
//   every 10 min:    web.UpdateGame(game)                   (GameFlow::RepublishStep, any state)
//   host leaves:     web.DeleteGame()                       borrarpartida
//   joining:         TF_PartidasOnline (online_games_window.h) gives the address and port
//   stage summary:   web.UploadRecord(record)               actualizarrecord, no wait
//   every frame:     web.ReadUploadReply()                  once the upload's reply is in
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/web/records.h"
#include "game/web/web_reply.h"
#include "platform/http.h"

namespace platform {
class Automation;
}

namespace game {

class Language;
class MessageWindows;
struct Settings;
struct WindowHost;

// What the requests use of the game window. `host` and `messages` may be null (no user
// interface: waits block, messages go nowhere).
struct WebContext {
  Settings& config;                   // Conexiones/URL, Perfil (name, password, country), IndiC
  const Language& language;
  platform::Automation& automation;   // trace lines "web_request" and "web_reply"
  WindowHost* host = nullptr;
  MessageWindows* messages = nullptr;
  const bool* closing = nullptr;      // the program is closing after a confirmed exit
  // What the markers' questions lead to; any may be empty.
  std::function<void()> quitProgram = {};                      // *ERR2* answered "si" (after the link opened)
  std::function<void()> openRegistration = {};                 // *ERR3* answered "si"
  std::function<void()> logInAgain = {};                       // *ERR4* of a record upload, "reintentar"
  // The "@@" notice of a reply: the games list's (index page not allowed) or a record upload's
  // (allowed).
  std::function<void(const std::string& notice, bool pageAllowed)> serviceNotice = {};
  std::function<bool(const std::string&)> openLink = {};       // default: platform::OpenUrl
};

// The hosted game as the listing shows it (actualizarpartida).
struct HostedGame {
  std::vector<std::string> playerNames;
  bool inStage = false;              // GameRunning
  int level = 1;                     // stage level; 1 without a stage
  std::string stageFolder;           // empty without a stage
};

// When the host asks the service whether it can be reached (the Conexiones keys Comprobar,
// NuncaHaConectado, UltimoPuerto, UltimaConexion): the test runs when `check` is on and either no
// guest ever joined, or the last guest came on another port, or more than 30 days ago.
struct ReachabilityRule {
  bool check = true;
  bool neverConnected = true;
  int lastPort = 0;
  int daysSinceLastGuest = 0;
  bool Due(int port) const { return check && (neverConnected || lastPort != port || daysSinceLastGuest > 30); }
};

enum class GamesReply { Listed, Failed, Rejected };   // Rejected: close the games window as cancelled

class WebService {
public:
  explicit WebService(WebContext context);
  ~WebService();
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  // The service's base address: Conexiones/URL, ending in "/".
  std::string BaseUrl() const;
  bool WebBusy() const { return request_.Busy(); }
  // The body of the last reply that was waited for; empty after a failure.
  const std::string& WebReply() const { return reply_; }

  bool Published = false;            // the hosted game is listed (or the join came from the list)
  std::string JoinAddress;           // on a host: its public address as the service saw it

  // crearpartida with the wait window m61; m38 / m39 on failure. False only when the service did
  // not answer; the session stays open in every case.
  bool CreateGame(int port);
  // actualizarpartida, only while Published; does not wait and does not read the reply. While
  // another request runs (or an upload's reply is unread) the update is kept for Step.
  void UpdateGame(const HostedGame& game);
  // borrarpartida with the wait window m60. Sends nothing while the program is closing (false)
  // or when not Published (true). True when the trimmed reply begins with "OK".
  bool DeleteGame();
  // partidaexistente with the wait window m103 (left open for the next window): false only when
  // the reply holds "ERROR".
  bool GameReachable(int port);
  // The menu's publication of a new host: CreateGame, then when published and the rule says so,
  // GameReachable; when that fails m104 (with the port) and DeleteGame. True when listed.
  bool PublishHostedGame(int port, const ReachabilityRule& rule);
  // leerpartidas (waits for a running request first); m72, m73, m74 as they apply.
  GamesReply ReadGames(std::vector<web::TPartida>& entries);

  // cambiarcontrasenya with the wait window m75: the account's password digest becomes
  // `newDigest`. Returns the message for the answer (m78 when it was changed).
  std::string ChangePassword(const std::string& name, const std::string& oldDigest, const std::string& newDigest);

  // The markers of a reply: tells the user, true when the reply may be used. Context 0 for the
  // games requests, anything else for a record upload.
  bool CheckWebReply(std::string_view reply, int context);

  // actualizarrecord for the current name and password, without waiting; sets UploadPending.
  void UploadRecord(const web::RecordUpload& record);
  // The last record sent again with both victory flags off (after a new log-in).
  void RepeatUpload();
  // The frame loop's part: once an upload's reply is in (UploadPending and not WebBusy), clears
  // UploadPending and tells the player what the reply says (m86 and the markers' messages).
  // Another request reads a pending upload's reply first, so that reply is never lost.
  void ReadUploadReply();
  // A play ticket (billete.php) for the offline start of `stage` whose files have `digest`, asked
  // for without waiting when a name and a password are known (a request of its own, beside the
  // others); a ticket already asked for the same stage is kept.
  void RequestPlayTicket(const std::string& stage, const std::string& digest);
  // The ticket asked for `stage`/`digest` (once: the next start asks again), waiting at most
  // `waitMs` for its reply; empty when there is none (no lobby, no account, refused, too late).
  std::string TakePlayTicket(const std::string& stage, const std::string& digest, int waitMs);

  // The frame loop's step: ReadUploadReply, then the kept listing update once nothing runs.
  void Step();
  bool UploadPending = false;

private:
  // Sends `query`; with a `postBody`, as a POST of those bytes (a record upload's replay).
  void Start(const std::string& query, int timeoutMs, std::string postBody = {});
  std::string SendAndWait(const std::string& query, int timeoutMs, std::string_view waitKey);
  // The text of a finished request: its body when it succeeded; "*ERR1*" when the site answered
  // that its service is down (503, or 502/504 from a front with no service behind it), which
  // sets serviceDown_; empty when no reply came.
  std::string ReplyOf(const platform::HttpResult& result);
  void WaitWhileBusy();
  int Show(std::string_view text, std::string_view c1, std::string_view c2, std::string_view c3);
  std::string Unreachable(std::string_view key);
  void ShowWait(std::string_view key);
  void CloseWait();
  bool OpenLink(const std::string& link);
  std::string PasswordDigest() const;
  void ForgetPassword();

  WebContext ctx_;
  platform::WebRequest request_;
  std::string reply_;
  bool serviceDown_ = false;   // the last reply said the service is down: *ERR1* shows m82b
  web::RecordUpload lastRecord_;
  std::string machineMark_;
  std::optional<HostedGame> keptUpdate_;
  platform::WebRequest ticketRequest_;
  std::string ticketFor_;   // the stage and digest the ticket request is for
};

}  // namespace game
