#pragma once
// The lobby's HTTP side: GET /skarnid/online/<script>.php with the query decoded from the Windows
// western code page, handed to the Service, the reply sent back in that code page. The pages
// (Service::IsPage) also take POST (a form, application/x-www-form-urlencoded), read their values
// as UTF-8 and answer HTML in UTF-8. The connection-level limits are HttpServer's
// (lobby/http_server.h).
#include <memory>
#include <string>

#include "lobby/http_server.h"
#include "lobby/service.h"

namespace lobby {

class Server {
public:
  // `trustedProxy`: the address of a reverse proxy in front of the lobby (numeric; an IPv4 address
  // also matches its IPv4-mapped IPv6 form); for its requests the caller is the last address of
  // X-Forwarded-For, and a request whose last entry is not an address is refused. Empty: none.
  Server(Service& service, int threads, std::string trustedProxy = {}, HttpLimits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds `address`:`port` (0: a free port); the bound port, -1 on failure.
  int Bind(const std::string& address, int port);
  // Serves until Stop() (from another thread or a signal handler's thread).
  bool Listen();
  void Stop();

private:
  std::unique_ptr<HttpServer> http_;
};

// The caller of a request: the peer, or behind the trusted proxy (canonical form) the last entry
// of X-Forwarded-For in canonical form; empty when that entry is not an address.
std::string CallerAddress(const std::string& peer, const std::string& forwardedFor, bool hasForwarded,
                          const std::string& trustedProxy);

}  // namespace lobby
