#pragma once
// A bare HTTP GET for tests, from a chosen loopback source address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lobbytest {

// One GET over a fresh connection from the loopback address `source` (e.g. "127.0.1.7"), so that
// many clients of one machine reach the lobby from addresses of their own. Returns the status
// (0 when the exchange failed) and the body.
inline int RawGet(const std::string& source, int port, const std::string& path, std::string& body) {
  body.clear();
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  timeval tv{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  int status = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      std::string all;
      char buf[4096];
      ssize_t n;
      while ((n = recv(s, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
      const size_t head = all.find("\r\n\r\n");
      if (head != std::string::npos && all.starts_with("HTTP/1.1 ")) {
        status = std::atoi(all.c_str() + 9);
        body = all.substr(head + 4);
      }
    }
  }
  close(s);
  return status;
}

}  // namespace lobbytest
