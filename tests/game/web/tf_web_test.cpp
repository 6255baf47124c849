// TF_Web without a web window: when no engine can show the page it goes to the desktop's browser
// (with the form data as its query) and the player is told so, whether the helper is missing,
// the game has no desktop display, or the helper itself finds no display.
#include "game/web/tf_web.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation.h"

namespace {

const std::string kHelper = SKARNID_DIST_DIR "/skarnid-web";
const std::string kBase = "http://127.0.0.1:1/skarnid/online/";

struct Seen {
  std::vector<std::string> opened, notices;
};

game::WebWindowContext Context(platform::Automation& automation, Seen& seen, std::string helper, bool display) {
  game::WebWindowContext c{automation, std::move(helper), display};
  c.browserText = "en el navegador";
  c.openInBrowser = [&seen](const std::string& url) {
    seen.opened.push_back(url);
    return true;
  };
  c.notify = [&seen](const std::string& text) { seen.notices.push_back(text); };
  return c;
}

TEST(WebWindowFallback, WithoutHelperOrDesktopDisplayThePageOpensInTheBrowserWithANotice) {
  struct Case {
    const char* name;
    std::string helper;
    bool display;
  };
  const Case cases[] = {{"no helper", "/nonexistent/skarnid-web", true},
                        {"no desktop display", kHelper, false},
                        {"no helper named", "", true}};
  for (const Case& c : cases) {
    platform::Automation automation;
    Seen seen;
    game::TF_Web web(Context(automation, seen, c.helper, c.display));
    web.Open(game::web::PageFor(game::web::WebPage::Index, kBase));
    EXPECT_FALSE(web.IsOpen()) << c.name;
    EXPECT_EQ(seen.opened, std::vector<std::string>{kBase + "index.php?PG=si"}) << c.name;
    EXPECT_EQ(seen.notices, std::vector<std::string>{"en el navegador"}) << c.name;
  }
}

TEST(WebWindowFallback, AHelperThatFindsNoDisplayHandsThePageToTheBrowserOnceTheGameMayTell) {
  if (access(kHelper.c_str(), X_OK) != 0) GTEST_SKIP() << "skarnid-web is not built (WebKitGTK missing)";
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");   // the helper inherits the environment: GTK finds no display
  unsetenv("WAYLAND_DISPLAY");
  platform::Automation automation;
  Seen seen;
  {
    game::TF_Web web(Context(automation, seen, kHelper, true));
    web.Open(game::web::PageFor(game::web::WebPage::Records, kBase));
    EXPECT_TRUE(web.IsOpen());   // while the helper starts
    for (int i = 0; i < 1000 && seen.opened.empty(); ++i) {
      web.Poll(false);   // inside a modal window: no notice yet
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(web.IsOpen());
    EXPECT_EQ(seen.opened, std::vector<std::string>{kBase + "jugadores.php?publi=n"});
    EXPECT_TRUE(seen.notices.empty());
    web.Poll(true);
    EXPECT_EQ(seen.notices, std::vector<std::string>{"en el navegador"});
    // From now on the browser answers at once.
    web.Open(game::web::PageFor(game::web::WebPage::Registration, kBase));
    EXPECT_EQ(seen.opened.back(), kBase + "registro.php");
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
