#pragma once
// The lobby's rules: one handler per script of the game's web service, from the request's values
// (UTF-8, already decoded) and the address the request came from, to the reply text (UTF-8; the
// routes send it in the Windows western code page). Markers the game relies on: "&&address#" for
// a published game, "OK" for a withdrawn one, "ERROR" for an unreachable one, the list between
// "$$" ... "$$" with twelve "#"-ended fields per entry ended by "$@#", and "FFIINN" at the end.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lobby/storage.h"

namespace lobby {

inline constexpr int64_t kGameLifetimeSeconds = 15 * 60;   // games not updated for this long drop out
inline constexpr int kMaxListedGames = 500;

struct Request {
  std::string script;                          // e.g. "crearpartida.php"
  std::map<std::string, std::string> values;   // keys as sent (looked up without regard to case)
  std::string remoteAddress;                   // the address the request came from
};

struct Reply {
  int status = 200;
  std::string text;
};

struct ServiceHooks {
  std::function<int64_t()> now;                                // seconds since the epoch
  // Tries a TCP connection to address:port within the time-out; true when it was accepted.
  std::function<bool(const std::string& address, int port)> reachable;
};

class Service {
public:
  Service(Storage& storage, ServiceHooks hooks);
  Reply Handle(const Request& request);

  // A value as the lobby stores and lists it: without control characters and the bytes of the
  // reply's markers ("#", "$", "@", "*", the inverted question mark), without "FFIINN", trimmed,
  // at most `maxChars` characters.
  static std::string Clean(std::string_view text, size_t maxChars);

private:
  Reply CreateGame(const Request& r);
  Reply UpdateGame(const Request& r);
  Reply DeleteGame(const Request& r);
  Reply GameReachable(const Request& r);
  Reply ListGames(const Request& r);

  Storage& storage_;
  ServiceHooks hooks_;
};

// Tries a TCP connection to `address`:`port` (numeric IPv4 or IPv6) for at most `timeoutMs`.
bool TcpReachable(const std::string& address, int port, int timeoutMs);

}  // namespace lobby
