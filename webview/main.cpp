// skarnid-web: the web engine of the game's web window, in a process of its own so that GTK and
// WebKit never enter the game's process. The game starts it with one end of a local stream
// socket and speaks the line protocol of web_protocol.h; this program draws the window (the
// page, the exit button, the red panel and the animated strip along the bottom), reports what
// the page does, and obeys. It ends when the game says so, when the socket closes, or when the
// game dies.
//
//   skarnid-web --fd N [--automation FILE]
//
// --automation runs a script of steps against the window, one step after the other, for tests
// (docs/web.md): wait-load TEXT, wait-js CODE, js CODE, snapshot FILE, click-exit, escape,
// wait-closed, sleep MS. Each step's result goes to the game as an "auto" line.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/line_reader.h"
#include "webview/page_rules.h"
#include "webview/web_protocol.h"

namespace {

// Layout in pixels: the page sits 4 from the top and is 424 high, and the button row starts 3
// below it at 431, so a 26-high button ends at 457 of the 460-high window.
constexpr int kHeight = 460, kViewTop = 4, kViewHeight = 424;
constexpr int kButtonWidth = 96, kButtonHeight = 26, kPanelWidth = 26, kStripHeight = 20;
// kStepTimeoutMs bounds each automation step, kPollMs is PollStep's period, and kSnapshotDelayMs
// is the wait between a snapshot step and reading the screen.
constexpr int kStepTimeoutMs = 30000, kPollMs = 250, kSnapshotDelayMs = 400;
// The number of lights across the strip; DrawStrip spaces them evenly over its width.
constexpr int kStripDots = 24;

// All the state of the process: at most one window, whose widget pointers DestroyWindow clears
// together, the socket to the game, the strip animation, and the progress of the automation
// script.
struct App {
  int fd = -1;
  // OnSocket feeds each read into it and handles every line that Take returns.
  platform::LineReader reader;
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* exitButton = nullptr;
  GtkWidget* panel = nullptr;
  GtkWidget* strip = nullptr;
  // Set while DestroyWindow tears the window down, so that OnFocusOut does not bring back a window
  // that is going away.
  bool closing = false;
  bool panelShown = false;
  bool animating = false;
  // Ticks of the strip timer since the last Animate call; DrawStrip turns it into the comet's
  // position.
  int animFrame = 0;
  // Id of the 60 ms strip timer, 0 when none runs.
  guint animTimer = 0;
  // The automation script.
  std::vector<std::string> script;
  // Index of the script line being run; it is also the step number in each auto report.
  size_t step = 0;
  bool scriptRunning = false;
  std::string waitLoad;          // wait-load: the text the next loaded address must hold
  std::string waitJs;            // wait-js: the expression polled until it is true
  // wait-closed: the step ends once app.window is null.
  bool waitClosed = false;
  // Monotonic time, in microseconds, after which a waiting step fails as timed out.
  gint64 deadline = 0;
  // The PollStep timer; PollStep zeroes it when it stops because the script is no longer running.
  guint stepTimer = 0;
};

// A single instance, because the callbacks here are connected with no user data and reach all
// state through it.
App app;

// Loops because send may take only part of the line. MSG_NOSIGNAL, together with the ignored
// SIGPIPE, turns a closed socket into an error return, which quits the main loop.
void Send(const std::string& command, std::vector<std::string> fields = {}) {
  const std::string line = webview::Encode({command, std::move(fields)});
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = send(app.fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      gtk_main_quit();   // the game is gone
      return;
    }
    done += static_cast<size_t>(n);
  }
}

