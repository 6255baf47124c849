#include "game/net/chat.h"

#include <algorithm>

#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/md5.h"
#include "platform/text.h"

namespace game {
namespace {

// The MD5 of the upper-case name whose lines show over the playfield even while the chat there is
// off: the announcer "SKARNID" (the lobby's operator).
constexpr std::string_view kAnnouncerDigest = "93a14461a47ec75d689eeeeafd784f05";

bool IsAnnouncer(std::string_view sender) { return platform::Md5Hex(platform::ToUpperAscii(sender)) == kAnnouncerDigest; }

constexpr const char* kChatMark = "\xC2\xAC";   // ¬
constexpr size_t kGameLineChars = 59, kGameLineCharsWide = 68;

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte length of the first `chars` UTF-8 characters of `s`.
size_t BytesOfChars(std::string_view s, size_t chars) {
  size_t i = 0;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && Continuation(static_cast<unsigned char>(s[i]))) ++i;
    --chars;
  }
  return i;
}

size_t CharCount(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(static_cast<unsigned char>(c)); }));
}

// Cuts `piece` into lines of at most `width` characters, at whole words: a line ends after the
// last blank that fits (a blank just past the width stays on its line, where it shows nothing).
// Only a word longer than a whole line is cut inside.
void AppendCut(std::vector<std::string>& out, std::string_view piece, size_t width) {
  while (!piece.empty()) {
    size_t n = BytesOfChars(piece, width);
    if (n < piece.size()) {
      if (piece[n] == ' ') {
        ++n;
      } else if (const size_t blank = piece.substr(0, n).rfind(' ');
                 blank != std::string_view::npos && piece.find_first_not_of(' ') < blank) {
        n = blank + 1;   // never a line of blanks alone
      }
    }
    out.emplace_back(piece.substr(0, n));
    piece.remove_prefix(n);
  }
}

size_t NextLink(std::string_view s, size_t from) {
  const size_t a = s.find("http://", from), b = s.find("www.", from);
  return std::min(a, b);
}

template <class List>
void KeepLast(List& list) {
  if (list.size() > kChatLogLimit) list.erase(list.begin(), list.end() - static_cast<long>(kChatLogLimit));
}

}  // namespace

size_t ChatWrapWidth(std::string_view text, const std::function<int(std::string_view)>& measure) {
  const size_t all = std::max<size_t>(CharCount(text), 10);
  if (!measure) return all;
  // Each character is measured once, up to the first that no longer fits: the cost is that of one
  // line, however long the text.
  size_t fit = 0;
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = BytesOfChars(text.substr(i), 1);
    width += measure(text.substr(i, n));
    if (width > kChatWrapPixels) return std::max<size_t>(fit, 10);
    ++fit;
    i += n;
  }
  return all;
}

std::vector<std::string> ChatChunks(std::string_view text, size_t width) {
  width = std::max<size_t>(width, 1);
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t cr = text.find('\r', start);
    const std::string_view line = text.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start);
    size_t at = 0;
    while (at < line.size()) {
      const size_t link = NextLink(line, at);
      if (link == std::string_view::npos) {
        AppendCut(out, line.substr(at), width);
        break;
      }
      AppendCut(out, line.substr(at, link - at), width);
      const size_t end = std::min(line.find(' ', link), line.size());
      AppendCut(out, line.substr(link, end - link), width);
      at = end;
    }
    if (cr == std::string_view::npos) break;
    start = cr + 1;
  }
  if (out.empty()) out.emplace_back();
  return out;
}

std::string PrivateLineText(std::string_view name, std::string_view text) {
  const size_t blank = text.find(' ');
  return "(" + std::string(name) + ") " + std::string(blank == std::string_view::npos ? "" : text.substr(blank + 1));
}

void AddChatLine(TF_Principal& w, std::string_view sender, std::string_view text) {
  const std::string lower = platform::ToLowerUtf8(sender);
  const int state = w.Frame.GameState;
  std::function<int(std::string_view)> measure;
  if (state != 6 && state != 7 && w.DXDraw.IsOpen())
    measure = [&w](std::string_view t) { return w.Flow().ChatTextWidth(t); };
  const std::vector<std::string> chunks = ChatChunks(text, ChatWrapWidth(text, measure));
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (i == 0)
      w.ChatLog.push_back(lower + kChatMark + chunks[i]);
    else if (i + 1 == chunks.size())
      w.ChatLog.push_back(kChatMark + chunks[i]);
    else
      w.ChatLog.push_back(std::string(" ") + kChatMark + chunks[i]);
  }
  if (w.InGameChatShown || state == 4) {
    if (lower == "error")
      w.PlaySoundByName("Error");
    else if (lower != "cpu")
      w.PlaySoundByName("Chat");
  }
  if (w.InGameChatShown || IsAnnouncer(sender)) {
    const std::string prefix = std::string(sender) + ": ";
    const size_t width = w.Config.Pantalla.Panoramico ? kGameLineCharsWide : kGameLineChars;
    std::vector<std::string> pieces;
    AppendCut(pieces, text, width);
    for (size_t i = 0; i < pieces.size(); ++i)
      w.GameMessages.push_back((i == 0 ? prefix : std::string(prefix.size(), ' ')) + platform::Trim(pieces[i]));
  }
  KeepLast(w.ChatLog);
  KeepLast(w.GameMessages);
  if (!w.ChatViewShown) w.UnreadChat = true;
  w.Automation().TraceEvent("chat_line", {{"sender", lower}, {"text", std::string(text)}});
}

bool ChatEdit::HandleEvent(const SDL_Event& event) {
  if (!Shown || (hasFocus && !hasFocus())) return false;
  if (event.type == SDL_TEXTINPUT) {
    // A blank never starts a line: the blank key is also the fire button of the room.
    const std::string_view typed = event.text.text;
    if (Text.empty() && typed.find_first_not_of(' ') == std::string_view::npos) return false;
    Text += typed;
    return true;
  }
  if (event.type != SDL_KEYDOWN) return false;
  switch (event.key.keysym.sym) {
    case SDLK_BACKSPACE:
      while (!Text.empty() && Continuation(static_cast<unsigned char>(Text.back()))) Text.pop_back();
      if (!Text.empty()) Text.pop_back();
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
      const std::string line = platform::Trim(Text);
      Text.clear();
      if (!line.empty() && send) send(line);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace game
