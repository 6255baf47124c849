/*
 * An HTTP/1.1 server in which one event thread owns every socket and all connection state, and a
 * pool of worker threads only runs the handler. Each Connection moves through its phases: Head,
 * then Body or Chunks while bytes gather in `in`, then Working while a worker has the request,
 * then Probing if the reply asks for a reachability check, then Writing, and after that back to
 * Head or closed. Requests reach the workers through two queues under `mutex`, and replies come
 * back through `done`. An eventfd write wakes epoll so that Finished sends the replies on the
 * event thread. Deadlines are swept from the Run loop.
 */
#include "lobby/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/text.h"

namespace lobby {
namespace {

// A steady clock, so deadlines do not move when the wall clock is changed.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The epoll tags. 1 and 2 name the listener and the wake descriptor, and connection ids start at
// 16 so they never collide with these. A probe socket is tagged with its connection's id plus bit
// 63, so one lookup finds the connection for either socket.
constexpr uint64_t kListenerTag = 1, kWakeTag = 2, kFirstConnection = 16, kProbeBit = 1ull << 63;
// The longest chunk-size, chunk-end or trailer line that may sit without its CRLF before the
// request is refused.
constexpr size_t kMaxChunkLine = 256;

// The reason phrase for the status line. Refuse also uses it as the body. Codes not listed here
// give "Unknown".
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

// Content-Length comes from the body actually sent, which may be unreachableBody rather than
// r.body. For example, status 200, text/plain, body "ok" and keep-alive give "HTTP/1.1 200
// OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok".
std::string Serialize(const HttpResponse& r, const std::string& body, bool keepAlive) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\nContent-Type: " +
                    r.contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                    (keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
  return out + body;
}

std::string PeerAddress(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
  else if (a.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
  return CanonicalAddress(text);
}

enum class Phase { Head, Body, Chunks, Working, Probing, Writing };
// Size is the hex size line, Data the chunk's bytes, DataEnd the CRLF after them, and Trailer the
// lines after the zero-size chunk up to a blank line.
enum class ChunkPhase { Size, Data, DataEnd, Trailer };

// One entry per accepted socket, owned by Impl::connections under its id.
struct Connection {
  uint64_t id = 0;
  int fd = -1;
  std::string peer;
  Phase phase = Phase::Head;
  // An absolute time in NowMs terms. It bounds the whole request, the reply or the probe,
  // depending on the phase.
  int64_t deadline = 0;
  std::string in;            // bytes received and not yet consumed
  HttpRequest request;
  size_t bodyLeft = 0;       // Content-Length still to come
  ChunkPhase chunk = ChunkPhase::Size;
  // The bytes of the current chunk still to come.
  size_t chunkLeft = 0;
  // Trailer lines count against maxHeaderLines together with the request's header lines.
  int trailerLines = 0;
  bool keepAlive = false;
  // The number of requests parsed on this connection, compared with keepAliveRequests.
  int served = 0;
  std::string out;
  // How much of `out` has already gone to the socket.
  size_t outAt = 0;
  bool closeAfter = false;
  // An open reachability probe.
  int probeFd = -1;
  // The worker's reply, held while its probe runs. EndProbe also reads its probeAddress to give
  // the probe counts back.
  HttpResponse pending;
};

}  // namespace

// A linear scan in which the first match wins when a header repeats.
std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (platform::EqualsNoCase(k, name)) return v;
  return {};
}

// Separates a header that is present but empty from one that is missing, which Header alone cannot
// do.
bool HttpRequest::HasHeader(std::string_view name) const {
  for (const auto& h : headers)
    if (platform::EqualsNoCase(h.first, name)) return true;
  return false;
}

std::string CanonicalAddress(std::string_view text) {
  const std::string s(text);
  char out[INET6_ADDRSTRLEN] = "";
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
  if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return {};
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    std::memcpy(&v4, v6.s6_addr + 12, 4);
    return inet_ntop(AF_INET, &v4, out, sizeof out);
  }
  return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

struct HttpServer::Impl {
  Handler handler;
  HttpLimits limits;
  Classifier slow;
  // A descriptor stays -1 when its creation or Bind failed, and Run refuses to start then.
  int listener = -1, epoll = -1, wake = -1;
  std::atomic<bool> stopping{false};

