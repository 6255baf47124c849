#pragma once
// HTTP GET with libcurl: connect and read time-outs, cookies (in memory, or kept in a file), no
// redirects, http and https only. An https address is only used when its certificate verifies
// against the system's authorities (or the file of authorities named by `caFile`, or else by the
// environment variable SKARNID_CA_FILE, as a test or private deployment needs) and names the host.
// Every request of the program shares one pool of kept-alive connections, DNS answers and TLS
// sessions (libcurl's share interface), so requests to the lobby reuse a connection or resume
// its TLS session. WebRequest runs one GET on a short-lived thread; the caller polls Busy() (an
// atomic flag) and reads the result after it turned false.
#include <atomic>
#include <string>
#include <thread>

namespace platform {

struct HttpResult {
  bool ok = false;          // a 2xx reply arrived whole
  long status = 0;          // HTTP status, 0 when none arrived
  std::string body;         // the reply's bytes; empty on any failure
  std::string error;        // why it failed
  bool certificateRefused = false;   // an https server whose certificate did not verify
};

struct HttpOptions {
  int connectTimeoutMs = 15000;
  int readTimeoutMs = 15000;     // longest time without receiving anything (checked about every second)
  std::string cookieFile;        // empty: cookies kept in memory for this request only
  size_t maxBodyBytes = 16u << 20;
  std::string caFile;            // trusted authorities (PEM); empty: $SKARNID_CA_FILE, else the system's
  std::string postBody;          // not empty: a POST with these bytes (application/octet-stream)
};

// Runs a GET (or the POST of HttpOptions::postBody) on the calling thread.
HttpResult HttpGet(const std::string& url, const HttpOptions& options = {});

class WebRequest {
public:
  WebRequest() = default;
  ~WebRequest();                   // waits for a running request
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Starts the GET on its own thread; false (nothing started) while one is still running.
  bool Start(std::string url, HttpOptions options = {});
  bool Busy() const { return busy_.load(std::memory_order_acquire); }
  // Once Busy() is false: the result of the last request (joins its thread).
  const HttpResult& Result();

private:
  std::thread thread_;
  std::atomic<bool> busy_{false};
  HttpResult result_;
};

}  // namespace platform
