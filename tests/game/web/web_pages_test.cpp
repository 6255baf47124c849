/*
 * Tests the pure rules behind the web pages: each page's address, form data and exit rule, the
 * browser fallback address, the service notice decision (a one-time message and a recurring index
 * page), the web window's exit button timing, and the choice between the window and the browser.
 * Each rule is driven by a table of cases. The notice schedule is also replayed hour by hour over
 * twenty days, with the stored access date fed back as a caller would.
 */
#include "game/web/web_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game::web;

namespace {

// BrowserAddress moves postData into the query: it adds ? when the address has no query and &
// after an existing one, as the last check shows.
TEST(WebPages, EachPageHasItsAddressFormDataAndExitRule) {
  struct Case {
    WebPage page;
    const char* url;
    const char* post;
    bool exitDisabled;
    const char* inBrowser;
  };
  const std::string base = "http://127.0.0.1:8080/skarnid/online/";
  const Case cases[] = {
      {WebPage::Registration, "registro.php", "", false, "registro.php"},
      {WebPage::RegistrationFromQuestion, "registro.php?publi=n", "", false, "registro.php?publi=n"},
      {WebPage::Records, "jugadores.php?publi=n", "", false, "jugadores.php?publi=n"},
      // The index page posts PG=si; a browser cannot be made to post, so it gets it as the query.
      {WebPage::Index, "index.php", "PG=si", true, "index.php?PG=si"},
  };
  for (const Case& c : cases) {
    const PageRequest r = PageFor(c.page, base);
    EXPECT_EQ(r.url, base + c.url);
    EXPECT_EQ(r.postData, c.post) << c.url;
    EXPECT_EQ(r.exitDisabled, c.exitDisabled) << c.url;
    EXPECT_EQ(BrowserAddress(r), base + c.inBrowser);
  }
  EXPECT_EQ(BrowserAddress({"http://h/p.php?a=1", "PG=si", true}), "http://h/p.php?a=1&PG=si");
}

// Field n (1-based) of a notice of 20 fields.
std::string Notice(std::initializer_list<std::pair<int, std::string>> set) {
  // Unset fields stay empty, and every field, the last one included, ends in #, so a notice always
  // has twenty # signs. For example, {{6, "m7"}} gives five #, then m7#, then fourteen #.
  std::string f[20];
  for (const auto& [n, text] : set) f[n - 1] = text;
  std::string out;
  for (const std::string& field : f) out += field + "#";
  return out;
}

TEST(ServiceNotice, TheOneTimeMessageShowsOnceAndMayCarryADownloadLink) {
  struct Case {
    const char* name;
    std::string notice;
    std::string ultMsg;
    bool show;
    std::string id;
    std::string message;
    std::string link;
  };
  // Field 6 is the message id and field 7 its text. Fields are trimmed and | becomes a line break.
  // A [ starts a link that runs to ] or to the end of the text. A reply of only six fields shows
  // nothing, even with a new id.
  const std::vector<Case> cases = {
      {"new message", Notice({{6, "m7"}, {7, "hola|mundo"}}), "m6", true, "m7", "hola\nmundo", ""},
      {"already shown", Notice({{6, "m7"}, {7, "hola"}}), "m7", false, "", "", ""},
      {"no text", Notice({{6, "m8"}, {7, ""}}), "m7", false, "", "", ""},
      {"blanks around fields", Notice({{6, " m8 "}, {7, " hola "}}), "m8", false, "", "", ""},
      {"first message ever", Notice({{6, "1"}, {7, "bienvenido"}}), "", true, "1", "bienvenido", ""},
      {"with a link", Notice({{6, "v2"}, {7, "version nueva|descargar? [ http://h/get ]"}}), "", true, "v2",
       "version nueva\ndescargar? ", "http://h/get"},
      {"link never closed", Notice({{6, "v3"}, {7, "x [http://h/a"}}), "", true, "v3", "x ", "http://h/a"},
      {"six fields only", "0#0#0#24#texto#m9#", "", false, "", "", ""},
      {"not a notice", "hola", "", false, "", "", ""},
      {"empty", "", "", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // The index page is not allowed and nothing is stored, so only the one-time message is decided
    // here.
    const NoticeDecision d = DecideServiceNotice(c.notice, false, c.ultMsg, 0, 46000);
    EXPECT_EQ(d.showMessage, c.show) << c.name;
    if (!c.show) continue;
    EXPECT_EQ(d.newUltMsg, c.id) << c.name;
    EXPECT_EQ(d.message, c.message) << c.name;
    EXPECT_EQ(d.hasLink, !c.link.empty()) << c.name;
    EXPECT_EQ(d.link, c.link) << c.name;
  }
}

TEST(ServiceNotice, TheIndexPageIsDueFifteenDaysAndAnIntervalAfterTheFirstNoticeThenOncePerInterval) {
  // A notice with field 4 = 24 every hour for 20 days, with UltAcceso2 kept as the decisions say.
  const std::string notice = Notice({{4, "24"}, {5, "mira|esto"}});
  const double start = DateTimeFromUnix(20833LL * 86400);   // a whole day: the times add up exactly
  double stored = 0;
  std::vector<int> shownAtHour;
  for (int hour = 0; hour <= 20 * 24; ++hour) {
    const NoticeDecision d = DecideServiceNotice(notice, true, "", stored, start + hour / 24.0);
    // Storing only when storeAccess is set mirrors how a caller keeps UltAcceso2. The first call
    // stores a date fifteen days ahead.
    if (d.storeAccess) stored = d.newAccess;
    if (d.openIndex) {
      shownAtHour.push_back(hour);
      EXPECT_EQ(d.indexText, "mira\nesto");
    }
  }
  // First at 15 days + 24 hours (the first hour after it), then every 24 hours and a bit.
  ASSERT_GE(shownAtHour.size(), 3u);
  // Hour 0 stores start + 15 days, and the 24-hour interval puts the boundary at hour 384. The
  // page opens only once the interval is exceeded, so the first opening is at hour 385. Each
  // opening stores the current time, so later ones come 24 or 25 hours apart, and at most four fit
  // by hour 480.
  EXPECT_EQ(shownAtHour[0], 16 * 24 + 1);
  for (size_t i = 1; i < shownAtHour.size(); ++i) {
    EXPECT_GE(shownAtHour[i] - shownAtHour[i - 1], 24);   // at most once a day
    EXPECT_LE(shownAtHour[i] - shownAtHour[i - 1], 25);
  }
  EXPECT_LE(shownAtHour.size(), 4u);
}

TEST(ServiceNotice, TheIndexPageNeedsAPageAllowedNoticeWithAnInterval) {
  struct Case {
    const char* name;
    std::string field4;
    bool pageAllowed;
    double stored;
    bool storeAccess;
    double newAccess;
    bool open;
  };
  const double now = 46000.5;
  // Field 4 is the interval in hours. If the page is not allowed, or the interval is 0 or not a
  // number, nothing is decided. A zero stored date only schedules now + 15, and a future one
  // waits. Once the interval has passed (now - 1.5 is 36 hours ago, now - 0.1 is 2.4 hours ago),
  // the page opens and now is stored.
  const std::vector<Case> cases = {
      {"games list", "24", false, 0, false, 0, false},
      {"interval 0: never", "0", true, 0, false, 0, false},
      {"interval not a number", "x", true, 0, false, 0, false},
      {"first notice", "24", true, 0, true, now + 15, false},
      {"not yet due", "24", true, now - 0.5, false, 0, false},
      {"due", "24", true, now - 1.5, true, now, true},
      {"due after 2 hours", "2", true, now - 0.1, true, now, true},
      {"stored in the future", "24", true, now + 3, false, 0, false},
  };
  for (const Case& c : cases) {
    const NoticeDecision d = DecideServiceNotice(Notice({{4, c.field4}, {5, "texto"}}), c.pageAllowed, "", c.stored, now);
    EXPECT_EQ(d.storeAccess, c.storeAccess) << c.name;
    if (c.storeAccess) EXPECT_DOUBLE_EQ(d.newAccess, c.newAccess) << c.name;
    EXPECT_EQ(d.openIndex, c.open) << c.name;
    EXPECT_FALSE(d.showMessage) << c.name;
  }
  EXPECT_DOUBLE_EQ(DateTimeFromUnix(0), 25569);   // 1 January 1970 in the settings' days
}

// The web window's exit button and red panel through a sequence of events at given times (ms):
// N before a navigation, L a top document complete, T the timer, X the exit button or Escape.
TEST(WebWindowRules, TheExitButtonWaitsForALaterPageOrTwentySeconds) {
  struct Event {
    char what;
    int64_t at;
    bool exitEnabled;   // after the event
    bool panel;
  };
  struct Case {
    const char* name;
    bool exitDisabled;
    bool fromNewWindow;
    std::vector<Event> events;
    bool closesAtLastEvent;
  };
  const std::vector<Case> cases = {
      {"index page loaded at once: Escape does nothing until 20 s",
       true, false,
       {{'N', 0, false, true}, {'L', 300, false, true}, {'X', 5000, false, true}, {'T', 19999, false, true},
        {'T', 20000, true, false}, {'X', 20001, true, false}},
       true},
      {"index page, a link followed and loaded first",
       true, false,
       {{'N', 0, false, true}, {'L', 500, false, true}, {'N', 3000, false, false}, {'L', 3500, true, false},
        {'X', 3600, true, false}},
       true},
      {"a page that never completes is left after 20 s",
       true, false,
       {{'N', 0, false, true}, {'T', 10000, false, true}, {'T', 25000, true, false}, {'X', 25001, true, false}},
       true},
      {"registration page: left at any time", false, false, {{'N', 0, true, false}, {'X', 10, true, false}}, true},
      {"a page's new window: its first page counts as a later one",
       true, true,
       {{'X', 0, false, false}, {'N', 0, false, false}, {'L', 800, true, false}, {'X', 900, true, false}},
       true},
      {"a new window that never loads", true, true, {{'T', 19000, false, false}, {'X', 19500, false, false}}, false},
  };
  for (const Case& c : cases) {
    WebWindowRules rules;
    // The window is created at time 0, so Tick(at) counts from creation. With exitDisabled, exit
    // unlocks at 20000 ms (19999 is still locked) or when a page completes after a later
    // navigation. The red panel goes with that later navigation or with the unlock. A new window
    // starts with no panel, and its first completed page unlocks exit.
    rules.Create(0, c.exitDisabled, c.fromNewWindow);
    bool closes = false;
    for (const Event& e : c.events) {
      // Only T passes its time to the rules; for the other events, at just labels a failure.
      switch (e.what) {
        case 'N': rules.BeforeNavigate(); break;
        case 'L': rules.DocumentComplete(); break;
        case 'T': rules.Tick(e.at); break;
        // closes keeps only the last press, so an early refused press does not count if a later
        // one closes.
        case 'X': closes = rules.ExitPressed(); break;
      }
      EXPECT_EQ(rules.ExitEnabled(), e.exitEnabled) << c.name << ", event " << e.what << " at " << e.at;
      EXPECT_EQ(rules.PanelShown(), e.panel) << c.name << ", event " << e.what << " at " << e.at;
    }
    EXPECT_EQ(closes, c.closesAtLastEvent) << c.name;
    EXPECT_EQ(rules.Closing(), c.closesAtLastEvent) << c.name;
  }
}

TEST(WebEngineChoice, OnlyAnInstalledHelperOnADesktopDisplayThatStartedShowsTheWindow) {
  struct Case {
    bool installed, display, failed;
    WebEngine engine;
  };
  const Case cases[] = {
      {true, true, false, WebEngine::Window},  {false, true, false, WebEngine::Browser},
      {true, false, false, WebEngine::Browser}, {true, true, true, WebEngine::Browser},
      {false, false, true, WebEngine::Browser},
  };
  // The window is chosen only when the helper is installed, a desktop display exists and the
  // helper has not failed; every other case goes to the browser.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseWebEngine({c.installed, c.display, c.failed}), c.engine)
        << c.installed << c.display << c.failed;
}

}  // namespace