// webkit_web_view_get_uri may return null; callers get an empty string instead.
std::string UriOf(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

// ---- the look ----

void ApplyStyle() {
  // Added for the whole screen, so every window and button of this process takes this look; once
  // added, the provider is released here.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "window, #background { background-color: #000000; }"
                                  "button { background-image: none; background-color: #181830; color: #ffffff;"
                                  "  border: 1px solid #6060a0; border-radius: 0; font-family: Verdana, sans-serif;"
                                  "  font-size: 11pt; padding: 0; box-shadow: none; text-shadow: none; }"
                                  "button:hover { background-color: #2a2a58; }"
                                  "button:disabled { color: #707070; border-color: #404040; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// The animated strip: a row of lights, a bright comet running along it while a page loads.
gboolean DrawStrip(GtkWidget* widget, cairo_t* cr, gpointer) {
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.06);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  const double gap = static_cast<double>(w) / kStripDots;
  // head runs from 0 to kStripDots + 5 and then wraps, so the comet leaves the right end
  // completely before it starts again at the left.
  const int head = app.animFrame % (kStripDots + 6);
  for (int i = 0; i < kStripDots; ++i) {
    double glow = 0.15;
    // A light is lit only while a page loads and while 0 <= head - i < 6. With head 10, light 10
    // glows 1.0, light 9 0.84, and so on down to light 5 at 0.2; all other lights stay at 0.15.
    if (app.animating && i <= head && head - i < 6) glow = 1.0 - (head - i) * 0.16;
    const double cx = gap * (i + 0.5), cy = h / 2.0;
    // Size and brightness grow with glow: at 0.15 the radius is 3.3, at 1.0 it is 5.
    cairo_set_source_rgba(cr, 0.2 * glow, 0.8 * glow + 0.1, 1.0 * glow + 0.2, 1.0);
    cairo_arc(cr, cx, cy, 3.0 + 2.0 * glow, 0, 2 * M_PI);
    cairo_fill(cr);
    // A small highlight up and to the left of each light, fading with its glow.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6 * glow);
    cairo_arc(cr, cx - 1, cy - 1, 1.2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // TRUE: the whole strip has been drawn, so GTK stops further draw handlers.
  return TRUE;
}

// The red panel: an hour-glass on red, while the exit button waits.
gboolean DrawPanel(GtkWidget* widget, cairo_t* cr, gpointer) {
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cr, 0.75, 0.05, 0.05);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1.0, 0.35, 0.35);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The hour-glass fits in the middle 40% of the width and 60% of the height: two triangles meet
  // at m, both are outlined, and only the lower one is filled.
  const double l = w * 0.3, r = w * 0.7, t = h * 0.2, b = h * 0.8, m = h * 0.5;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, l, t);
  cairo_line_to(cr, r, t);
  cairo_line_to(cr, w * 0.5, m);
  cairo_line_to(cr, r, b);
  cairo_line_to(cr, l, b);
  cairo_line_to(cr, w * 0.5, m);
  cairo_close_path(cr);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_move_to(cr, w * 0.5, m);
  cairo_line_to(cr, r - 1, b - 1);
  cairo_line_to(cr, l + 1, b - 1);
  cairo_close_path(cr);
  cairo_fill(cr);
  return TRUE;
}

// The window's outline, as the game's own windows have it.
gboolean DrawOutline(GtkWidget* widget, cairo_t* cr, gpointer) {
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cr, 96 / 255.0, 96 / 255.0, 160 / 255.0);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_stroke(cr);
  // Connected after the default handler, it draws over what the event box and its children drew;
  // FALSE lets any later handler run.
  return FALSE;
}

// Runs every 60 ms until Animate(false) removes it.
gboolean AnimateStrip(gpointer) {
  ++app.animFrame;
  if (app.strip) gtk_widget_queue_draw(app.strip);
  return G_SOURCE_CONTINUE;
}

// Each call restarts the comet at the left, both when a load starts and when it ends. A timer is
// added only while animTimer is 0, so at most one runs.
void Animate(bool on) {
  app.animating = on;
  app.animFrame = 0;
  if (on && !app.animTimer) app.animTimer = g_timeout_add(60, AnimateStrip, nullptr);
  if (!on && app.animTimer) {
    g_source_remove(app.animTimer);
    app.animTimer = 0;
  }
  if (app.strip) gtk_widget_queue_draw(app.strip);
}

// panelShown is kept even when there is no window, since OnLoadChanged reads it; the widget is
// touched only if it exists.
void ShowPanel(bool on) {
  app.panelShown = on;
  if (app.panel) gtk_widget_set_visible(app.panel, on);
}

// ---- the automation script ----

void RunNextStep();

// The auto line carries the step index, the step word, ok or fail, and a free text.
void Report(const std::string& step, bool ok, const std::string& text) {
  Send("auto", {std::to_string(app.step), step, ok ? "ok" : "fail", text});
}