  // Owns the connections. Erasing an entry destroys its Connection, so no reference to it may be
  // used after Close.
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
  // Open connections per canonical peer address. An entry is erased when it reaches zero, so
  // addresses that left do not pile up.
  std::unordered_map<std::string, int> perAddress;
  std::unordered_map<std::string, int> probesPerAddress;
  // The open probes in all, checked against maxProbes.
  int probes = 0;
  uint64_t nextId = kFirstConnection;

  // Requests for the workers, their replies back to the event thread.
  // Two queues: [0] for most requests, [1] for the slow ones.
  std::mutex mutex;
  // Index 0 serves the normal queue and index 1 the slow one. Both hold the connection id, so the
  // reply can find its connection again.
  std::condition_variable work[2];
  std::deque<std::pair<uint64_t, HttpRequest>> jobs[2];
  std::deque<std::pair<uint64_t, HttpResponse>> done;
  std::vector<std::thread> workers;

  Impl(Handler h, HttpLimits l, Classifier c) : handler(std::move(h)), limits(std::move(l)), slow(std::move(c)) {
    epoll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  // Connection sockets are closed at the end of Run. Only the three server descriptors remain
  // here.
  ~Impl() {
    for (int fd : {listener, epoll, wake})
      if (fd >= 0) close(fd);
  }

  // Adds to the eventfd counter so epoll_wait returns. A failed write can only mean the counter is
  // already high, and the descriptor is then still readable.
  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one);
  }

