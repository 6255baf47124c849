#include "lobby/server.h"

#include <httplib.h>

#include "platform/text.h"

namespace lobby {
namespace {

constexpr const char* kCodePage = "CP1252";
constexpr int kListenQueue = 1024;


// The address the request came from: the socket's peer, or for the trusted proxy the last entry
// of X-Forwarded-For (the one the proxy itself appended).
std::string Caller(const httplib::Request& req, const std::string& trustedProxy) {
  if (trustedProxy.empty() || req.remote_addr != trustedProxy || !req.has_header("X-Forwarded-For"))
    return req.remote_addr;
  const std::string forwarded = req.get_header_value("X-Forwarded-For");
  const size_t comma = forwarded.rfind(',');
  return platform::Trim(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
}

}  // namespace

Server::Server(Service& service, int threads, std::string trustedProxy) : http_(std::make_unique<httplib::Server>()) {
  const size_t workers = static_cast<size_t>(threads > 0 ? threads : 32);
  http_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  http_->set_keep_alive_max_count(20);
  http_->set_keep_alive_timeout(2);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_payload_max_length(64 * 1024);
  http_->set_socket_options([this](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listener_ = sock;
  });
  const auto handle = [&service, trustedProxy](const httplib::Request& req, httplib::Response& res) {
    Request request;
    request.script = req.matches[1];
    request.remoteAddress = Caller(req, trustedProxy);
    const bool page = Service::IsPage(request.script);
    request.posted = req.method == "POST";
    httplib::Params values = req.params;
    if (request.posted) httplib::detail::parse_query_text(req.body, values);
    // The game's scripts travel in the Windows western code page; pages in UTF-8 (a browser that
    // sent something else is read as that code page).
    const auto decode = [page](const std::string& text) {
      return page && platform::IsValidUtf8(text) ? text : platform::ToUtf8(text, kCodePage);
    };
    for (const auto& [key, value] : values) request.values.emplace(decode(key), decode(value));
    const Reply reply = service.Handle(request);
    res.status = reply.status;
    if (reply.html) res.set_content(reply.text, "text/html; charset=utf-8");
    else res.set_content(platform::FromUtf8(reply.text, kCodePage), "text/plain; charset=windows-1252");
  };
  const char* route = R"(/skarnid/online/([A-Za-z]+\.php))";
  http_->Get(route, handle);
  http_->Post(route, [handle](const httplib::Request& req, httplib::Response& res) {
    if (Service::IsPage(req.matches[1].str())) handle(req, res);
    else res.status = 405;
  });
}

Server::~Server() = default;

int Server::Bind(const std::string& address, int port) {
  const int bound = port == 0 ? http_->bind_to_any_port(address) : http_->bind_to_port(address, port) ? port : -1;
  // The library listens with a queue of 5 pending connections; many clients connect at once, so
  // the queue is made deeper (listening again on a listening socket only changes its queue).
  if (bound > 0 && listener_ >= 0) ::listen(listener_, kListenQueue);
  return bound;
}

bool Server::Listen() { return http_->listen_after_bind(); }

void Server::Stop() { http_->stop(); }

}  // namespace lobby
