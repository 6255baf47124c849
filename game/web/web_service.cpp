/*
 * Carries out the game's requests to its web service through one shared request object. Start
 * joins the configured base address and a query. SendAndWait then blocks, keeping the window
 * painting through a modal loop, and stores the reply. CheckWebReply turns a reply's markers into
 * message boxes and returns whether the rest may be used. Record uploads and listing updates start
 * without waiting; Step and ReadUploadReply read their replies later, and Start reads a pending
 * upload's reply before reusing the request. Play tickets run on a second request object beside
 * the first. ReplyOf sets serviceDown_, which the messages that follow read.
 */
#include "game/web/web_service.h"

#include <chrono>
#include <thread>

#include "game/frontend/game_modal.h"
#include "game/frontend/language.h"
#include "game/frontend/message_windows.h"
#include "game/frontend/window_host.h"
#include "game/shell/settings.h"
#include "platform/automation.h"
#include "platform/log.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"
#include "platform/os.h"
#include "platform/text.h"

namespace game {
namespace {

// Time-outs in milliseconds, each used for both connecting and reading. The waited create,
// password and list requests allow longer than the unwaited listing update.
constexpr int kCreateTimeoutMs = 15000, kPasswordTimeoutMs = 15000, kUpdateTimeoutMs = 5000, kDeleteTimeoutMs = 10000,
              kReachTimeoutMs = 10000, kListTimeoutMs = 15000;

// The script name for trace lines: "leerpartidas.php?Ver=44" gives "leerpartidas.php". A query
// without "?" is returned whole, since find gives npos and substr then takes everything.
std::string Script(std::string_view query) { return std::string(query.substr(0, query.find('?'))); }

}  // namespace

WebService::WebService(WebContext context) : ctx_(std::move(context)) {}

WebService::~WebService() = default;   // the request's destructor waits for its thread

std::string WebService::BaseUrl() const {
  std::string url = platform::Trim(ctx_.config.Conexiones.URL);
  if (url.empty() || url.back() != '/') url += '/';
  return url;
}

std::string WebService::PasswordDigest() const { return PasswordDigestOf(ctx_.config.Perfil.Contrasenya); }

void WebService::ForgetPassword() { ctx_.config.Perfil.Contrasenya.clear(); }

// Waits for any running request first, so request_ serves one request at a time.
void WebService::Start(const std::string& query, int timeoutMs, std::string postBody) {
  WaitWhileBusy();
  // An upload's reply that the frame loop has not read yet is read before the next request.
  if (UploadPending) ReadUploadReply();
  platform::HttpOptions options;
  options.connectTimeoutMs = options.readTimeoutMs = timeoutMs;
  // Reply bodies are limited to 1u << 20 = 1048576 bytes.
  options.maxBodyBytes = 1u << 20;
  options.postBody = std::move(postBody);
  ctx_.automation.TraceEvent("web_request", {{"script", Script(query)}});
  request_.Start(BaseUrl() + query, options);
}

// With a window host that is ready and not inside a frame, a modal loop draws the wait box until
// the request ends. Without one, the plain loop below sleeps 2 ms per turn and runs the background
// callback. That loop also covers a modal loop that returns while the request still runs.
void WebService::WaitWhileBusy() {
  if (!request_.Busy()) return;
  // The work under windows (the online session) goes on while a request is awaited.
  const auto breathe = [this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ctx_.host && ctx_.host->background) ctx_.host->background();
  };
  if (ctx_.host && ctx_.host->ui.Ready() && !ctx_.host->ui.InFrame()) {
    RunGameModal(*ctx_.host, [&](const ModalKeys&) {
      if (ctx_.messages) ctx_.messages->DrawWaitBox();
      if (request_.Busy()) breathe();
      return !request_.Busy();
    });
  }
  while (request_.Busy()) breathe();
}

// The wait window opens only when a key is given; ReadGames passes none. The reply is kept in
// reply_ for WebReply and also returned.
std::string WebService::SendAndWait(const std::string& query, int timeoutMs, std::string_view waitKey) {
  if (!waitKey.empty()) ShowWait(waitKey);
  Start(query, timeoutMs);
  WaitWhileBusy();
  const platform::HttpResult& result = request_.Result();
  reply_ = ReplyOf(result);
  ctx_.automation.TraceEvent("web_reply", {{"script", Script(query)},
                                           {"ok", result.ok},
                                           {"status", static_cast<int>(result.status)},
                                           {"bytes", static_cast<int>(reply_.size())},
                                           {"error", result.error}});
  return reply_;
}

