#include "lobby/server.h"

// Many clients connect at once: a deep queue of pending connections.
#define CPPHTTPLIB_LISTEN_BACKLOG 512
#include <httplib.h>

#include "platform/text.h"

namespace lobby {
namespace {

constexpr const char* kCodePage = "CP1252";

}  // namespace

Server::Server(Service& service, int threads) : http_(std::make_unique<httplib::Server>()) {
  const size_t workers = static_cast<size_t>(threads > 0 ? threads : 32);
  http_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  http_->set_keep_alive_max_count(20);
  http_->set_keep_alive_timeout(2);
  http_->set_read_timeout(5, 0);
  http_->set_write_timeout(5, 0);
  http_->set_payload_max_length(64 * 1024);
  http_->Get(R"(/skarnid/online/([A-Za-z]+\.php))", [&service](const httplib::Request& req, httplib::Response& res) {
    Request request;
    request.script = req.matches[1];
    request.remoteAddress = req.remote_addr;
    for (const auto& [key, value] : req.params)
      request.values.emplace(platform::ToUtf8(key, kCodePage), platform::ToUtf8(value, kCodePage));
    const Reply reply = service.Handle(request);
    res.status = reply.status;
    res.set_content(platform::FromUtf8(reply.text, kCodePage), "text/plain; charset=windows-1252");
  });
}

Server::~Server() = default;

int Server::Bind(const std::string& address, int port) {
  if (port == 0) return http_->bind_to_any_port(address);
  return http_->bind_to_port(address, port) ? port : -1;
}

bool Server::Listen() { return http_->listen_after_bind(); }

void Server::Stop() { http_->stop(); }

}  // namespace lobby
