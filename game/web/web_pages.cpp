/*
 * Pure rules for the web pages and the service's notices. PageFor and BrowserAddress build
 * addresses. ReadNoticeFields splits a '#'-ended notice, and DecideServiceNotice weighs it against
 * the stored settings, with times in the day counts DateTimeFromUnix gives. WebWindowRules tracks
 * the exit button and the panel across Create, navigation events and Tick, and ChooseWebEngine
 * picks window or browser.
 */
#include "game/web/web_pages.h"

#include "game/web/web_reply.h"
#include "platform/text.h"

namespace game::web {
namespace {

constexpr double kUnixEpochDay = 25569;        // 1 January 1970 in days since 30 December 1899
constexpr double kFirstShowingDelayDays = 15;  // the index page is first due 15 days after the first notice

std::string LineBreaks(std::string_view text) { return platform::ReplaceAll(text, "|", "\n"); }

}  // namespace

PageRequest PageFor(WebPage page, std::string_view baseUrl) {
  const std::string base(baseUrl);
  switch (page) {
    case WebPage::Registration:
      return {base + "registro.php", "", false};
    case WebPage::RegistrationFromQuestion:
      return {base + "registro.php?publi=n", "", false};
    case WebPage::Records:
      return {base + "jugadores.php?publi=n", "", false};
    case WebPage::Index:
      return {base + "index.php", "PG=si", true};
  }
  return {};
}

std::string BrowserAddress(const PageRequest& request) {
  if (request.postData.empty()) return request.url;
  // Example: "b/index.php" with "PG=si" gives "b/index.php?PG=si"; an address that already has '?'
  // gets "&PG=si".
  return request.url + (request.url.find('?') == std::string::npos ? "?" : "&") + request.postData;
}

bool ReadNoticeFields(std::string_view notice, std::string (&fields)[20]) {
  size_t start = 0;
  int count = 0;
  // Only '#'-ended pieces count: text after the last '#' is dropped, and anything past the
  // twentieth field is ignored.
  for (; count < 20; ++count) {
    const size_t end = notice.find('#', start);
    if (end == std::string_view::npos) break;
    fields[count] = platform::Trim(notice.substr(start, end - start));
    start = end + 1;
  }
  // Fields that were not read are cleared even when the notice is rejected.
  for (int i = count; i < 20; ++i) fields[i].clear();
  return count >= 7;
}

// Example: Unix 0 gives 25569.0; 43200 seconds gives 25569.5.
double DateTimeFromUnix(int64_t unixSeconds) { return kUnixEpochDay + static_cast<double>(unixSeconds) / 86400.0; }

NoticeDecision DecideServiceNotice(std::string_view notice, bool pageAllowed, std::string_view ultMsg,
                                   double ultAcceso2, double now) {
  NoticeDecision d;
  std::string f[20];
  if (!ReadNoticeFields(notice, f)) return d;
  // Field 6: the one-time message's identifier; field 7: the message, perhaps with "[link]".
  if (f[5] != ultMsg && !f[6].empty()) {
    d.showMessage = true;
    d.newUltMsg = f[5];
    const std::string text = LineBreaks(f[6]);
    const size_t open = text.find('[');
    // With no '[' the whole text stays, since substr to npos keeps it all.
    d.message = text.substr(0, open);
    if (open != std::string::npos) {
      d.hasLink = true;
      const size_t close = text.find(']', open + 1);
      // A '[' without ']' takes the rest of the text as the link.
      d.link = platform::Trim(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
  }
  // Field 4: hours between two showings of the index page; 0 or not a number: never.
  int hours = 0;
  // Returning here keeps the message decision already made.
  if (!pageAllowed || !ReadInteger(f[3], hours) || hours == 0) return d;
  double last = ultAcceso2;
  if (last == 0) {
    // With no stored time, the first showing is set 15 days ahead and stored, so the check below
    // cannot pass now.
    last = now + kFirstShowingDelayDays;
    d.storeAccess = true;
    d.newAccess = last;
  }
  // Example: hours 48, now 45000.0, last 44997.5: 45000 - 2 = 44998 > 44997.5, so the page opens
  // and now is stored.
  if (now - hours / 24.0 > last) {
    d.storeAccess = true;
    d.newAccess = now;
    d.openIndex = true;
    d.indexText = LineBreaks(f[4]);
  }
  return d;
}

void WebWindowRules::Create(int64_t nowMs, bool exitDisabled, bool fromNewWindow) {
  createdMs_ = nowMs;
  exitEnabled_ = !exitDisabled;
  // The panel shows only while exit waits, and never for a window made from a new-window request.
  panelShown_ = exitDisabled && !fromNewWindow;
  firstPage_ = !fromNewWindow;
  closing_ = false;
}

void WebWindowRules::BeforeNavigate() {
  if (!firstPage_) panelShown_ = false;
}

void WebWindowRules::DocumentComplete() {
  // The first document's completion only clears firstPage_; the next completion is the one that
  // enables exit.
  if (!firstPage_) {
    exitEnabled_ = true;
    panelShown_ = false;
  }
  firstPage_ = false;
}

void WebWindowRules::Tick(int64_t nowMs) {
  // Example: created at 1000 ms, a tick at 21000 ms enables exit; one at 20999 does not.
  if (nowMs - createdMs_ >= kExitDelayMs) {
    exitEnabled_ = true;
    panelShown_ = false;
  }
}

bool WebWindowRules::ExitPressed() {
  if (!exitEnabled_) return false;
  // closing_ stays set until the next Create.
  closing_ = true;
  return true;
}

WebEngine ChooseWebEngine(const EngineCheck& check) {
  return check.helperInstalled && check.realDisplay && !check.helperFailed ? WebEngine::Window : WebEngine::Browser;
}

}  // namespace game::web
