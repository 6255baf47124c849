#pragma once
// TF_Web, the game's web window: a window with a real web engine over the game window, showing
// the pages of the service's site (registration, records, the index page). The engine (WebKitGTK)
// runs in the helper program skarnid-web beside the game (webview/), which the game starts on
// the first page and talks to over a local socket, so GTK never enters the game's process and a
// helper that crashes or hangs only loses its window. The rules of the window (web_pages.h) run
// here on the game's clock: Poll() is called every frame of the game and of its modal windows.
//
// When no web window can be shown (no helper, no desktop display, the helper cannot start), the
// page opens in the desktop's browser and the player is told so (m107).
//
//   TF_Web web(context);
//   web.Open(web::PageFor(web::WebPage::Records, service.BaseUrl()));
//   ... every frame: web.Poll(true);
#include <cstdint>
#include <functional>
#include <string>

#include "game/frontend/cursor.h"
#include "game/web/web_pages.h"
#include "platform/child_process.h"

namespace platform {
class Automation;
}

namespace game {

struct WebWindowContext {
  platform::Automation& automation;     // the clock of the 20-second rule; trace lines
  std::string helperPath;               // skarnid-web
  bool realDisplay = false;             // the game shows on a desktop display (x11 or wayland)
  std::string automationScript = {};    // handed to the helper (--web-script); empty: none
  // The game window's place on the screen: x, y, width, height.
  std::function<void(int& x, int& y, int& w, int& h)> gameWindowRect = {};
  bool wide = false;                    // Panoramico: 706 pixels wide, else 626
  bool translucent = false;             // VTransparentes
  std::string exitCaption = "salir";    // Botones/b6
  std::string browserText = {};         // m107: the page opens in the desktop's browser
  CursorControl* cursor = nullptr;
  std::function<bool(const std::string& url)> openInBrowser = {};   // default platform::OpenUrl
  std::function<void(const std::string& text)> notify = {};         // a notice with one button
  std::function<void()> windowGone = {};   // the web window went away: the game takes the keyboard back
};

class TF_Web {
public:
  static constexpr int kHeight = 460, kWidth = 626, kWideWidth = 706, kViewWidth = 618;
  static constexpr int kShowLower = 18;           // pixels below the centre of the game window
  static constexpr int kHelperStartMs = 20000;    // a helper not ready by then has failed

  explicit TF_Web(WebWindowContext context);
  ~TF_Web();
  TF_Web(const TF_Web&) = delete;
  TF_Web& operator=(const TF_Web&) = delete;

  // Replaces any web window by a new one showing the page. Without a web engine the page goes to
  // the desktop's browser (and `notify` tells the player).
  void Open(const web::PageRequest& page);
  // Reads what the helper said and runs the window's timer. `mayNotify`: a notice of a late
  // failure may be shown now (not inside a modal window); else it waits for the next call that may.
  void Poll(bool mayNotify);
  // A web window is shown (or about to be, while the helper starts).
  bool IsOpen() const { return open_; }
  // Closes the web window (the program is leaving, or a new page replaces it).
  void Close();
  const web::WebWindowRules& Rules() const { return rules_; }
  // The look and the display check, which the caller brings up to date before each page.
  WebWindowContext& Context() { return ctx_; }

private:
  void Handle(const std::string& line);
  void SendOpen();
  void Sync();
  void Forget();
  void Fail(const std::string& reason, bool mayNotify);
  void OpenInBrowser(const web::PageRequest& page, bool mayNotify);
  int64_t Now() const;

  WebWindowContext ctx_;
  platform::ChildProcess helper_;
  bool started_ = false, ready_ = false, failed_ = false;
  int64_t startedAtMs_ = 0;         // real time, for the helper's start
  web::WebWindowRules rules_;
  bool open_ = false;
  web::PageRequest page_;           // the page of the open window
  bool toldExit_ = true, toldPanel_ = false;
  CursorLook savedCursor_{};       // the pointer before the window showed
  bool cursorSaved_ = false;
  std::string pendingNotice_;
};

}  // namespace game