// Every call rewrites serviceDown_, so a success clears it. For example, a failed 503 sets it and
// returns "*ERR1*", which CheckWebReply reads as error 1 and shows as m82b. A failed 404 returns
// an empty text with serviceDown_ false.
std::string WebService::ReplyOf(const platform::HttpResult& result) {
  serviceDown_ = !result.ok && (result.status == 502 || result.status == 503 || result.status == 504);
  return result.ok ? result.body : serviceDown_ ? "*ERR1*" : std::string();
}

// Returns the button chosen in ShowMessageBox, where 1 is the first. Without message windows it
// returns 0, which no caller takes as button 1.
int WebService::Show(std::string_view text, std::string_view c1, std::string_view c2, std::string_view c3) {
  ctx_.automation.TraceEvent("web_message", {{"text", std::string(text)}});
  return ctx_.messages ? ctx_.messages->ShowMessageBox(text, c1, c2, c3) : 0;
}

// A message for a reply that did not come; a certificate that did not verify is named, since
// waiting and trying again will not mend it.
std::string WebService::Unreachable(std::string_view key) {
  const platform::HttpResult& result = request_.Result();
  const std::string text = ctx_.language.Message(key);
  return result.certificateRefused ? text + "\n" + result.error : text;
}

void WebService::ShowWait(std::string_view key) {
  if (ctx_.messages) ctx_.messages->ShowWaitBox(ctx_.language.Message(key));
}

void WebService::CloseWait() {
  if (ctx_.messages) ctx_.messages->CloseWaitBox();
}

// The context's openLink, when set, takes the place of the platform call.
bool WebService::OpenLink(const std::string& link) {
  ctx_.automation.TraceEvent("web_link", {{"url", link}});
  return ctx_.openLink ? ctx_.openLink(link) : platform::OpenUrl(link);
}

std::string WebService::ChangePassword(const std::string& name, const std::string& oldDigest,
                                       const std::string& newDigest) {
  const std::string query =
      web::Query("cambiarcontrasenya.php").Add("Jug", name).Add("Pas", oldDigest).Add("NPa", newDigest).Text();
  const std::string reply = platform::Trim(SendAndWait(query, kPasswordTimeoutMs, "m75"));
  CloseWait();
  // serviceDown_ is checked first because ReplyOf's "*ERR1*" holds "ERR1" and would otherwise pick
  // m77. "OK" is tested before the error texts, so a reply holding both counts as changed. An
  // empty trimmed reply means no answer (m76); anything unmatched gives m81.
  const char* key = serviceDown_                               ? "m82b"
                    : reply.empty()                            ? "m76"
                    : reply.find("OK") != std::string::npos   ? "m78"
                    : reply.find("ERR1") != std::string::npos ? "m77"
                    : reply.find("ERR2") != std::string::npos ? "m79"
                    : reply.find("ERR3") != std::string::npos ? "m80"
                                                               : "m81";
  ctx_.automation.TraceEvent("password_change", {{"answer", key}});
  return ctx_.language.Message(key);
}

// Returns false only for an empty reply. A refused reply, or one without "&&", still returns true
// with Published false.
bool WebService::CreateGame(int port) {
  const PerfilSettings& profile = ctx_.config.Perfil;
  const std::string query = web::Query("crearpartida.php")
                                .Add("Ser", platform::ToLowerUtf8(profile.Nombre))
                                .Add("Pas", PasswordDigest())
                                .Add("Ver", web::kProgramVersion)
                                .Add("SVe", web::kSubVersion)
                                .Add("Com", "PARTIDA SKARNID ONLINE")
                                .Add("Lng", profile.Pais)
                                .Add("Por", port)
                                .Add("Ham", "N")
                                .Text();
  const std::string reply = SendAndWait(query, kCreateTimeoutMs, "m61");
  if (reply.empty()) {
    CloseWait();
    Show(Unreachable("m38"), "", ctx_.language.Button(1), "");
    Published = false;
    return false;
  }
  const std::string_view body = web::CutAtEnd(reply);
  // Cleared before the markers are checked, so an earlier publication does not survive a refused
  // reply.
  Published = false;
  if (CheckWebReply(body, 0)) {
    std::string address;
    // Without an address in the reply, JoinAddress keeps its earlier value.
    if (web::ReadCreatedAddress(body, address)) {
      JoinAddress = address;
      Published = true;
    } else {
      CloseWait();
      Show(ctx_.language.Message("m39"), "", ctx_.language.Button(1), "");
    }
  }
  CloseWait();
  ctx_.automation.TraceEvent("web_published", {{"published", Published}, {"address", JoinAddress}});
  return true;
}

