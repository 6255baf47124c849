#pragma once
// The lobby's HTTP side (cpp-httplib): GET /skarnid/online/<script>.php with the query decoded from
// the Windows western code page, handed to the Service, the reply sent back in that code page.
// The pages (Service::IsPage) also take POST (a form, application/x-www-form-urlencoded), read
// their values as UTF-8 and answer HTML in UTF-8.
#include <memory>
#include <string>

#include "lobby/service.h"

namespace httplib {
class Server;
}

namespace lobby {

class Server {
public:
  // `trustedProxy`: the address of a reverse proxy or load balancer in front of several lobby
  // processes; for its requests the caller is the last address of X-Forwarded-For. Empty: none.
  Server(Service& service, int threads, std::string trustedProxy = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds `address`:`port` (0: a free port); the bound port, -1 on failure.
  int Bind(const std::string& address, int port);
  // Serves until Stop() (from another thread or a signal handler's thread).
  bool Listen();
  void Stop();

private:
  std::unique_ptr<httplib::Server> http_;
  int listener_ = -1;   // the listening socket
};

}  // namespace lobby