// Every step ends here exactly once. The wait fields are cleared first, so PollStep and
// OnLoadChanged stop matching against it. A failed step stops the script and sends a done/fail
// line. Otherwise the next step starts from an idle callback rather than inside the handler that
// ended this one.
void EndStep(const std::string& step, bool ok, const std::string& text) {
  app.waitLoad.clear();
  app.waitJs.clear();
  app.waitClosed = false;
  Report(step, ok, text);
  if (!ok) {
    app.scriptRunning = false;
    Send("auto", {std::to_string(app.step), "done", "fail", "after a failed step"});
    return;
  }
  ++app.step;
  g_idle_add(
      [](gpointer) {
        RunNextStep();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// jsc_value_to_string returns a newly allocated string, which is freed here; a null value gives an
// empty text.
std::string JsValueText(JSCValue* value) {
  if (!value) return "";
  char* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// done travels as the async callback's user-data pointer, so it must be a plain function; that is
// why every lambda passed here captures nothing. It receives either the result text or the error
// message.
void Evaluate(const std::string& code, void (*done)(bool ok, const std::string& text)) {
  if (!app.view) {
    done(false, "no window");
    return;
  }
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(app.view), code.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto finish = reinterpret_cast<void (*)(bool, const std::string&)>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          finish(false, error ? error->message : "script failed");
          if (error) g_error_free(error);
          return;
        }
        finish(true, JsValueText(value));
        g_object_unref(value);
      },
      reinterpret_cast<gpointer>(done));
}

// Reads the whole screen through the root window, not only this window, so anything covering it is
// in the picture. detail receives the file and size, or the error.
bool SaveScreen(const std::string& file, std::string& detail) {
  GdkWindow* root = gdk_get_default_root_window();
  const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
  if (!picture) {
    detail = "the screen could not be read";
    return false;
  }
  GError* error = nullptr;
  const bool ok = gdk_pixbuf_save(picture, file.c_str(), "png", &error, nullptr);
  if (!ok) detail = error ? error->message : "not saved";
  else detail = file + " " + std::to_string(w) + "x" + std::to_string(h);
  if (error) g_error_free(error);
  g_object_unref(picture);
  return ok;
}

void PressExit(const char* why);

// Checks the waiting steps every kPollMs: their deadline, wait-js, wait-closed.
gboolean PollStep(gpointer) {
  if (!app.scriptRunning) {
    app.stepTimer = 0;
    return G_SOURCE_REMOVE;
  }
  const bool waiting = !app.waitLoad.empty() || !app.waitJs.empty() || app.waitClosed;
  // No step is waiting: the timer stays alive for later wait steps.
  if (!waiting) return G_SOURCE_CONTINUE;
  // The deadline is reset as each step starts in RunNextStep, so a wait fails after 30 s.
  if (g_get_monotonic_time() > app.deadline) {
    const std::string what = !app.waitLoad.empty() ? "wait-load" : !app.waitJs.empty() ? "wait-js" : "wait-closed";
    EndStep(what, false, "timed out");
    // EndStep with a failure has stopped the script, so the next tick removes this timer.
    return G_SOURCE_CONTINUE;
  }
  // wait-closed succeeds once DestroyWindow has cleared app.window, whether the close came from
  // the game or from a step.
  if (app.waitClosed && !app.window) EndStep("wait-closed", true, "");
  else if (!app.waitJs.empty() && app.view)
    Evaluate(app.waitJs, [](bool ok, const std::string& text) {
      if (!app.waitJs.empty() && ok && text == "true") EndStep("wait-js", true, text);
    });
  return G_SOURCE_CONTINUE;
}

void RunNextStep() {
  if (!app.scriptRunning) return;
  while (app.step < app.script.size()) {
    // Trailing CR and blanks are stripped, so a script saved with CRLF reads the same; blank lines
    // and lines starting with # are skipped.
    std::string line = app.script[app.step];
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') {
      ++app.step;
      continue;
    }
    // The step word ends at the first blank and the rest is its argument: "wait-load a b" waits
    // for an address containing "a b".
    const size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    // Every step gets a deadline, but PollStep checks it only for the wait steps.
    app.deadline = g_get_monotonic_time() + gint64(kStepTimeoutMs) * 1000;
    // The wait steps only set their field and return; PollStep or OnLoadChanged ends them later.
    if (word == "wait-load") {
      app.waitLoad = rest;
    } else if (word == "wait-js") {
      app.waitJs = rest;
    } else if (word == "wait-closed") {
      app.waitClosed = true;
    } else if (word == "js") {
      Evaluate(rest, [](bool ok, const std::string& text) { EndStep("js", ok, text); });
    } else if (word == "snapshot") {
      // The timeout callback cannot capture, so the file name is kept here; only one snapshot is
      // pending at a time because the script waits for the step to end.
      static std::string file;
      file = rest;
      g_timeout_add(kSnapshotDelayMs, [](gpointer) {
        std::string detail;
        const bool ok = SaveScreen(file, detail);
        EndStep("snapshot", ok, detail);
        return G_SOURCE_REMOVE;
      }, nullptr);
    } else if (word == "click-exit" || word == "escape") {
      const bool enabled = app.exitButton && gtk_widget_get_sensitive(app.exitButton);
      if (enabled) PressExit(word == "escape" ? "escape" : "exit");
      // A disabled exit button is no failure: the step reports "disabled" and the script goes on.
      EndStep(word, true, enabled ? "pressed" : "disabled");
    } else if (word == "sleep") {
      // A negative or unreadable number sleeps 0 ms.
      g_timeout_add(static_cast<guint>(std::max(0, std::atoi(rest.c_str()))), [](gpointer) {
        EndStep("sleep", true, "");
        return G_SOURCE_REMOVE;
      }, nullptr);
    } else {
      EndStep(word, false, "unknown step");
    }
    // Only one step is started per call; the step's own callback calls EndStep, which schedules
    // the next one.
    return;
  }
  // Reached when the script is used up, including a script that holds only blank or comment lines.
  app.scriptRunning = false;
  Send("auto", {std::to_string(app.step), "done", "ok", ""});
}