void WebService::UpdateGame(const HostedGame& game) {
  if (!Published) return;
  // Never waits: this runs inside the session's poll, which no request may hold up.
  if (request_.Busy() || UploadPending) {
    // Only the newest kept update survives: a second call while busy replaces the first.
    keptUpdate_ = game;
    return;
  }
  // Any older kept update is dropped, since this newer state goes out now.
  keptUpdate_.reset();
  // "Niv" is 1 whenever there is no stage folder, whatever game.level holds.
  const std::string query = web::Query("actualizarpartida.php")
                                .Add("NJu", static_cast<long long>(game.playerNames.size()))
                                .Add("Jug", web::PlayerNames(game.playerNames))
                                .Add("IP", JoinAddress)
                                .Add("Ses", game.inStage ? "in stage" : "waiting")
                                .Add("Lng", ctx_.config.Perfil.Pais)
                                .Add("Niv", game.stageFolder.empty() ? 1 : game.level)
                                .Add("Fas", game.stageFolder)
                                .Text();
  Start(query, kUpdateTimeoutMs);
}

bool WebService::DeleteGame() {
  if (ctx_.closing && *ctx_.closing) return false;
  if (!Published) return true;
  const std::string reply = SendAndWait(web::Query("borrarpartida.php").Add("IP", JoinAddress).Text(),
                                        kDeleteTimeoutMs, "m60");
  CloseWait();
  // With no answer, Published stays true, so a later call tries again. A reply that does not begin
  // with "OK" still clears Published and returns false.
  if (reply.empty()) return false;
  Published = false;
  return platform::Trim(reply).starts_with("OK");
}

bool WebService::GameReachable(int port) {
  const std::string reply = SendAndWait(
      web::Query("partidaexistente.php").Add("ip", JoinAddress).Add("port", port).Text(), kReachTimeoutMs, "m103");
  // An empty reply, when the service did not answer, holds no "ERROR" and so counts as reachable.
  return reply.find("ERROR") == std::string::npos;
}

bool WebService::PublishHostedGame(int port, const ReachabilityRule& rule) {
  // A service that answered but did not list the game can still tell whether the port is open:
  // the player is warned either way. One that did not answer has been named already (m38).
  if (!CreateGame(port) || !rule.Due(port)) return Published;
  if (!GameReachable(port)) {
    CloseWait();
    Show(platform::ReplaceAll(ctx_.language.Message("m104"), "%d", std::to_string(port)), "",
         ctx_.language.Button(1), "");
    // DeleteGame clears Published when the service answers, so the return below is then false.
    DeleteGame();
  }
  CloseWait();
  return Published;
}

GamesReply WebService::ReadGames(std::vector<web::TPartida>& entries) {
  entries.clear();
  const PerfilSettings& profile = ctx_.config.Perfil;
  const std::string query = web::Query("leerpartidas.php")
                                .Add("Ver", web::kProgramVersion)
                                .Add("SVer", web::kSubVersion)
                                .Add("Lng", profile.Pais)
                                .Add("Jug", platform::ToLowerUtf8(profile.Nombre))
                                .Add("Pas", PasswordDigest())
                                .Add("Idm", ctx_.language.CurrentName())
                                .Add("idp", ctx_.config.Configuracion.IndiC + 1)
                                .Text();
  // An empty wait key: the list request opens no wait window of its own.
  const std::string reply = SendAndWait(query, kListTimeoutMs, {});
  const Language& lang = ctx_.language;
  if (reply.empty()) {
    Show(Unreachable("m72"), "", lang.Button(1), "");
    return GamesReply::Failed;
  }
  if (const std::string notice = web::ReadServiceNotice(reply); !notice.empty() && ctx_.serviceNotice)
    ctx_.serviceNotice(notice, false);
  const std::string_view body = web::CutAtEnd(reply);
  if (!CheckWebReply(body, 0)) return GamesReply::Rejected;
  web::GamesList list = web::ReadGamesList(body);
  entries = std::move(list.entries);
  ctx_.automation.TraceEvent("games_list", {{"entries", static_cast<int>(entries.size())}, {"broken", list.broken}});
  // A broken list shows m74, yet the entries read before the break are still returned. An empty
  // list is still Listed.
  if (list.broken) Show(lang.Message("m74"), "", lang.Button(1), "");
  else if (entries.empty()) Show(lang.Message("m73"), "", lang.Button(1), "");
  return GamesReply::Listed;
}

