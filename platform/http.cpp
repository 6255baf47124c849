/*
 * Performs one blocking request per HttpGet on a fresh curl easy handle, joined to a process-wide
 * SharedConnections pool made on first use. Transfer is the per-request state that both callbacks
 * see: WriteBody appends the body up to a limit and Progress enforces the idle time-out, each
 * aborting the transfer through its return value. HttpGet then turns the flags they leave into the
 * result's error. WebRequest runs HttpGet on a thread of its own and publishes the result through
 * busy_.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/log.h"

namespace platform {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Transfer {
  CURL* curl = nullptr;
  std::string body;
  size_t maxBytes = 0;
  int readTimeoutMs = 0;
  bool tooBig = false;
  bool connected = false;
  bool timedOut = false;
  curl_off_t lastBytes = 0;
  int64_t lastActivity = 0;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending, so the body never exceeds maxBytes: with the default of 16 MiB, a
  // chunk that would reach 16 MiB plus one byte aborts the request.
  if (t->body.size() + n > t->maxBytes) {
    t->tooBig = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

// The read time-out: from the connection on, no more than readTimeoutMs without new bytes.
int Progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* t = static_cast<Transfer*>(user);
  const int64_t now = NowMs();
  // The idle clock does not run until libcurl reports a connect time, so the wait for a connection
  // is bounded only by the connect time-out.
  if (!t->connected) {
    curl_off_t connectTime = 0;
    if (curl_easy_getinfo(t->curl, CURLINFO_CONNECT_TIME_T, &connectTime) != CURLE_OK || connectTime <= 0)
      return 0;
    t->connected = true;
    t->lastActivity = now;
  }
  if (downloaded + uploaded != t->lastBytes) {
    t->lastBytes = downloaded + uploaded;
    t->lastActivity = now;
  } else if (now - t->lastActivity > t->readTimeoutMs) {
    t->timedOut = true;
    return 1;
  }
  return 0;
}

// One pool of connections, DNS answers and TLS sessions for every request of the program: the next
// request to the same server takes a kept-alive connection from the pool, or at least resumes the
// TLS session, instead of a new handshake. Requests run on short-lived threads of their own, so
// each kind of shared data has its lock. Made once and never freed (a request may still be
// running while the program ends).
class SharedConnections {
public:
  SharedConnections() : share_(curl_share_init()) {
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
      curl_share_setopt(share_, CURLSHOPT_SHARE, data);
  }
  CURLSH* Handle() const { return share_; }

private:
  // There is one mutex per kind of shared data, indexed by libcurl's lock id. The access mode is
  // ignored, so readers also lock exclusively.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<SharedConnections*>(self)->locks_[data].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<SharedConnections*>(self)->locks_[data].unlock();
  }

  CURLSH* share_;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpOptions& options) {
  static std::once_flag curlReady;
  static SharedConnections* shared = nullptr;
  // libcurl's global initialisation is not thread-safe, so it and the pool are made exactly once,
  // even when several request threads start together.
  std::call_once(curlReady, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    shared = new SharedConnections();
  });
  HttpResult result;
  Transfer t;
  t.curl = curl_easy_init();
  if (!t.curl) {
    result.error = "cannot create an HTTP client";
    return result;
  }
  t.maxBytes = options.maxBodyBytes;
  t.readTimeoutMs = options.readTimeoutMs > 0 ? options.readTimeoutMs : 15000;
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* c = t.curl;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // If curl_share_init failed, the handle is null and the request runs without sharing.
  if (shared->Handle()) curl_easy_setopt(c, CURLOPT_SHARE, shared->Handle());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // With redirects off, a 3xx reply ends as an "HTTP status" error.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its time-outs, as it must when it runs on several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs > 0 ? options.connectTimeoutMs : 15000));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Skarnid Online");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const char* caEnv = std::getenv("SKARNID_CA_FILE");
  const std::string caFile = !options.caFile.empty() ? options.caFile : caEnv ? caEnv : "";
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  // Cookies always on; kept in the file when one is named.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, options.cookieFile.c_str());
  if (!options.cookieFile.empty()) curl_easy_setopt(c, CURLOPT_COOKIEJAR, options.cookieFile.c_str());
  curl_slist* headers = nullptr;
  if (!options.postBody.empty()) {
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // POSTFIELDS does not copy the bytes, so postBody must stay unchanged until curl_easy_perform
    // returns.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, options.postBody.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.postBody.size()));
  }

  const CURLcode rc = curl_easy_perform(c);
  // Read even after a failure, so an aborted request still reports the status it got, or 0 when
  // none arrived.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  // The time-out and size flags are tested before rc because those aborts surface only as generic
  // callback or write error codes.
  if (t.timedOut) result.error = "read time-out";
  else if (t.tooBig) result.error = "reply too large";
  else if ((result.certificateRefused = rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE))
    result.error = "the server's certificate does not verify" +
                   std::string(caFile.empty() ? " against the system's authorities" : " against " + caFile) + ": " +
                   (errorText[0] ? errorText : curl_easy_strerror(rc));
  else if (rc != CURLE_OK) result.error = errorText[0] ? errorText : curl_easy_strerror(rc);
  else if (result.status < 200 || result.status > 299) result.error = "HTTP status " + std::to_string(result.status);
  else result.ok = true;
  if (result.certificateRefused) LogWarning(result.error);
  // The header list is freed only after the handle is gone, since the handle refers to it until
  // then.
  curl_easy_cleanup(c);  // also writes the cookie file
  curl_slist_free_all(headers);
  // Moved out only on success, so every failure returns an empty body.
  if (result.ok) result.body = std::move(t.body);
  return result;
}

WebRequest::~WebRequest() {
  if (thread_.joinable()) thread_.join();
}

bool WebRequest::Start(std::string url, HttpOptions options) {
  if (Busy()) return false;
  // A finished thread must be joined before thread_ is assigned again; assigning to a joinable
  // std::thread terminates the program.
  if (thread_.joinable()) thread_.join();
  // Reset before busy_ turns true, so while Busy() holds, the new thread is the only writer of
  // result_.
  result_ = HttpResult();
  busy_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this, url = std::move(url), options = std::move(options)] {
      HttpResult r = HttpGet(url, options);
      result_ = std::move(r);
      // This release store after writing result_ pairs with the acquire load in Busy(), so a
      // caller that sees false also sees the whole result.
      busy_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error& e) {
    result_.error = std::string("cannot start the request thread: ") + e.what();
    busy_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

const HttpResult& WebRequest::Result() {
  // While busy, a shared placeholder is returned so that result_, which the thread may still be
  // writing, is not touched.
  static const HttpResult kPending{false, 0, {}, "request still running"};
  if (Busy()) return kPending;
  if (thread_.joinable()) thread_.join();
  return result_;
}

}  // namespace platform
