/*
 * Exercises the HTTP client, the background WebRequest, opening web addresses through an external
 * handler, and font registration, using a loopback server and temporary files. TinyHttpServer
 * listens on a port the kernel picks and serves one connection at a time on its own thread. This
 * gives each test fixed replies, a refused port, a silent peer or a kept-alive connection. WaitFor
 * polls because WebRequest and the launched handler finish asynchronously, and Quick caps
 * time-outs at 2 s so a failing client ends quickly.
 */
#include <gtest/gtest.h>

#include "platform/http.h"
#include "platform/os.h"
#include "platform/paths.h"

#include <arpa/inet.h>
#include <fontconfig/fontconfig.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// Waits (polling) until `done` or about 20 s have passed; for outcomes that take a moment.
template <typename F>
bool WaitFor(F done) {
  // 2000 rounds of 10 ms give the 20 s bound. done is checked once more after the loop, so a
  // success at the last moment still returns true.
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A tiny HTTP/1.0 server on 127.0.0.1 and a free port, one connection at a time:
//   /hello   200 "hello world"
//   /cookie  200, sets the cookie "session=abc"; /echo answers the Cookie header it received
//   /missing 404
//   /silent  accepts and never answers (the client's read time-out must end it)
//   /big     200 with 4096 bytes
//   /keep    200 "kept" over HTTP/1.1, the connection kept open for the next request
class TinyHttpServer {
public:
  // Binding with the zeroed sin_port lets the kernel choose a free port, which getsockname reads
  // back. If bind or listen fails, port_ stays 0 and no thread starts, which the tests catch with
  // ASSERT_NE on Port().
  TinyHttpServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0) return;
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters. stop_ is set first so Serve's loops exit, and shutting the listening socket
  // wakes a blocked accept. Shutting the kept client wakes a blocked recv, and only then is the
  // thread joined; without the shutdowns, join could wait forever.
  ~TinyHttpServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    // client_ is read once so that the check and the shutdown use the same descriptor even if
    // Serve resets it meanwhile.
    if (const int client = client_; client >= 0) shutdown(client, SHUT_RDWR);   // a kept connection
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Port() const { return port_; }
  int Connections() const { return connections_; }

private:
  // Reads each request up to the blank line that ends its headers, then lets Answer reply. The
  // inner loop keeps serving the same connection only while Answer returns true, which lets the
  // keep-alive test count a single accepted connection.
  void Serve() {
    while (!stop_) {
      const int client = accept(fd_, nullptr, nullptr);
      // accept fails once the destructor shuts and closes the listening socket, and that ends the
      // thread.
      if (client < 0) return;
      ++connections_;
      client_ = client;
      for (bool kept = true; kept && !stop_;) {
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
          const ssize_t n = recv(client, buf, sizeof buf, 0);
          // A closed or failed read ends collection, and whatever was read so far is judged as the
          // request.
          if (n <= 0) break;
          request.append(buf, static_cast<size_t>(n));
        }
        // The size check guards the substr in Answer, and a peer that closed without sending ends
        // the connection.
        kept = request.size() > 4 && Answer(client, request);
      }
      // Reset before closing, so the destructor does not target this connection after it ends.
      client_ = -1;
      close(client);
    }
  }
  // True when the connection stays open for another request.
  bool Answer(int client, const std::string& request) {
    // The path starts after the four bytes of "GET " and runs to the next space, so "GET /hello
    // HTTP/1.1" gives "/hello".
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    std::string status = "200 OK", headers, body;
    if (path == "/keep") {
      // Only this reply uses HTTP/1.1 with a length and keep-alive, so the client can reuse the
      // socket. Every other reply is HTTP/1.0, and the connection closes after it.
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: keep-alive\r\n\r\nkept";
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      return true;
    }
    if (path == "/hello") {
      body = "hello world";
    } else if (path == "/cookie") {
      headers = "Set-Cookie: session=abc; Path=/\r\n";
      body = "set";
    } else if (path == "/echo") {
      const size_t at = request.find("Cookie: ");
      // Copies the Cookie header value up to its line end. 8 is the length of "Cookie: ", so the
      // header "Cookie: session=abc" yields "session=abc". Without the header, the body is "none".
      body = at == std::string::npos ? "none" : request.substr(at + 8, request.find("\r\n", at) - at - 8);
    } else if (path == "/big") {
      body.assign(4096, 'x');
    } else if (path == "/silent") {
      // Reads and discards data until the client closes or the destructor shuts the socket, and
      // never replies, so only the client's read time-out can end the request.
      while (!stop_ && recv(client, buf_, sizeof buf_, 0) > 0) {}
      return false;
    } else {
      status = "404 Not Found";
      body = "not here";
    }
    // Every HTTP/1.0 reply carries Content-Length, and extra headers such as Set-Cookie go between
    // it and the blank line before the body.
    const std::string reply = "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n" + headers + "\r\n" + body;
    // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE, which would kill the
    // test process.
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    return false;
  }

  int fd_ = -1;
  // These are atomic because the test thread and the destructor read them while Serve updates
  // them.
  std::atomic<int> connections_{0}, client_{-1};
  int port_ = 0;
  char buf_[256];
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Two-second connect and read limits keep a failing test short; tests that need a time-out lower
// readTimeoutMs further.
platform::HttpOptions Quick() {
  platform::HttpOptions o;
  o.connectTimeoutMs = 2000;
  o.readTimeoutMs = 2000;
  return o;
}

}  // namespace