// ---- the window ----

void PressExit(const char* why) { Send(why); }

// Every widget pointer is cleared before destroying, so callbacks that run during destruction see
// no window, and closing keeps OnFocusOut from presenting it. Animate(false) removes the strip
// timer.
void DestroyWindow() {
  if (!app.window) return;
  app.closing = true;
  GtkWidget* window = app.window;
  app.window = app.view = app.exitButton = app.panel = app.strip = nullptr;
  Animate(false);
  gtk_widget_destroy(window);
  app.closing = false;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  if (app.exitButton && gtk_widget_get_sensitive(app.exitButton)) PressExit("escape");
  return TRUE;   // Escape never reaches the page
}

gboolean OnDragBackground(GtkWidget*, GdkEventButton* event, gpointer) {
  // Only a single left press starts a move; double clicks and other buttons go on to the default
  // handling.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1 || !app.window) return FALSE;
  gtk_window_begin_move_drag(GTK_WINDOW(app.window), static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                             static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

// The window stays in front: losing the focus (while not closing) brings it back.
gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer) {
  // The window is presented from an idle callback, not inside this handler, and is checked again
  // there because it may have closed in the meantime.
  if (!app.closing && app.window)
    g_idle_add([](gpointer) {
      if (app.window && !app.closing) gtk_window_present(GTK_WINDOW(app.window));
      return G_SOURCE_REMOVE;
    }, nullptr);
  return FALSE;
}

// The window manager's close: as the exit button, and only while it is enabled.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
  if (app.exitButton && gtk_widget_get_sensitive(app.exitButton)) PressExit("exit");
  // TRUE in every case: the window never closes here, and the game is only told through PressExit.
  return TRUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  const std::string uri = UriOf(view);
  if (uri == "about:blank") return;   // the page that posts a form
  if (event == WEBKIT_LOAD_STARTED) {
    Animate(true);
    Send("navigating", {uri});
  } else if (event == WEBKIT_LOAD_FINISHED) {
    // While the red panel is shown, each loaded page is scrolled to its right end.
    if (app.panelShown)
      webkit_web_view_evaluate_javascript(view, "window.scrollTo(screen.width, 0);", -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    Animate(false);
    Send("loaded", {uri});
    // wait-load matches any loaded address that contains its text.
    if (!app.waitLoad.empty() && uri.find(app.waitLoad) != std::string::npos) EndStep("wait-load", true, uri);
  }
}

// A page that asks for a new window: the game makes it (for an http or https page); no window is
// made here.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // Returning null means WebKit opens no window; addresses that are not pages are dropped without
  // a word to the game.
  if (uri && webview::IsPageAddress(uri)) Send("newwindow", {uri});
  return nullptr;
}

// Only http and https pages are navigated to, and nothing is ever downloaded.
gboolean OnDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // A response is refused when WebKit cannot show its type or when its headers mark it as an
  // attachment, so neither becomes a download.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* d = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(d);
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!webkit_response_policy_decision_is_mime_type_supported(d) ||
        (disposition && webview::IsAttachment(disposition))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // The form page that posts the game's data is loaded as HTML (about:blank) and may navigate on.
  if (!uri || (!webview::IsPageAddress(uri) && std::string_view(uri) != "about:blank")) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// A download the policy did not catch is cancelled at once.
