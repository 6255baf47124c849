#pragma once
// The rules of the game's web window and of the service's notices, as pure functions over text,
// flags and times (no process, no window), so each rule can be tried on its own:
//   - the address of each page of the service's site (registration, records, index);
//   - ShowServiceNotice's decisions: the one-time message and when the index page is due;
//   - WebWindowRules: when the window's exit button is enabled and its red panel shown (the
//     first page never enables it, a later page or the 20-second timer does);
//   - whether a page opens in the game's own web window or in the desktop's browser.
// TF_Web (tf_web.h) carries them out.
#include <cstdint>
#include <string>
#include <string_view>

namespace game::web {

// The pages of the service's site, under the same base address as its scripts.
enum class WebPage {
  Registration,              // registro.php, from the options and log-in windows
  RegistrationFromQuestion,  // registro.php?publi=n, from the "no such user" question
  Records,                   // jugadores.php?publi=n, the menu's records item
  Index,                     // index.php with the form data PG=si, when a notice asks for it
};

struct PageRequest {
  std::string url;
  std::string postData;        // sent as application/x-www-form-urlencoded; empty: a plain request
  bool exitDisabled = false;   // the exit button waits (for the first 20 seconds, or a later page)
};

// `baseUrl` is the service's base address ending in "/" (WebService::BaseUrl).
PageRequest PageFor(WebPage page, std::string_view baseUrl);
// The address the desktop's browser gets for a page when the game's own window cannot open: it
// cannot post, so the form data travels as the query.
std::string BrowserAddress(const PageRequest& request);

// ---- ShowServiceNotice ----

// The 20 "#"-ended fields of a notice of the service, trimmed. False for a notice that is not
// made of such fields (fewer than the seven this game reads): it is ignored.
bool ReadNoticeFields(std::string_view notice, std::string (&fields)[20]);

// Date and time as the settings keep them: days since 30 December 1899, the fraction the time.
double DateTimeFromUnix(int64_t unixSeconds);

struct NoticeDecision {
  // The one-time message (field 7 with field 6 as its identifier, when that differs from UltMsg).
  bool showMessage = false;
  std::string newUltMsg;       // to store as UltMsg when showMessage
  std::string message;         // "|" turned into line breaks; the text before "[" when there is a link
  bool hasLink = false;
  std::string link;            // between "[" and "]", trimmed: asks "si"/"no", "si" downloads and quits
  // The index page.
  bool storeAccess = false;    // store `newAccess` as UltAcceso2
  double newAccess = 0;
  bool openIndex = false;      // open the index page (exit button disabled), then show `indexText`
  std::string indexText;       // field 5, "|" turned into line breaks
};

// What a notice asks for, given the settings' UltMsg and UltAcceso2 (0 when missing or not a
// number) and the time now (DateTimeFromUnix). `pageAllowed` is off for the games list and on for
// a record upload. A malformed notice asks for nothing.
NoticeDecision DecideServiceNotice(std::string_view notice, bool pageAllowed, std::string_view ultMsg,
                                   double ultAcceso2, double now);

// ---- the web window ----

class WebWindowRules {
public:
  static constexpr int64_t kExitDelayMs = 20000;   // the window's timer

  // A new window at `nowMs`. `exitDisabled`: the exit button waits; the red panel shows while it
  // does. `fromNewWindow`: made for a page that asked for a new window: the red panel stays hidden
  // and its first page already counts as a later page.
  void Create(int64_t nowMs, bool exitDisabled, bool fromNewWindow = false);
  // Before each navigation: the panel hides, except for the window's first page.
  void BeforeNavigate();
  // The top document of a page is complete: unless it is the first page, the exit button is
  // enabled and the panel hidden. From then on no page is the first.
  void DocumentComplete();
  // The timer: 20 seconds after the window was made the exit button is enabled.
  void Tick(int64_t nowMs);
  // The exit button or Escape: true (and closing) when the button is enabled; nothing otherwise.
  bool ExitPressed();

  bool ExitEnabled() const { return exitEnabled_; }
  bool PanelShown() const { return panelShown_; }
  bool FirstPage() const { return firstPage_; }
  bool Closing() const { return closing_; }

private:
  int64_t createdMs_ = 0;
  bool exitEnabled_ = true;
  bool panelShown_ = false;
  bool firstPage_ = true;
  bool closing_ = false;
};

// Where a page can be shown.
enum class WebEngine { Window, Browser };
struct EngineCheck {
  bool helperInstalled = false;   // skarnid-web beside the game, executable
  bool realDisplay = false;       // the game runs on a desktop's display (not SDL's dummy driver)
  bool helperFailed = false;      // the helper said it cannot start, ended, or never became ready
};
WebEngine ChooseWebEngine(const EngineCheck& check);

}  // namespace game::web