  // The tag goes in data.u64. With no events, as HandOn sets, epoll still reports errors and
  // hang-ups, which Run handles for Working connections.
  void Watch(int fd, uint64_t tag, uint32_t events, bool add) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = tag;
    epoll_ctl(epoll, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &e);
  }

  // The probe is ended first so its counts drop. Closing the socket also removes it from epoll,
  // and erasing the entry destroys `c`.
  void Close(Connection& c) {
    if (c.probeFd >= 0) EndProbe(c);
    close(c.fd);   // also leaves the epoll set
    if (--perAddress[c.peer] <= 0) perAddress.erase(c.peer);
    connections.erase(c.id);
  }

  // The listener is level-triggered, so accept4 is called until it fails, taking every connection
  // that is ready. Connections over either limit are closed without any reply.
  void Accept() {
    for (;;) {
      sockaddr_storage from{};
      socklen_t len = sizeof from;
      const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;   // EAGAIN, or out of descriptors: the rest wait in the queue
      const std::string peer = PeerAddress(from);
      const bool limited = peer != limits.unlimitedAddress;
      if (static_cast<int>(connections.size()) >= limits.maxConnections ||
          (limited && perAddress[peer] >= limits.connectionsPerAddress)) {
        // The operator[] lookup above creates an entry at zero, and this line removes it again.
        if (perAddress[peer] == 0) perAddress.erase(peer);
        close(fd);
        continue;
      }
      ++perAddress[peer];
      auto c = std::make_unique<Connection>();
      c->id = nextId++;
      c->fd = fd;
      c->peer = peer;
      // The first request's deadline runs from the accept, however slowly its bytes arrive.
      c->deadline = NowMs() + limits.requestMs;
      Watch(fd, c->id, EPOLLIN | EPOLLRDHUP, true);
      connections.emplace(c->id, std::move(c));
    }
  }

  // The largest body the request may have (its request line and headers are read).
  size_t BodyLimit(const HttpRequest& r) const {
    // The largeBody test is consulted only after the headers are parsed. Taking the max keeps the
    // large limit from ever falling below the normal one. For example, maxLargeBodyBytes 0 with
    // maxBodyBytes 64 KiB still allows 64 KiB.
    return limits.largeBody && limits.largeBody(r) ? std::max(limits.maxLargeBodyBytes, limits.maxBodyBytes)
                                                   : limits.maxBodyBytes;
  }

  // Answers without the handler (a fault of the request) and closes after the reply.
  void Refuse(Connection& c, int status) {
    HttpResponse r;
    r.status = status;
    r.body = Reason(status);
    // Turning keep-alive off makes Send set closeAfter, so any unread input is dropped with the
    // connection.
    c.keepAlive = false;
    Send(c, r, r.body);
  }

  // The reply replaces the request deadline with replyMs, and Write tries to send it at once.
  void Send(Connection& c, const HttpResponse& r, const std::string& body) {
    c.out = Serialize(r, body, c.keepAlive);
    c.outAt = 0;
    c.closeAfter = !c.keepAlive;
    c.phase = Phase::Writing;
    c.deadline = NowMs() + limits.replyMs;
    Write(c);
  }

  // Sends until the kernel buffer fills. It then watches for EPOLLOUT only, so no reading happens
  // while a reply is pending. A zero or failed send closes the connection.
  void Write(Connection& c) {
    while (c.outAt < c.out.size()) {
      const ssize_t n = send(c.fd, c.out.data() + c.outAt, c.out.size() - c.outAt, MSG_NOSIGNAL);
      if (n > 0) {
        c.outAt += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Watch(c.fd, c.id, EPOLLOUT, false);
        return;
      }
      Close(c);
      return;
    }
    if (c.closeAfter) {
      // The write side is shut down so the client sees the reply end before the socket closes.
      shutdown(c.fd, SHUT_WR);
      Close(c);
      return;
    }
    // Ready for the next request on the same connection, with a fresh whole-request deadline.
    c.out.clear();
    c.request = HttpRequest();
    c.phase = Phase::Head;
    c.deadline = NowMs() + limits.requestMs;
    Watch(c.fd, c.id, EPOLLIN | EPOLLRDHUP, false);
    // Pipelined bytes are already in `in`, and epoll will not signal for them again, so they are
    // parsed now.
    if (!c.in.empty()) Parse(c);
  }

  // Reads until EAGAIN. A result of 0 means the peer closed the connection, and EINTR is retried.
  void Read(Connection& c) {
    char buffer[16384];
    for (;;) {
      const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Close(c);
        return;
      }
      if (n < 0) return;
      c.in.append(buffer, static_cast<size_t>(n));
      const uint64_t id = c.id;
      Parse(c);
      // Parse may have closed the connection or handed the request on.
      const auto it = connections.find(id);
      if (it == connections.end() || (it->second->phase != Phase::Head && it->second->phase != Phase::Body &&
                                      it->second->phase != Phase::Chunks))
        return;
    }
  }

  // Consumes what `c.in` holds of the current request; hands the request on when it is whole.
  void Parse(Connection& c) {
    // When the head completes, the same call goes straight on into the body with whatever followed
    // the headers. Content-Length 0 is handed on at once.
    if (c.phase == Phase::Head && !ParseHead(c)) return;
    if (c.phase == Phase::Body) {
      const size_t take = std::min(c.bodyLeft, c.in.size());
      c.request.body.append(c.in, 0, take);
      c.in.erase(0, take);
      c.bodyLeft -= take;
      if (c.bodyLeft > 0) return;
    } else if (c.phase == Phase::Chunks) {
      if (!ParseChunks(c)) return;
    } else {
      // Working, Probing and Writing take no input here. Their bytes stay in `in` until the next
      // request.
      return;
    }
    HandOn(c);
  }

  // The request line and header lines; false while incomplete or refused.
  bool ParseHead(Connection& c) {
    // The size and line limits are checked before the end is required, so a head that never ends
    // is refused as soon as it grows past them.
    size_t end = c.in.find("\r\n\r\n");
    const size_t head = end == std::string::npos ? c.in.size() : end + 2;
    size_t lines = 0;
    for (size_t i = 0; i < head; ++i) lines += c.in[i] == '\n';
    // The newlines counted are the request line's plus one per header line, hence the +1. With
    // maxHeaderLines 64, 64 header lines pass (65 newlines) and 65 are refused.
    if (head > limits.maxHeaderBytes || lines > static_cast<size_t>(limits.maxHeaderLines) + 1) {
      Refuse(c, 431);
      return false;
    }
    if (end == std::string::npos) return false;
    // The last header line keeps its CRLF so the loop below finds every line's end. The blank line
    // is dropped from `in` too.
    const std::string text = c.in.substr(0, end + 2);
    c.in.erase(0, end + 4);
    HttpRequest& r = c.request;
    r.peer = c.peer;
    size_t at = text.find("\r\n");
    const std::string line = text.substr(0, at);
    // The request line is split at the first and last space. For example, "GET /a?b=1 HTTP/1.1"
    // gives method GET, path /a and query b=1.
    const size_t s1 = line.find(' '), s2 = line.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) {
      Refuse(c, 400);
      return false;
    }
    r.method = line.substr(0, s1);
    const std::string target = line.substr(s1 + 1, s2 - s1 - 1), version = line.substr(s2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
      Refuse(c, 400);
      return false;
    }
    const size_t q = target.find('?');
    r.path = target.substr(0, q);
    if (q != std::string::npos) r.query = target.substr(q + 1);
    for (at += 2; at < text.size();) {
      const size_t next = text.find("\r\n", at);
      const std::string h = text.substr(at, next - at);
      at = next + 2;
      const size_t colon = h.find(':');
      // Continuation lines starting with a space or tab, and lines with no name before the colon,
      // are refused.
      if (colon == std::string::npos || colon == 0 || h[0] == ' ' || h[0] == '\t') {
        Refuse(c, 400);
        return false;
      }
      r.headers.emplace_back(h.substr(0, colon), platform::Trim(h.substr(colon + 1)));
    }
    const std::string connection = platform::ToLowerAscii(r.Header("Connection"));
    // HTTP/1.1 keeps the connection unless the value is "close". HTTP/1.0 keeps it only when asked
    // with "keep-alive". The whole lower-cased value is compared.
    c.keepAlive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
    // With keepAliveRequests 100, the hundredth request on a connection is answered with
    // Connection: close.
    if (++c.served >= limits.keepAliveRequests) c.keepAlive = false;
    const bool chunked = r.HasHeader("Transfer-Encoding");
    if (chunked) {
      if (platform::ToLowerAscii(r.Header("Transfer-Encoding")) != "chunked" || r.HasHeader("Content-Length")) {
        // A Transfer-Encoding together with Content-Length gets 400. Any encoding other than
        // exactly "chunked" gets 501.
        Refuse(c, chunked && r.HasHeader("Content-Length") ? 400 : 501);
        return false;
      }
      c.phase = Phase::Chunks;
      c.chunk = ChunkPhase::Size;
      c.trailerLines = 0;
      return true;
    }
    c.bodyLeft = 0;
    if (r.HasHeader("Content-Length")) {
      const std::string length = r.Header("Content-Length");
      // At most 12 digits keeps stoull far below overflow and rejects signs and spaces. The value
      // was already trimmed.
      if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) {
        Refuse(c, 400);
        return false;
      }
      c.bodyLeft = std::stoull(length);
      // Refused before any body byte is read.
      if (c.bodyLeft > BodyLimit(c.request)) {
        Refuse(c, 413);
        return false;
      }
    }
    // Body is entered even without Content-Length. bodyLeft 0 then makes Parse hand the request on
    // at once.
    c.phase = Phase::Body;
    return true;
  }

  // A chunked body, decoded as it arrives; false while incomplete or refused.
  bool ParseChunks(Connection& c) {
    for (;;) {
      if (c.chunk == ChunkPhase::Data) {
        const size_t take = std::min(c.chunkLeft, c.in.size());
        c.request.body.append(c.in, 0, take);
        c.in.erase(0, take);
        c.chunkLeft -= take;
        if (c.chunkLeft > 0) return false;
        c.chunk = ChunkPhase::DataEnd;
        continue;
      }
      const size_t eol = c.in.find("\r\n");
      if (eol == std::string::npos) {
        // An unended line over 256 bytes is refused: with 431 in the trailer, and with 400 in a
        // size or chunk-end line.
        if (c.in.size() > kMaxChunkLine) {
          Refuse(c, c.chunk == ChunkPhase::Trailer ? 431 : 400);
          return false;
        }
        return false;
      }
      const std::string line = c.in.substr(0, eol);
      c.in.erase(0, eol + 2);
      if (c.chunk == ChunkPhase::DataEnd) {
        if (!line.empty()) {
          Refuse(c, 400);
          return false;
        }
        c.chunk = ChunkPhase::Size;
      } else if (c.chunk == ChunkPhase::Size) {
        // Chunk extensions after ';' are dropped. At most 8 hex digits keep the size within 32
        // bits.
        const std::string hex = platform::Trim(line.substr(0, line.find(';')));
        if (hex.empty() || hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
          Refuse(c, 400);
          return false;
        }
        c.chunkLeft = std::stoul(hex, nullptr, 16);
        // The limit covers the body decoded so far plus this chunk, checked before the chunk's
        // bytes arrive.
        if (c.request.body.size() + c.chunkLeft > BodyLimit(c.request)) {
          Refuse(c, 413);
          return false;
        }
        c.chunk = c.chunkLeft == 0 ? ChunkPhase::Trailer : ChunkPhase::Data;
      } else {   // trailer lines, counted with the header lines
        if (line.empty()) return true;
        // Trailer lines are only counted and then discarded. They never join the headers.
        if (++c.trailerLines + static_cast<int>(c.request.headers.size()) > limits.maxHeaderLines) {
          Refuse(c, 431);
          return false;
        }
      }
    }
  }

  // The socket is muted while a worker has the request, so pipelined bytes wait in the kernel. The
  // request is moved into the queue, and the moved-from one is reset.
  void HandOn(Connection& c) {
    c.phase = Phase::Working;
    Watch(c.fd, c.id, 0, false);
    const int queue = slow && slow(c.request) ? 1 : 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs[queue].emplace_back(c.id, std::move(c.request));
    }
    c.request = HttpRequest();
    work[queue].notify_one();
  }

  void Worker(int queue) {
    for (;;) {
      std::pair<uint64_t, HttpRequest> job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // The stopping test comes first, so jobs still queued are abandoned once Stop is called.
        work[queue].wait(lock, [this, queue] { return stopping || !jobs[queue].empty(); });
        if (stopping) return;
        job = std::move(jobs[queue].front());
        jobs[queue].pop_front();
      }
      HttpResponse response;
      try {
        // Workers never touch a Connection. A handler exception derived from std::exception
        // becomes a 500 "error" reply.
        response = handler(job.second);
      } catch (const std::exception&) {
        response = HttpResponse{500, "text/plain", "error"};
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        done.emplace_back(job.first, std::move(response));
      }
      Wake();
    }
  }

  // One read resets the eventfd counter, however many workers wrote. The whole `done` deque is
  // swapped out so that sending the replies does not hold the mutex.
  void Finished() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(wake, &count, sizeof count);
    std::deque<std::pair<uint64_t, HttpResponse>> replies;
    {
      std::lock_guard<std::mutex> lock(mutex);
      replies.swap(done);
    }
    for (auto& [id, response] : replies) {
      const auto it = connections.find(id);
      // The client's connection is already closed. Ids are never reused, so a late reply cannot
      // reach a later connection.
      if (it == connections.end()) continue;
      Connection& c = *it->second;
      if (response.probePort > 0) StartProbe(c, std::move(response));
      else Send(c, response, response.body);
    }
  }

  // Over either probe limit, the client gets 503 "busy" at once.
  void StartProbe(Connection& c, HttpResponse response) {
    const std::string address = response.probeAddress;
    if (probes >= limits.maxProbes || probesPerAddress[address] >= limits.probesPerAddress) {
      if (probesPerAddress[address] == 0) probesPerAddress.erase(address);
      HttpResponse busy{503, "text/plain", "busy"};
      Send(c, busy, busy.body);
      return;
    }
    sockaddr_storage to{};
    socklen_t length = 0;
    // An address containing ':' is taken as IPv6, anything else as IPv4.
    if (address.find(':') == std::string::npos) {
      auto& a = reinterpret_cast<sockaddr_in&>(to);
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(response.probePort));
      inet_pton(AF_INET, address.c_str(), &a.sin_addr);
      length = sizeof a;
    } else {
      auto& a = reinterpret_cast<sockaddr_in6&>(to);
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(static_cast<uint16_t>(response.probePort));
      inet_pton(AF_INET6, address.c_str(), &a.sin6_addr);
      length = sizeof a;
    }
    const int fd = socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int rc = fd < 0 ? -1 : connect(fd, reinterpret_cast<sockaddr*>(&to), length);
    // A connect that failed at once sends unreachableBody. EINPROGRESS and an immediate success
    // are both watched, since EPOLLOUT reports either one.
    if (fd < 0 || (rc < 0 && errno != EINPROGRESS)) {
      if (fd >= 0) close(fd);
      Send(c, response, response.unreachableBody);
      return;
    }
    ++probes;
    ++probesPerAddress[address];
    c.probeFd = fd;
    c.pending = std::move(response);
    c.phase = Phase::Probing;
    c.deadline = NowMs() + limits.probeMs;
    Watch(fd, c.id | kProbeBit, EPOLLOUT, true);
  }

  // Closing the socket also removes it from epoll. The per-address count is keyed by
  // pending.probeAddress, which StartProbe set before the count went up.
  void EndProbe(Connection& c) {
    close(c.probeFd);
    c.probeFd = -1;
    --probes;
    if (--probesPerAddress[c.pending.probeAddress] <= 0) probesPerAddress.erase(c.pending.probeAddress);
  }

  void ProbeAnswered(Connection& c, bool timedOut) {
    int err = 0;
    socklen_t len = sizeof err;
    // The probe reached its address only if it did not time out and SO_ERROR reports no error on
    // the finished connect.
    const bool reached = !timedOut && getsockopt(c.probeFd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    EndProbe(c);
    Send(c, c.pending, reached ? c.pending.body : c.pending.unreachableBody);
  }

  // Ids are collected first because Close erases entries from the map being walked. Working
  // connections have no deadline, since the handler takes as long as it needs. A late probe is
  // answered as unreachable rather than closed.
  void Expire(int64_t now) {
    std::vector<uint64_t> late;
    for (const auto& [id, c] : connections)
      if (c->phase != Phase::Working && c->deadline <= now) late.push_back(id);
    for (uint64_t id : late) {
      Connection& c = *connections[id];
      if (c.phase == Phase::Probing) ProbeAnswered(c, true);
      else Close(c);
    }
  }

  bool Run() {
    if (listener < 0 || epoll < 0 || wake < 0) return false;
    Watch(listener, kListenerTag, EPOLLIN, true);
    Watch(wake, kWakeTag, EPOLLIN, true);
    // Each pool has at least one thread. The slow pool starts only when a classifier was given,
    // and HandOn uses queue 1 only then.
    for (int i = 0; i < std::max(1, limits.workers); ++i) workers.emplace_back([this] { Worker(0); });
    for (int i = 0; slow && i < std::max(1, limits.slowWorkers); ++i) workers.emplace_back([this] { Worker(1); });
    epoll_event events[256];
    int64_t lastSweep = NowMs();
    while (!stopping) {
      // The 100 ms timeout lets the loop see `stopping` and sweep deadlines even when no socket is
      // active.
      const int n = epoll_wait(epoll, events, 256, 100);
      for (int i = 0; i < n && !stopping; ++i) {
        const uint64_t tag = events[i].data.u64;
        if (tag == kListenerTag) {
          Accept();
        } else if (tag == kWakeTag) {
          Finished();
        } else {
          // The probe bit is stripped so that either socket finds its connection.
          const auto it = connections.find(tag & ~kProbeBit);
          if (it == connections.end()) continue;
          Connection& c = *it->second;
          if (tag & kProbeBit) {
            // The phase check ignores a probe event that comes after the probe has ended.
            if (c.phase == Phase::Probing) ProbeAnswered(c, false);
          } else if (c.phase == Phase::Writing) {
            Write(c);
          } else if (c.phase == Phase::Head || c.phase == Phase::Body || c.phase == Phase::Chunks) {
            Read(c);
          } else if (c.phase == Phase::Probing) {
            // An event on a client socket while its probe runs can only be a hang-up or an error,
            // since its events were cleared.
            Close(c);   // the client left while its probe ran
          } else {
            // The client left while a worker has its request: stop watching; the reply is dropped
            // when it cannot be sent.
            epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
          }
        }
      }
      const int64_t now = NowMs();
      // Deadlines are swept at most every 50 ms, and only after epoll_wait returns.
      if (now - lastSweep >= 50) {
        Expire(now);
        lastSweep = now;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Queued jobs are dropped so that the waiting workers exit. A worker that is mid-handler
      // finishes first, and its reply is never sent.
      for (auto& queue : jobs) queue.clear();
    }
    for (auto& w : work) w.notify_all();
    for (std::thread& t : workers) t.join();
    workers.clear();
    std::vector<uint64_t> all;
    for (const auto& entry : connections) all.push_back(entry.first);
    for (uint64_t id : all) Close(*connections[id]);
    // Closed last, after every connection has been closed and erased.
    close(listener);   // connections still in its queue are refused
    listener = -1;
    return true;
  }
};

HttpServer::HttpServer(Handler handler, HttpLimits limits, Classifier slow)
    : impl_(std::make_unique<Impl>(std::move(handler), std::move(limits), std::move(slow))) {}

HttpServer::~HttpServer() = default;

// Only numeric addresses and ports are taken, so no name lookup happens, and only the first result
// is used. Bind must precede Run, which needs the listener set here.
int HttpServer::Bind(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int yes = 1, no = 0;
  // SO_REUSEADDR lets a restarted server bind the port again at once.
  bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0;
  // With V6ONLY off, "::" also accepts IPv4 clients as mapped addresses, which PeerAddress turns
  // into plain IPv4.
  if (ok && found->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
  ok = ok && bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1024) == 0;
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // getsockname gives the real port when port 0 asked for any free one.
  if (!ok || getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  impl_->listener = fd;
  return ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(bound).sin_port
                                          : reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
}

bool HttpServer::Run() { return impl_->Run(); }

void HttpServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  for (auto& w : impl_->work) w.notify_all();
  impl_->Wake();
}

}  // namespace lobby
