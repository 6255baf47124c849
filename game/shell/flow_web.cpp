// The game flow's web window and the service's notices (game/web/tf_web.h, web_pages.h).
#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <string_view>

#include "game/frontend/language.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/web/tf_web.h"
#include "game/web/web_service.h"
#include "platform/http.h"
#include "platform/ini.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace game {
namespace {

constexpr int kServiceProbeMs = 3000;

// The game shows on a desktop's display, where a window of another program can stand over it.
bool OnDesktopDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver ? driver : "";
  if (name == "x11") return std::getenv("DISPLAY") != nullptr;
  if (name == "wayland") return std::getenv("WAYLAND_DISPLAY") != nullptr;
  return false;
}

// Whether the web service answers at all (any HTTP reply will do): with nothing there the web
// window would only show an empty black page.
bool ServiceAnswers(const std::string& url) {
  platform::HttpOptions options;
  options.connectTimeoutMs = options.readTimeoutMs = kServiceProbeMs;
  options.maxBodyBytes = 1u << 20;
  return platform::HttpGet(url, options).status != 0;
}

}  // namespace

void GameFlow::OpenWebPage(web::WebPage page) {
  const std::string base = Web().BaseUrl();
  if (!ServiceAnswers(base)) {
    // The first line of m38: the service does not answer, try again later.
    Trace("web_unreachable", base);
    if (const Language* language = w_.Lang()) w_.ShowMessage(platform::Split(language->Message("m38"), '\n').front());
    return;
  }
  if (!webWindow_) {
    WebWindowContext context{w_.Automation(), platform::ExecutableFolder() + "/skarnid-web"};
    context.automationScript = w_.Automation().Options().webScript;
    context.gameWindowRect = [this](int& x, int& y, int& w, int& h) {
      if (SDL_Window* window = w_.DXDraw.Window()) {
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
      }
    };
    context.cursor = &w_.Cursor;
    context.notify = [this](const std::string& text) { w_.ShowMessage(text); };
    context.windowGone = [this] {
      if (SDL_Window* window = w_.DXDraw.Window()) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
      }
    };
    webWindow_ = std::make_unique<TF_Web>(std::move(context));
  }
  // The look follows the settings and the language of now.
  WebWindowContext& look = webWindow_->Context();
  look.realDisplay = OnDesktopDisplay();
  look.wide = w_.Config.Pantalla.Panoramico;
  look.translucent = w_.Config.Pantalla.VTransparentes;
  if (const Language* language = w_.Lang()) {
    look.exitCaption = language->Button(6);
    look.browserText = language->Message("m107");
  }
  webWindow_->Open(web::PageFor(page, base));
}

bool GameFlow::WebWindowOpen() const { return webWindow_ && webWindow_->IsOpen(); }

void GameFlow::WebWindowStep(bool mayNotify) {
  if (webWindow_) webWindow_->Poll(mayNotify);
}

void GameFlow::ShowServiceNotice(const std::string& notice, bool pageAllowed) {
  platform::IniFile* ini = w_.Ini();
  MessageWindows* messages = w_.TF_Mensaje();
  const Language* language = w_.Lang();
  if (!ini || !messages || !language) return;
  const double now = web::DateTimeFromUnix(std::time(nullptr));
  const web::NoticeDecision d =
      web::DecideServiceNotice(notice, pageAllowed, ini->ReadString("Configuracion", "UltMsg", ""),
                               ini->ReadFloat("Configuracion", "UltAcceso2", 0), now);
  w_.Automation().TraceEvent("service_notice", {{"message", d.showMessage}, {"index", d.openIndex}});
  if (d.showMessage) {
    ini->WriteString("Configuracion", "UltMsg", d.newUltMsg);
    ini->Save();
    if (!d.hasLink) {
      messages->ShowMessageBox(d.message, "", language->Button(1), "");
    } else if (messages->ShowMessageBox(d.message, language->Button(3), "", language->Button(4)) == 1) {
      messages->ShowWaitBox(language->Message("m62"));
      w_.Automation().TraceEvent("web_link", {{"url", d.link}});
      platform::OpenUrl(d.link);
      w_.ExitConfirmed = w_.Frame.Quitting = true;
      return;
    }
  }
  if (d.storeAccess) {
    ini->WriteFloat("Configuracion", "UltAcceso2", d.newAccess);
    ini->Save();
  }
  if (d.openIndex) {
    // The text comes first: the game's message window would lie under the web window.
    if (!d.indexText.empty()) messages->ShowMessageBox(d.indexText, "", language->Button(1), "");
    OpenWebPage(web::WebPage::Index);
  }
}

}  // namespace game