void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// Alerts, confirms and prompts are swallowed: TRUE tells WebKit the dialog was handled.
gboolean Silent(WebKitWebView*, WebKitScriptDialog*, gpointer) { return TRUE; }

// Undoes form encoding: + becomes a space and %XX a byte, while a % without two hex digits after
// it stays as written. "a%41+b" gives "aA b".
std::string FormDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') out += ' ';
    else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else out += text[i];
  }
  return out;
}

// WebKit has no call that posts data: a page of its own holds the fields as a form and submits
// it, so the request carries "Content-Type: application/x-www-form-urlencoded".
void PostForm(WebKitWebView* view, const std::string& url, const std::string& data) {
  std::string html = "<html><body style='background:#000'><form id='f' method='post' action='" + webview::HtmlEscape(url) + "'>";
  size_t start = 0;
  // The loop runs while start <= size so that the pair after the last & is read too; end + 1 past
  // the end stops it.
  while (start <= data.size()) {
    size_t end = data.find('&', start);
    if (end == std::string::npos) end = data.size();
    const std::string pair = data.substr(start, end - start);
    // Empty pairs, from && or a trailing &, are skipped; a pair without = becomes a field with an
    // empty value.
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      html += "<input type='hidden' name='" + webview::HtmlEscape(FormDecode(pair.substr(0, eq))) + "' value='" +
              webview::HtmlEscape(eq == std::string::npos ? "" : FormDecode(pair.substr(eq + 1))) + "'>";
    }
    start = end + 1;
  }
  html += "</form><script>window.onload=function(){setTimeout(function(){document.getElementById('f').submit();},0);};"
          "</script></body></html>";
  // Loaded with about:blank as its base, which OnLoadChanged ignores and OnDecide lets navigate;
  // the inline script submits the form once the page has loaded.
  webkit_web_view_load_html(view, html.c_str(), "about:blank");
}

void OpenWindow(const webview::Message& m) {
  // Opening replaces any window that is already shown.
  DestroyWindow();
  const int x = std::atoi(m.Field(0).c_str()), y = std::atoi(m.Field(1).c_str());
  const int width = std::max(100, std::atoi(m.Field(2).c_str()));
  // Fields 0 to 3 give the position, the window width (at least 100) and the page width, clamped
  // between 50 and width - 8: width 100 with page 200 gives 92.
  const int viewWidth = std::clamp(std::atoi(m.Field(3).c_str()), 50, width - 8);
  const std::string& url = m.Field(8);
  // Field 8 is the address and field 9 the form data; with data the page is posted, otherwise it
  // is loaded.
  const std::string& post = m.Field(9);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  app.window = window;
  gtk_window_set_title(GTK_WINDOW(window), "Skarnid Online");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  // The height is always kHeight; only the width comes from the game.
  gtk_widget_set_size_request(window, width, kHeight);
  gtk_window_move(GTK_WINDOW(window), x, y);
  // Flag 4 makes the window slightly transparent.
  if (m.Flag(4)) gtk_widget_set_opacity(window, 0.85);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(OnFocusOut), nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), nullptr);

  GtkWidget* background = gtk_event_box_new();   // dragging the background moves the window
  gtk_widget_set_name(background, "background");
  g_signal_connect(background, "button-press-event", G_CALLBACK(OnDragBackground), nullptr);
  g_signal_connect_after(background, "draw", G_CALLBACK(DrawOutline), nullptr);
  gtk_container_add(GTK_CONTAINER(window), background);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(background), fixed);

  GtkWidget* view = webkit_web_view_new();
  app.view = view;
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Lets pages open windows from script, so that OnCreate hears of them and passes http and https
  // addresses to the game.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  GdkRGBA black = {0, 0, 0, 1};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &black);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecide), nullptr);
  g_signal_connect(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)), "download-started", G_CALLBACK(OnDownload),
                   nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(Silent), nullptr);
  gtk_widget_set_size_request(view, viewWidth, kViewHeight);
  gtk_fixed_put(GTK_FIXED(fixed), view, 4, kViewTop);

  const int bottom = kViewTop + kViewHeight + 3;
  const int buttonX = width - 4 - kButtonWidth;
  GtkWidget* strip = gtk_drawing_area_new();
  app.strip = strip;
  // The row is laid out from the right. With width 600 the button sits at 500, the panel at 470,
  // and the strip runs from 4 to 466 (width 462), ending 4 before the panel.
  gtk_widget_set_size_request(strip, buttonX - 4 - kPanelWidth - 8, kStripHeight);
  g_signal_connect(strip, "draw", G_CALLBACK(DrawStrip), nullptr);
  // The 20-high strip is centred on the 26-high button row, 3 pixels down.
  gtk_fixed_put(GTK_FIXED(fixed), strip, 4, bottom + (kButtonHeight - kStripHeight) / 2);
  GtkWidget* panel = gtk_drawing_area_new();
  app.panel = panel;
  gtk_widget_set_size_request(panel, kPanelWidth, kButtonHeight);
  g_signal_connect(panel, "draw", G_CALLBACK(DrawPanel), nullptr);
  gtk_fixed_put(GTK_FIXED(fixed), panel, buttonX - kPanelWidth - 4, bottom);
  GtkWidget* button = gtk_button_new_with_label(m.Field(7).c_str());
  app.exitButton = button;
  gtk_widget_set_size_request(button, kButtonWidth, kButtonHeight);
  // The button never takes focus, so keys stay with the page and with the window's Escape handler.
  gtk_widget_set_can_focus(button, FALSE);
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer) { PressExit("exit"); }), nullptr);
  gtk_fixed_put(GTK_FIXED(fixed), button, buttonX, bottom);
  // Flag 5 enables the exit button; the game changes this later with "exit".
  gtk_widget_set_sensitive(button, m.Flag(5));

  gtk_widget_show_all(window);
  // Set after show_all, which would also have shown the panel; flag 6 decides whether it stays
  // visible.
  ShowPanel(m.Flag(6));
  gtk_widget_grab_focus(view);
  // The strip runs at once; the first load-changed event restarts it.
  Animate(true);
  if (post.empty()) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  else PostForm(WEBKIT_WEB_VIEW(view), url, post);
}