// A service message without a link is shown before any error is handled. A message with a link is
// offered only when no error stopped the reply. Context 0 shows the plain text; any other context
// puts m86 on the line above, so m83 for an upload reads as m86, a line break, then m83.
bool WebService::CheckWebReply(std::string_view reply, int context) {
  const Language& lang = ctx_.language;
  const web::ReplyMarkers m = web::ReadReplyMarkers(reply);
  const auto prefixed = [&](std::string_view key) {
    return context == 0 ? lang.Message(key) : lang.Message("m86") + "\n" + lang.Message(key);
  };
  if (m.hasMessage && !m.hasLink) Show(m.message, "", lang.Button(1), "");
  switch (m.error) {
    case 1:
      Show(prefixed(serviceDown_ ? "m82b" : "m82"), "", lang.Button(1), "");
      return false;
    case 2:
      // Button 1 is the first choice; only that choice opens the link and then quits the program.
      if (Show(prefixed("m83"), lang.Button(3), "", lang.Button(4)) == 1) {
        ShowWait("m62");
        OpenLink(m.link);
        if (ctx_.quitProgram) ctx_.quitProgram();
      }
      return false;
    case 3:
      if (Show(prefixed("m84"), lang.Button(3), "", lang.Button(4)) == 1 && ctx_.openRegistration)
        ctx_.openRegistration();
      // The password is forgotten whatever the answer.
      ForgetPassword();
      return false;
    case 4:
      // For the games requests *ERR4* only informs; for an upload it offers a retry that logs in
      // again.
      if (context == 0) {
        Show(lang.Message("m85"), "", lang.Button(1), "");
        ForgetPassword();
      } else if (Show(prefixed("m85"), lang.Button(5), "", lang.Button(2)) == 1) {
        ForgetPassword();
        if (ctx_.logInAgain) ctx_.logInAgain();
      }
      return false;
    default:
      break;
  }
  if (m.hasMessage && m.hasLink && Show(m.message, lang.Button(3), "", lang.Button(4)) == 1) {
    ShowWait("m62");
    OpenLink(m.link);
    CloseWait();
  }
  return true;
}

void WebService::UploadRecord(const web::RecordUpload& record) {
  // Kept so RepeatUpload can send it again. The machine mark is computed once and reused.
  lastRecord_ = record;
  if (machineMark_.empty()) machineMark_ = platform::MachineMark();
  const PerfilSettings& profile = ctx_.config.Perfil;
  const web::RecordSender sender{platform::ToLowerUtf8(profile.Nombre), PasswordDigest(), profile.Pais,
                                 ctx_.language.CurrentName(), ctx_.config.Configuracion.IndiC + 1, machineMark_};
  // A record with a replay travels as a POST of the replay bytes, with the longer time-out.
  Start(web::RecordQuery(record, sender),
        record.replay.empty() ? web::kRecordTimeoutMs : web::kProvedRecordTimeoutMs, record.replay);
  // Set only after Start. Set before, Start would read the earlier request's result as this
  // upload's reply.
  UploadPending = true;
}

void WebService::RequestPlayTicket(const std::string& stage, const std::string& digest) {
  const PerfilSettings& profile = ctx_.config.Perfil;
  const std::string key = stage + "\n" + digest;
  // Nothing is asked when the same stage and digest were already asked for, the ticket request is
  // still running, or the URL, the name or the password is missing.
  if (ticketFor_ == key || ticketRequest_.Busy() || platform::Trim(ctx_.config.Conexiones.URL).empty() ||
      platform::Trim(profile.Nombre).empty() || PasswordDigest().empty())
    return;
  const std::string query = web::Query("billete.php")
                                .Add("Jug", platform::ToLowerUtf8(profile.Nombre))
                                .Add("Pas", PasswordDigest())
                                .Add("Fas", stage)
                                .Add("CRF", digest)
                                .Text();
  platform::HttpOptions options;
  options.connectTimeoutMs = options.readTimeoutMs = web::kTicketTimeoutMs;
  options.maxBodyBytes = 4096;
  // ticketFor_ is recorded only when the request started, so a failed start is asked again next
  // time.
  if (ticketRequest_.Start(BaseUrl() + query, options)) ticketFor_ = key;
}