// An HTTP error keeps its status but marks the result failed with an empty body. A body over
// maxBodyBytes fails the same way: 4096 bytes against a limit of 1000. A non-http scheme or an
// unparsable address also fails.
TEST(Http, GetReplyBodyAndFailures) {
  TinyHttpServer server;
  ASSERT_NE(server.Port(), 0);
  platform::HttpResult r = platform::HttpGet(server.Url("/hello"), Quick());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello world");

  r = platform::HttpGet(server.Url("/missing"), Quick());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "") << "an HTTP error leaves the reply empty";

  platform::HttpOptions small = Quick();
  small.maxBodyBytes = 1000;
  r = platform::HttpGet(server.Url("/big"), small);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, "");

  r = platform::HttpGet("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/hello", Quick());
  EXPECT_FALSE(r.ok) << "only http and https";
  r = platform::HttpGet("not a url", Quick());
  EXPECT_FALSE(r.ok);
}

// Requests on threads of their own, one after the other, share one kept-alive connection.
TEST(Http, RequestsOfEveryThreadReuseAKeptAliveConnection) {
  TinyHttpServer server;
  ASSERT_NE(server.Port(), 0);
  for (int i = 0; i < 3; ++i) {
    platform::WebRequest request;
    ASSERT_TRUE(request.Start(server.Url("/keep"), Quick()));
    ASSERT_TRUE(WaitFor([&] { return !request.Busy(); }));
    EXPECT_EQ(request.Result().body, "kept") << request.Result().error;
  }
  // Three requests leave the server with one accepted connection only if the client holds the
  // socket open across WebRequest objects and their threads.
  EXPECT_EQ(server.Connections(), 1);
}

// Takes a free port from a server that is then destroyed, so the connection is refused. The result
// carries a non-empty error and no body.
TEST(Http, ConnectionRefusedFails) {
  int port;
  {
    TinyHttpServer closed;  // take a free port, then let it go
    port = closed.Port();
  }
  platform::HttpResult r = platform::HttpGet("http://127.0.0.1:" + std::to_string(port) + "/", Quick());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.error.empty());
}

// The server never answers /silent, so with a 300 ms read limit the request ends with the exact
// error text "read time-out".
TEST(Http, ReadTimeOutEndsASilentServer) {
  TinyHttpServer server;
  platform::HttpOptions o = Quick();
  o.readTimeoutMs = 300;
  platform::HttpResult r = platform::HttpGet(server.Url("/silent"), o);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.error, "read time-out");
}

// The cookie set by /cookie reaches the later /echo request only through the file. The file is
// removed first so an earlier run cannot supply the cookie. With cookieFile empty, no cookie is
// sent.
TEST(Http, CookiesKeptInTheCookieFile) {
  TinyHttpServer server;
  platform::HttpOptions o = Quick();
  o.cookieFile = testing::TempDir() + "/cookies_test.txt";
  std::remove(o.cookieFile.c_str());
  EXPECT_EQ(platform::HttpGet(server.Url("/echo"), o).body, "none");
  EXPECT_TRUE(platform::HttpGet(server.Url("/cookie"), o).ok);
  EXPECT_EQ(platform::HttpGet(server.Url("/echo"), o).body, "session=abc");
  o.cookieFile.clear();
  EXPECT_EQ(platform::HttpGet(server.Url("/echo"), o).body, "none") << "no file: nothing remembered";
}

