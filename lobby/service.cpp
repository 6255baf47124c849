#include "lobby/service.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/text.h"

namespace lobby {
namespace {

constexpr size_t kNameChars = 32, kTextChars = 64, kCommentChars = 120, kNamesChars = 400;

const std::string* Find(const Request& r, std::string_view key) {
  for (const auto& [k, v] : r.values)
    if (platform::EqualsNoCase(k, key)) return &v;
  return nullptr;
}

std::string Value(const Request& r, std::string_view key) {
  const std::string* v = Find(r, key);
  return v ? *v : std::string();
}

// An integer value within [low, high]; false when missing, not a number or out of range.
bool Number(const Request& r, std::string_view key, int low, int high, int& out) {
  const std::string text = platform::Trim(Value(r, key));
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

std::string State(const Request& r) { return platform::Trim(Value(r, "Ses")) == "in stage" ? "in stage" : "waiting"; }

Reply Error(std::string_view why) { return {200, "ERROR " + std::string(why) + "FFIINN"}; }

// The address a request came from, as the game will be told it (IPv4 without the IPv6 prefix).
std::string PlainAddress(std::string address) {
  if (address.starts_with("::ffff:") && address.find('.') != std::string::npos) address.erase(0, 7);
  return address;
}

}  // namespace

Service::Service(Storage& storage, ServiceHooks hooks) : storage_(storage), hooks_(std::move(hooks)) {}

std::string Service::Clean(std::string_view text, size_t maxChars) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == '#' || c == '$' || c == '@' || c == '*') continue;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF) {   // "¿"
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  for (size_t at; (at = out.find("FFIINN")) != std::string::npos;) out.erase(at, 6);
  out = platform::Trim(out);
  size_t chars = 0, cut = 0;
  for (; cut < out.size(); ++cut) {
    if ((static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) continue;   // inside a character
    if (chars++ == maxChars) break;
  }
  out.resize(cut);
  return platform::Trim(out);
}

Reply Service::Handle(const Request& r) {
  if (r.script == "crearpartida.php") return CreateGame(r);
  if (r.script == "actualizarpartida.php") return UpdateGame(r);
  if (r.script == "borrarpartida.php") return DeleteGame(r);
  if (r.script == "partidaexistente.php") return GameReachable(r);
  if (r.script == "leerpartidas.php") return ListGames(r);
  return {404, "ERROR unknown script"};
}

Reply Service::CreateGame(const Request& r) {
  GameRecord g;
  g.address = PlainAddress(r.remoteAddress);
  g.host = Clean(platform::ToLowerUtf8(Value(r, "Ser")), kNameChars);
  g.state = "waiting";
  g.comment = Clean(Value(r, "Com"), kCommentChars);
  g.playerNames = g.host;
  g.country = Clean(Value(r, "Lng"), kTextChars);
  g.ham = platform::Trim(Value(r, "Ham")) == "S";
  g.updated = hooks_.now();
  if (g.host.empty()) return Error("no player name");
  if (!Number(r, "Por", 1, 65535, g.port)) return Error("no port");
  if (!Number(r, "Ver", 0, 9999, g.version)) return Error("no version");
  storage_.PurgeGames(g.updated - kGameLifetimeSeconds);
  if (!storage_.PutGame(g)) return {500, "ERROR storage"};
  return {200, "OK&&" + g.address + "#FFIINN"};
}

Reply Service::UpdateGame(const Request& r) {
  // Only the host itself changes its listing: the game's address is the one the request came from.
  const std::string address = PlainAddress(r.remoteAddress);
  if (platform::Trim(Value(r, "IP")) != address) return Error("not your game");
  GameUpdate u;
  if (!Number(r, "NJu", 0, 99, u.players)) return Error("bad number of players");
  if (!Number(r, "Niv", 0, 999, u.level)) u.level = 1;
  u.playerNames = Clean(Value(r, "Jug"), kNamesChars);
  u.state = State(r);
  u.country = Clean(Value(r, "Lng"), kTextChars);
  u.stage = Clean(Value(r, "Fas"), kTextChars);
  if (!storage_.UpdateGame(address, u, hooks_.now())) return Error("no such game");
  return {200, "OKFFIINN"};
}

Reply Service::DeleteGame(const Request& r) {
  const std::string address = PlainAddress(r.remoteAddress);
  if (platform::Trim(Value(r, "IP")) != address) return Error("not your game");
  if (!storage_.DeleteGame(address)) return {500, "ERROR storage"};
  return {200, "OKFFIINN"};
}

Reply Service::GameReachable(const Request& r) {
  // Only ever the address the request came from, whatever the query says.
  int port = 0;
  if (!Number(r, "port", 1, 65535, port)) return Error("no port");
  return hooks_.reachable(PlainAddress(r.remoteAddress), port) ? Reply{200, "OKFFIINN"} : Error("unreachable");
}

Reply Service::ListGames(const Request&) {
  std::vector<GameRecord> games;
  if (!storage_.ListGames(hooks_.now() - kGameLifetimeSeconds, kMaxListedGames, games)) return {500, "ERROR storage"};
  std::string text = "OK $$";
  for (const GameRecord& g : games) {
    for (const std::string* field : {&g.host, &g.address, &g.state, &g.stage}) text += *field + "#";
    text += std::to_string(g.players) + "#" + std::to_string(g.level) + "#" + g.comment + "#" + g.playerNames + "#" +
            std::to_string(g.version) + "#" + g.country + "#" + (g.ham ? "S" : "N") + "#" + std::to_string(g.port) +
            "#$@#";
  }
  text += "$$FFIINN";
  return {200, text};
}

bool TcpReachable(const std::string& address, int port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  bool ok = false;
  const int s = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s >= 0) {
    int rc = connect(s, found->ai_addr, found->ai_addrlen);
    if (rc == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{s, POLLOUT, 0};
      if (poll(&p, 1, timeoutMs) == 1) {
        int err = 0;
        socklen_t len = sizeof err;
        ok = getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      }
    }
    close(s);
  }
  freeaddrinfo(found);
  return ok;
}

}  // namespace lobby