std::string WebService::TakePlayTicket(const std::string& stage, const std::string& digest, int waitMs) {
  if (ticketFor_ != stage + "\n" + digest) return {};
  // Cleared before waiting, so each ticket is taken at most once. With waitMs 0 the request is
  // checked just once.
  ticketFor_.clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (ticketRequest_.Busy() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (ticketRequest_.Busy()) return {};   // its reply is dropped when the next request starts
  return web::ReadPlayTicket(ticketRequest_.Result().body);
}

void WebService::Step() {
  // Reading the upload's reply first can clear UploadPending, letting the kept update go out in
  // this same step.
  ReadUploadReply();
  if (!keptUpdate_ || request_.Busy() || UploadPending) return;
  // Moved out before UpdateGame, which resets keptUpdate_ itself.
  const HostedGame game = std::move(*keptUpdate_);
  UpdateGame(game);
}

void WebService::RepeatUpload() {
  web::RecordUpload again = lastRecord_;
  // UploadRecord stores this copy as lastRecord_, so a later repeat also has both flags off.
  again.victory = again.onlineVictory = false;
  UploadRecord(again);
}

void WebService::ReadUploadReply() {
  if (!UploadPending || request_.Busy()) return;
  // Cleared before any message box, so a request started meanwhile does not read this reply a
  // second time.
  UploadPending = false;
  const platform::HttpResult& result = request_.Result();
  const std::string reply = ReplyOf(result);
  ctx_.automation.TraceEvent("web_reply", {{"script", "actualizarrecord.php"},
                                           {"ok", result.ok},
                                           {"status", static_cast<int>(result.status)},
                                           {"bytes", static_cast<int>(reply.size())},
                                           {"error", result.error}});
  const Language& lang = ctx_.language;
  const std::string failed = lang.Message("m86");
  if (reply.empty()) {
    // The record is lost: the player is told so, with the first line of the service's silence.
    platform::LogWarning(platform::Trim(failed) + " (" + (result.error.empty() ? "no reply" : result.error) + ")");
    const std::string m38 = lang.Message("m38");
    // Only the first line of m38 is used. A message without a line break is used whole, since find
    // gives npos.
    std::string text = failed + "\n" + m38.substr(0, m38.find('\n'));
    if (result.certificateRefused) text += "\n" + result.error;
    Show(text, "", lang.Button(1), "");
    return;
  }
  if (const std::string notice = web::ReadServiceNotice(reply); !notice.empty() && ctx_.serviceNotice)
    ctx_.serviceNotice(notice, true);
  const std::string_view body = web::CutAtEnd(reply);
  if (!CheckWebReply(body, 1)) return;
  const std::vector<web::RecordRefusal> refusals = web::ReadRecordRefusals(body);
  ctx_.automation.TraceEvent("record_reply", {{"accepted", refusals.empty()}, {"refusals", static_cast<int>(refusals.size())}});
  for (const web::RecordRefusal& r : refusals) {
    // A refusal without a key shows m86 alone.
    const std::string text = r.key.empty() ? failed : failed + "\n" + lang.Message(r.key);
    if (r.error != 9) {
      Show(text, "", lang.Button(1), "");
      continue;
    }
    if (Show(text, lang.Button(3), "", lang.Button(4)) != 1) continue;
    // The link runs from the first "[" of the body to the next "]", or to the end of the body when
    // none follows. For example, "x[ abc ]y" opens "abc".
    const size_t open = body.find('['), close = open == std::string_view::npos ? open : body.find(']', open);
    if (open == std::string_view::npos) continue;
    ShowWait("m62");
    OpenLink(platform::Trim(body.substr(open + 1, close == std::string_view::npos ? close : close - open - 1)));
    if (ctx_.quitProgram) ctx_.quitProgram();
  }
}

}  // namespace game
