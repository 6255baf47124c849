#include "lobby/server.h"

#include <httplib.h>

#include "platform/text.h"

namespace lobby {
namespace {

constexpr const char* kCodePage = "CP1252";
constexpr std::string_view kPrefix = "/skarnid/online/";

// The script of a path "/skarnid/online/<letters>.php"; empty for any other path.
std::string ScriptOf(const std::string& path) {
  if (!path.starts_with(kPrefix) || !path.ends_with(".php")) return {};
  const std::string name = path.substr(kPrefix.size());
  if (name.size() <= 4) return {};
  for (size_t i = 0; i + 4 < name.size(); ++i)
    if (!((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) return {};
  return name;
}

}  // namespace

std::string CallerAddress(const std::string& peer, const std::string& forwardedFor, bool hasForwarded,
                          const std::string& trustedProxy) {
  if (trustedProxy.empty() || peer != trustedProxy || !hasForwarded) return peer;
  const size_t comma = forwardedFor.rfind(',');
  return CanonicalAddress(platform::Trim(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
}

Server::Server(Service& service, int threads, std::string trustedProxy, HttpLimits limits) {
  const std::string proxy = trustedProxy.empty() ? std::string() : CanonicalAddress(trustedProxy);
  limits.workers = threads > 0 ? threads : 32;
  limits.unlimitedAddress = proxy;
  const auto handle = [&service, proxy](const HttpRequest& req) {
    HttpResponse res;
    Request request;
    request.script = ScriptOf(req.path);
    if (request.script.empty()) return HttpResponse{404, "text/plain", "ERROR unknown script"};
    const bool page = Service::IsPage(request.script);
    request.posted = req.method == "POST";
    // A record upload may be posted with its replay as the body (the values stay in the query).
    const bool upload = request.script == "actualizarrecord.php";
    if (req.method != "GET" && !(request.posted && (page || upload)))
      return HttpResponse{405, "text/plain", "ERROR method"};
    request.remoteAddress = CallerAddress(req.peer, req.Header("X-Forwarded-For"), req.HasHeader("X-Forwarded-For"), proxy);
    if (request.remoteAddress.empty()) return HttpResponse{400, "text/plain", "ERROR forwarded address"};
    httplib::Params values;
    httplib::detail::parse_query_text(req.query, values);
    if (request.posted && page) httplib::detail::parse_query_text(req.body, values);
    if (request.posted && upload) {
      request.replay = req.body;
      request.hasReplay = true;
    }
    // The game's scripts travel in the Windows western code page; pages in UTF-8 (a browser that
    // sent something else is read as that code page).
    const auto decode = [page](const std::string& text) {
      return page && platform::IsValidUtf8(text) ? text : platform::ToUtf8(text, kCodePage);
    };
    for (const auto& [key, value] : values) request.values.emplace(decode(key), decode(value));
    Reply reply = service.Handle(request);
    res.status = reply.status;
    if (reply.html) {
      res.contentType = "text/html; charset=utf-8";
      res.body = std::move(reply.text);
    } else if (reply.binary) {
      res.contentType = "application/octet-stream";
      res.body = std::move(reply.text);
    } else {
      res.contentType = "text/plain; charset=windows-1252";
      res.body = platform::FromUtf8(reply.text, kCodePage);
    }
    if (reply.probePort > 0) {
      res.probeAddress = reply.probeAddress;
      res.probePort = reply.probePort;
      res.unreachableBody = platform::FromUtf8(reply.unreachableText, kCodePage);
    }
    return res;
  };
  // The scripts and pages that check or make a password hash wait for an Argon2 workspace.
  const auto slow = [](const HttpRequest& req) {
    const std::string script = ScriptOf(req.path);
    return script == "actualizarrecord.php" || script == "cambiarcontrasenya.php" || script == "billete.php" ||
           (script == "registro.php" && req.method == "POST");
  };
  // A record upload carries its replay: a body up to a replay's size (the rules refuse one larger).
  limits.maxLargeBodyBytes = kMaxReplayUploadBytes + 1;
  limits.largeBody = [](const HttpRequest& req) { return ScriptOf(req.path) == "actualizarrecord.php"; };
  http_ = std::make_unique<HttpServer>(handle, std::move(limits), slow);
}

Server::~Server() = default;

int Server::Bind(const std::string& address, int port) { return http_->Bind(address, port); }

bool Server::Listen() { return http_->Run(); }

void Server::Stop() { http_->Stop(); }

}  // namespace lobby