// Start returns false while a request runs, and Result is not ok until Busy clears. After the
// silent request times out, the same object accepts a new Start.
TEST(WebRequest, RunsOnItsThreadAndReportsThroughTheBusyFlag) {
  TinyHttpServer server;
  platform::WebRequest request;
  platform::HttpOptions o = Quick();
  o.readTimeoutMs = 300;
  ASSERT_TRUE(request.Start(server.Url("/silent"), o));
  EXPECT_FALSE(request.Start(server.Url("/hello"), o)) << "one request at a time";
  EXPECT_FALSE(request.Result().ok) << "no result while busy";
  ASSERT_TRUE(WaitFor([&] { return !request.Busy(); }));
  EXPECT_EQ(request.Result().error, "read time-out");
  ASSERT_TRUE(request.Start(server.Url("/hello"), o));
  ASSERT_TRUE(WaitFor([&] { return !request.Busy(); }));
  EXPECT_EQ(request.Result().body, "hello world");
}

// The 200 ms read limit bounds how long the destructor waits on the silent server.
TEST(WebRequest, DestructorWaitsForARunningRequest) {
  TinyHttpServer server;
  platform::HttpOptions o = Quick();
  o.readTimeoutMs = 200;
  platform::WebRequest request;
  EXPECT_TRUE(request.Start(server.Url("/silent"), o));
  // Leaving the scope joins the thread before the server goes away.
}

// IsWebUrl accepts only http and https, in any letter case, with a host and no blanks, control
// characters or leading characters. For each refused address, OpenUrl fails with a message even
// though the handler given is "true".
TEST(Os, OnlyWebAddressesAreOpened) {
  struct Case { const char* url; bool ok; } cases[] = {
      {"http://example.com/", true}, {"HTTPS://example.com/a?b=c&d=e", true},
      {"http://", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"ftp://example.com", false}, {"", false}, {"http://a b", false}, {"http://a\nb", false},
      {"-http://x", false}, {" http://x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsWebUrl(c.url), c.ok) << c.url;
    if (!c.ok) {
      std::string error;
      EXPECT_FALSE(platform::OpenUrl(c.url, &error, "true")) << c.url;
      EXPECT_FALSE(error.empty());
    }
  }
}

// The fake handler writes its argument count and first argument to a temporary file and then
// renames it, so WaitFor never sees a half-written file. The address holds $( ) and backticks. One
// argument equal to the address, plus no marker file, shows it went through as a single argument
// with nothing in it run. A missing handler gives an error.
TEST(Os, TheHandlerGetsTheAddressAsOneArgumentWithoutAShell) {
  const std::string dir = testing::TempDir() + "/open_url_test";
  ASSERT_TRUE(platform::CreateDirectories(dir));
  const std::string out = dir + "/args.txt", marker = dir + "/marker";
  std::remove(out.c_str());
  std::remove(marker.c_str());
  const std::string launcher = dir + "/fake-open";
  ASSERT_TRUE(platform::WriteFileBytes(launcher, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + out + ".tmp\nmv " +
                                                     out + ".tmp " + out + "\n"));
  chmod(launcher.c_str(), 0755);
  // The blank makes this address invalid, so OpenUrl refuses it.
  const std::string url = "https://example.com/a b?x=$(touch " + marker + ");y=`id`";
  EXPECT_FALSE(platform::OpenUrl(url, nullptr, launcher.c_str())) << "a blank is refused";
  const std::string safe = "https://example.com/?x=$(touch%20" + marker + ");y=`id`&z=1";
  ASSERT_TRUE(platform::OpenUrl(safe, nullptr, launcher.c_str()));
  ASSERT_TRUE(WaitFor([&] { return platform::FileExists(out); }));
  std::string args;
  ASSERT_TRUE(platform::ReadFileBytes(out, args));
  EXPECT_EQ(args, "1|" + safe);
  EXPECT_FALSE(platform::FileExists(marker)) << "nothing in the address was run";
  std::string error;
  EXPECT_FALSE(platform::OpenUrl("http://example.com", &error, (dir + "/no-such-handler").c_str()));
  EXPECT_FALSE(error.empty());
}

// Copies a system TrueType font under an upper-case .TTF name beside a text file. RegisterFonts
// must count only the font, matching the extension regardless of case, and fontconfig's
// application font set must then list it. A missing folder gives 0.
TEST(Os, RegisterFontsAddsEveryTtfOfTheFolder) {
  const std::string dir = testing::TempDir() + "/fonts_test";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(platform::CreateDirectories(dir));
  const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_TRUE(platform::FileExists(source));
  std::filesystem::copy_file(source, dir + "/Mine.TTF");
  platform::WriteFileBytes(dir + "/readme.txt", "not a font");
  EXPECT_EQ(platform::RegisterFonts(dir), 1);
  // FcSetApplication holds the fonts added by the application, kept apart from the system set, so
  // finding Mine.TTF there shows that RegisterFonts added it.
  FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  bool found = false;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(file)).ends_with("/Mine.TTF"))
      found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(platform::RegisterFonts(dir + "/missing"), 0);
}
