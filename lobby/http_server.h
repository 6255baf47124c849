#pragma once
// The lobby's own HTTP/1.1 server: one thread watches every socket (epoll) and reads each request
// whole under fixed limits before a worker sees it, so a slow, idle or oversized client costs a
// socket and a few kilobytes, never a worker:
//   - a whole request (request line, header lines, body) must arrive within `requestMs` of the
//     connection (or of the end of the previous reply on a kept-alive connection), however the
//     bytes trickle in; a reply must be taken within `replyMs`;
//   - header lines and bytes, and the body (Content-Length or chunked, counted as the chunks
//     arrive), are checked against their limits as they arrive;
//   - at most `connectionsPerAddress` connections per client address (`unlimitedAddress`, the
//     trusted proxy, is exempt) and `maxConnections` in all; more are closed at once.
// Workers (a fixed pool) only run the handler; requests that the `slow` test picks (password
// checks) go to a pool of `slowWorkers` of their own, so they never keep the others waiting. A reply can ask for a reachability probe: the
// server connects to the address without blocking anything, at most `probesPerAddress` at a time
// per address and `maxProbes` in all (more are answered 503 at once), and sends the reply's text
// for a connection accepted within `probeMs`, its `unreachableText` otherwise.
// Stop() ends Run() at once, whatever the clients do; Run() returns after the workers finished
// their current request.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lobby {

struct HttpRequest;

struct HttpLimits {
  int workers = 32;
  int slowWorkers = 4;
  int requestMs = 10000;
  int replyMs = 10000;
  size_t maxHeaderBytes = 8192;
  int maxHeaderLines = 64;
  size_t maxBodyBytes = 64 * 1024;
  // Requests that `largeBody` picks (by their request line and headers) may have a body of up to
  // maxLargeBodyBytes instead.
  size_t maxLargeBodyBytes = 0;
  std::function<bool(const HttpRequest&)> largeBody;
  int connectionsPerAddress = 16;
  int maxConnections = 4096;
  int keepAliveRequests = 100;
  int probeMs = 3000;
  int probesPerAddress = 2;
  int maxProbes = 16;
  std::string unlimitedAddress;   // canonical form (CanonicalAddress)
};

struct HttpRequest {
  std::string method, path, query, body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string peer;   // canonical address of the socket's peer
  // The value of a header (names compared without regard to case); empty when missing.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  // When probePort > 0: the body is sent only if probeAddress:probePort accepts a TCP connection,
  // else `unreachableBody`.
  std::string probeAddress{};
  int probePort = 0;
  std::string unreachableBody{};
};

// A numeric IPv4 or IPv6 address in its canonical text (an IPv4-mapped IPv6 address as plain
// IPv4); empty when `text` is not an address.
std::string CanonicalAddress(std::string_view text);

class HttpServer {
public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  using Classifier = std::function<bool(const HttpRequest&)>;
  HttpServer(Handler handler, HttpLimits limits, Classifier slow = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on `address`:`port` (0: a free port; "::" takes IPv4 too); the bound port, -1 on failure.
  int Bind(const std::string& address, int port);
  // Serves until Stop(); false when not bound.
  bool Run();
  void Stop();   // safe from any thread, also before Run()

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lobby