// Unknown commands are ignored, and "exit" before any window does nothing.
void Handle(const webview::Message& m) {
  if (m.command == "open") OpenWindow(m);
  else if (m.command == "exit" && app.exitButton) gtk_widget_set_sensitive(app.exitButton, m.Flag(0));
  else if (m.command == "panel") ShowPanel(m.Flag(0));
  else if (m.command == "close") DestroyWindow();
  else if (m.command == "quit") gtk_main_quit();
}

gboolean OnSocket(GIOChannel*, GIOCondition condition, gpointer) {
  char buffer[4096];
  // A hangup or error with no data counts as 0 and ends the process, as a closed socket does.
  const ssize_t n = (condition & G_IO_IN) ? read(app.fd, buffer, sizeof buffer) : 0;
  if (n <= 0) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  app.reader.Feed(buffer, static_cast<size_t>(n));
  // Each complete line is decoded and handled in the order received.
  for (const std::string& line : app.reader.Take()) Handle(webview::Decode(line));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlive the game
  // With SIGPIPE ignored, a write to a closed socket comes back as an error in Send instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);
  std::string automation;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fd" && i + 1 < argc) app.fd = std::atoi(argv[++i]);
    else if (arg == "--automation" && i + 1 < argc) automation = argv[++i];
  }
  if (app.fd < 0) {
    std::fprintf(stderr, "usage: skarnid-web --fd N [--automation FILE]\n");
    return 2;
  }
  // Checked after prctl because the death signal only covers a parent that dies later.
  if (getppid() == 1) return 1;   // the game is already gone
  if (!gtk_init_check(&argc, &argv)) {
    // The game hears why before the process exits.
    Send("failed", {"no display"});
    return 1;
  }
  if (!automation.empty()) {
    std::ifstream in(automation);
    if (!in) {
      Send("failed", {"cannot read " + automation});
      return 1;
    }
    for (std::string line; std::getline(in, line);) app.script.push_back(line);
    app.scriptRunning = true;
  }
  ApplyStyle();
  GIOChannel* channel = g_io_channel_unix_new(app.fd);
  g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnSocket, nullptr);
  // "ready" goes out once the socket watch is in place.
  Send("ready");
  if (app.scriptRunning) {
    // The poll timer runs alongside the first step, which starts at once.
    app.stepTimer = g_timeout_add(kPollMs, PollStep, nullptr);
    RunNextStep();
  }
  gtk_main();
  // A window still open when the main loop ends is destroyed before exit.
  DestroyWindow();
  g_io_channel_unref(channel);
  return 0;
}
