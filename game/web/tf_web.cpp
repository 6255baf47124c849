/*
 * Drives the web window through a helper child process. Open picks the helper's window or the
 * desktop's browser, starts the helper when needed, and sends the page once the helper reports
 * "ready". Poll, called each frame, feeds the helper's lines to Handle, watches for a helper that
 * ended or never became ready, and runs the rules' timer. started_, ready_, open_ and failed_ are
 * shared by all methods: a page opened before "ready" waits in page_ until Handle sees "ready".
 * Failures go through Fail, whose failed_ sends every later page to the browser, and notices that
 * cannot be shown yet wait in pendingNotice_.
 */
#include "game/web/tf_web.h"

#include <unistd.h>

#include <chrono>

#include "platform/automation.h"
#include "platform/os.h"
#include "webview/web_protocol.h"

namespace game {
namespace {

int64_t RealMs() {
  using namespace std::chrono;
  // Real time from steady_clock, separate from the automation clock, so the helper's start timeout
  // holds whatever the game clock does.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

TF_Web::TF_Web(WebWindowContext context) : ctx_(std::move(context)) {}

TF_Web::~TF_Web() {
  // Forget restores the pointer and tells the game the window is gone before the helper is asked
  // to quit and is stopped.
  Forget();
  helper_.Send(webview::Encode({"quit", {}}));
  helper_.Stop();
}

int64_t TF_Web::Now() const { return ctx_.automation.GetClock().Ticks(); }

void TF_Web::Open(const web::PageRequest& page) {
  ctx_.automation.TraceEvent("web_page", {{"url", page.url}, {"post", page.postData}, {"exit_disabled", page.exitDisabled}});
  // Closing before the engine check means a page sent to the browser still removes any earlier web
  // window.
  Close();
  web::EngineCheck check;
  // The helper counts as installed only when the path is set and the file is executable by this
  // process.
  check.helperInstalled = !ctx_.helperPath.empty() && access(ctx_.helperPath.c_str(), X_OK) == 0;
  check.realDisplay = ctx_.realDisplay;
  // A non-web address also forces the browser path.
  check.helperFailed = failed_ || !platform::IsWebUrl(page.url);
  if (web::ChooseWebEngine(check) == web::WebEngine::Browser) {
    OpenInBrowser(page, true);
    return;
  }
  // A running helper is reused; only a stopped one is started again, with ready_ cleared so the
  // page waits for the new helper's "ready".
  if (!started_ || !helper_.Running()) {
    std::vector<std::string> args{"--fd", std::to_string(platform::ChildProcess::kChildFd)};
    if (!ctx_.automationScript.empty()) args.insert(args.end(), {"--automation", ctx_.automationScript});
    std::string error;
    ready_ = false;
    started_ = helper_.Start(ctx_.helperPath, args, &error);
    startedAtMs_ = RealMs();
    if (!started_) {
      // page_ is set before Fail so that Fail has a page to hand to the browser.
      page_ = page;
      Fail(error, true);
      return;
    }
  }
  page_ = page;
  open_ = true;
  rules_.Create(Now(), page.exitDisabled);
  if (ctx_.cursor && !cursorSaved_) {
    // cursorSaved_ stops a second save from recording the arrow itself as the pointer to restore.
    savedCursor_ = ctx_.cursor->Current();
    cursorSaved_ = true;
    ctx_.cursor->Set({true, CursorShape::Arrow});
  }
  // If the helper is not ready yet, Handle sends this page when "ready" arrives.
  if (ready_) SendOpen();
}

void TF_Web::SendOpen() {
  // Without a rectangle callback the game window is taken as 640x480 at the origin.
  int gx = 0, gy = 0, gw = 640, gh = 480;
  if (ctx_.gameWindowRect) ctx_.gameWindowRect(gx, gy, gw, gh);
  const int width = ctx_.wide ? kWideWidth : kWidth;
  // Wide: 618 * 9 / 8 = 695 with integer division.
  const int viewWidth = ctx_.wide ? kViewWidth * 9 / 8 : kViewWidth;   // the display's width scale
  // Example: game window at 0,0 sized 640x480 and width 626 give x = (640 - 626) / 2 = 7 and y =
  // (480 - 460) / 2 + 18 = 28.
  const int x = gx + (gw - width) / 2, y = gy + (gh - kHeight) / 2 + kShowLower;
  // What the helper was last told is kept so that Sync sends only changes.
  toldExit_ = rules_.ExitEnabled();
  toldPanel_ = rules_.PanelShown();
  helper_.Send(webview::Encode({"open",
                                {std::to_string(x), std::to_string(y), std::to_string(width), std::to_string(viewWidth),
                                 Flag(ctx_.translucent), Flag(toldExit_), Flag(toldPanel_), ctx_.exitCaption, page_.url,
                                 page_.postData}}));
  ctx_.automation.TraceEvent("web_window", {{"action", "open"}, {"url", page_.url}, {"x", x}, {"y", y}, {"width", width},
                                            {"helper", static_cast<int>(helper_.Pid())}});
}

void TF_Web::Sync() {
  if (!open_ || !ready_) return;
  if (rules_.ExitEnabled() != toldExit_) {
    toldExit_ = rules_.ExitEnabled();
    helper_.Send(webview::Encode({"exit", {Flag(toldExit_)}}));
    ctx_.automation.TraceEvent("web_window", {{"action", toldExit_ ? "exit_enabled" : "exit_disabled"}});
  }
  if (rules_.PanelShown() != toldPanel_) {
    toldPanel_ = rules_.PanelShown();
    helper_.Send(webview::Encode({"panel", {Flag(toldPanel_)}}));
  }
}

void TF_Web::Forget() {
  // windowGone fires only when a window was open, so calling Forget again does not notify twice.
  if (open_ && ctx_.windowGone) ctx_.windowGone();
  open_ = false;
  if (cursorSaved_ && ctx_.cursor) ctx_.cursor->Set(savedCursor_);
  cursorSaved_ = false;
}

void TF_Web::Close() {
  if (!open_) return;
  // A helper that is not ready has no window yet, so nothing is sent.
  if (ready_) helper_.Send(webview::Encode({"close", {}}));
  Forget();
  ctx_.automation.TraceEvent("web_window", {{"action", "close"}});
}

void TF_Web::Handle(const std::string& line) {
  const webview::Message m = webview::Decode(line);
  // "ready", "failed" and "auto" are handled even with no window open; every other command needs
  // one.
  if (m.command == "ready") {
    ready_ = true;
    if (open_) SendOpen();
  } else if (m.command == "failed") {
    Fail(m.Field(0), false);
  } else if (m.command == "auto") {
    ctx_.automation.TraceEvent("web_auto",
                               {{"n", m.Field(0)}, {"step", m.Field(1)}, {"result", m.Field(2)}, {"text", m.Field(3)}});
  } else if (!open_) {
    return;   // news of a window already gone
  } else if (m.command == "navigating") {
    rules_.BeforeNavigate();
  } else if (m.command == "loaded") {
    rules_.DocumentComplete();
    ctx_.automation.TraceEvent("web_loaded", {{"url", m.Field(0)}, {"exit_enabled", rules_.ExitEnabled()}});
  } else if (m.command == "newwindow") {
    // The page opens in a new window, which replaces this one.
    if (!platform::IsWebUrl(m.Field(0))) return;
    page_ = {m.Field(0), "", true};
    // The replacement window starts with exit disabled and the panel hidden, and its first page
    // already counts as a later one.
    rules_.Create(Now(), true, true);
    SendOpen();
  } else if (m.command == "exit" || m.command == "escape") {
    // ExitPressed is false while exit is disabled, so exit and Escape do nothing until a later
    // page loads or 20 seconds pass.
    const bool closes = rules_.ExitPressed();
    ctx_.automation.TraceEvent("web_exit", {{"by", m.command}, {"closes", closes}});
    if (closes) Close();
  }
}

void TF_Web::Poll(bool mayNotify) {
  if (mayNotify && !pendingNotice_.empty() && ctx_.notify) {
    const std::string text = std::move(pendingNotice_);
    // Cleared explicitly, since a moved-from string is not guaranteed to be empty.
    pendingNotice_.clear();
    ctx_.notify(text);
  }
  if (!started_) return;
  for (const std::string& line : helper_.ReadLines()) Handle(line);
  if (!started_) return;   // it failed while its lines were read
  if (!helper_.Running()) {
    // The helper ended (crashed or was killed): its window is gone; the next page starts a new one.
    started_ = false;
    // A helper that ends before "ready" is a failure and falls back to the browser. After "ready"
    // it only loses its window: failed_ stays false, so the next Open starts a new helper.
    if (!ready_) Fail("the web window helper ended", mayNotify);
    else if (open_) {
      ctx_.automation.TraceEvent("web_window", {{"action", "lost"}});
      Forget();
    }
    helper_.Stop(0);
    return;
  }
  // Measured in real time: 20000 ms after the start without "ready".
  if (!ready_ && RealMs() - startedAtMs_ > kHelperStartMs) {
    Fail("the web window helper did not start", mayNotify);
    return;
  }
  if (open_) {
    rules_.Tick(Now());
    Sync();
  }
}

void TF_Web::Fail(const std::string& reason, bool mayNotify) {
  ctx_.automation.TraceEvent("web_engine_failed", {{"reason", reason}});
  failed_ = true;
  started_ = ready_ = false;
  helper_.Stop(0);
  const bool hadPage = open_;
  Forget();
  // page_ can be set while open_ is false when the helper could not start; OpenInBrowser clears
  // page_, so a second failure does not open the page again.
  if (hadPage || !page_.url.empty()) OpenInBrowser(page_, mayNotify);
}

void TF_Web::OpenInBrowser(const web::PageRequest& page, bool mayNotify) {
  const std::string url = web::BrowserAddress(page);
  const bool opened = ctx_.openInBrowser ? ctx_.openInBrowser(url) : platform::OpenUrl(url);
  ctx_.automation.TraceEvent("web_browser", {{"url", url}, {"opened", opened}});
  page_ = {};
  std::string text = ctx_.browserText;
  // When the browser could not be opened, the address is added so the player can reach the page.
  if (!opened) text += "\n" + url;
  if (mayNotify && ctx_.notify) ctx_.notify(text);
  else pendingNotice_ = text;
}

}  // namespace game
