/*
 * Turns a script text into a frame-sorted list of ScriptEvent and replays it into SDL's queue.
 * Parse splits lines, ParseLine tokenises each with NextWord and appends its events only when the
 * whole line is valid, and a stable sort by frame finishes the list. Inject moves a cursor through
 * that list each frame, tracking the scripted pointer position, held buttons and modifier keys so
 * the events it makes agree with one another.
 */
#include "platform/script_player.h"

#include "platform/key_codes.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace platform {
namespace {

// The cap keeps frame + 1, used for a PRESS or click release, within int.
constexpr int kMaxFrame = 1 << 30;

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) { rest = {}; return {}; }
  rest.remove_prefix(start);
  size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  // rest keeps the text after the word, leading blanks included; it is empty once no word is left.
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return word;
}

bool ParseInt(std::string_view word, int& value) {
  if (word.empty()) return false;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be a number within int: "12x" and overflowing values fail.
  return ec == std::errc() && ptr == word.data() + word.size();
}

bool ParseKeyName(std::string_view name, SDL_Scancode& scancode) {
  // vk:NN goes through ScancodeOfVirtualKey, any other name through SDL's key names; an unmapped
  // name gives SDL_SCANCODE_UNKNOWN and so false.
  if (StartsWithNoCase(name, "vk:")) {
    int vk = 0;
    if (!ParseInt(name.substr(3), vk)) return false;
    scancode = ScancodeOfVirtualKey(vk);
  } else {
    scancode = SDL_GetScancodeFromName(std::string(name).c_str());
  }
  return scancode != SDL_SCANCODE_UNKNOWN;
}

bool ParseButton(std::string_view word, int& button) {
  if (word.empty() || EqualsNoCase(word, "left")) button = SDL_BUTTON_LEFT;
  else if (EqualsNoCase(word, "right")) button = SDL_BUTTON_RIGHT;
  else if (EqualsNoCase(word, "middle")) button = SDL_BUTTON_MIDDLE;
  else return false;
  return true;
}

// The quoted text of `rest` with \" \\ \n decoded; false when it is not one quoted string.
bool ParseQuoted(std::string_view rest, std::string& out, std::string& error) {
  // min turns npos, from an all-blank rest, into an empty view.
  rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
  if (rest.empty() || rest[0] != '"') { error = "text needs a quoted string"; return false; }
  size_t i = 1;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] != '\\') { out += rest[i]; continue; }
    // A backslash ending the input leaves i at the end, which is reported below as a missing
    // closing quote.
    if (++i == rest.size()) break;
    switch (rest[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      default: error = std::string("unknown escape \\") + rest[i]; return false;
    }
  }
  if (i >= rest.size()) { error = "missing closing quote"; return false; }
  if (rest.substr(i + 1).find_first_not_of(" \t") != std::string_view::npos) {
    error = "unexpected words after the text";
    return false;
  }
  if (out.empty()) { error = "empty text"; return false; }
  return true;
}

// Length of the UTF-8 character starting with byte `c` (1 for stray bytes).
size_t CharLength(unsigned char c) {
  // Only the lead byte is read: 0xC3 gives 2, and a continuation byte 0x80..0xBF gives 1.
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

// Only the eight modifier keys map to a bit; any other key leaves the modifier state unchanged.
Uint16 ModOfScancode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    case SDL_SCANCODE_LGUI: return KMOD_LGUI;
    case SDL_SCANCODE_RGUI: return KMOD_RGUI;
    default: return 0;
  }
}

}  // namespace

bool ScriptPlayer::Load(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    // A failed read also drops the old events and cursor, so nothing from a previous script is
    // injected.
    events_.clear();
    next_ = 0;
    errors_ = {"cannot read the script " + path};
    return false;
  }
  return Parse(bytes);
}

bool ScriptPlayer::Parse(std::string_view text) {
  events_.clear();
  errors_.clear();
  next_ = 0;
  int lineNo = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::string error;
    // A bad line only adds an error; parsing goes on with the next line.
    if (!ParseLine(trimmed, lineNo, error)) errors_.push_back("line " + std::to_string(lineNo) + ": " + error);
  }
  // Stable, so events of one frame keep file order; a PRESS's release at frame + 1 sits among that
  // frame's events by its line.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return errors_.empty();
}

bool ScriptPlayer::ParseLine(std::string_view line, int lineNo, std::string& error) {
  std::string_view rest = line;
  ScriptEvent ev;
  ev.line = lineNo;
  if (!EqualsNoCase(NextWord(rest), "at")) { error = "expected \"at FRAME ...\""; return false; }
  if (!ParseInt(NextWord(rest), ev.frame) || ev.frame < 1 || ev.frame > kMaxFrame) {
    error = "the frame must be a whole number from 1";
    return false;
  }
  const std::string_view what = NextWord(rest);
  std::vector<ScriptEvent> made;
  if (EqualsNoCase(what, "key")) {
    const std::string_view action = NextWord(rest);
    // The key name is the rest of the line, so names with blanks such as "Left Shift" work.
    const std::string name = Trim(rest);
    if (!ParseKeyName(name, ev.scancode)) { error = "unknown key \"" + name + "\""; return false; }
    if (EqualsNoCase(action, "down") || EqualsNoCase(action, "press")) {
      ev.kind = ScriptEvent::Kind::KeyDown;
      made.push_back(ev);
    }
    if (EqualsNoCase(action, "up") || EqualsNoCase(action, "press")) {
      ev.kind = ScriptEvent::Kind::KeyUp;
      // PRESS makes both events, the release a frame later: "at 20" gives down at 20 and up at 21.
      if (EqualsNoCase(action, "press")) ++ev.frame;
      made.push_back(ev);
    }
    if (made.empty()) { error = "key needs DOWN, UP or PRESS"; return false; }
  } else if (EqualsNoCase(what, "text")) {
    std::string text;
    if (!ParseQuoted(rest, text, error)) return false;
    ev.kind = ScriptEvent::Kind::Text;
    for (size_t i = 0; i < text.size();) {
      // One event per UTF-8 character: "Hé" gives "H" and then the two bytes of "é"; min keeps a
      // truncated sequence at the end within the text.
      const size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
      ev.text = text.substr(i, n);
      made.push_back(ev);
      i += n;
    }
  } else if (EqualsNoCase(what, "mouse")) {
    const std::string_view action = NextWord(rest);
    if (!ParseInt(NextWord(rest), ev.x) || !ParseInt(NextWord(rest), ev.y)) {
      error = "mouse needs X and Y";
      return false;
    }
    if (!ParseButton(NextWord(rest), ev.button)) { error = "the button is left, right or middle"; return false; }
    if (!NextWord(rest).empty()) { error = "unexpected words after the mouse event"; return false; }
    // move makes only a motion event; an unknown action makes none and fails below.
    if (EqualsNoCase(action, "move")) {
      ev.kind = ScriptEvent::Kind::MouseMove;
      made.push_back(ev);
    } else if (EqualsNoCase(action, "down") || EqualsNoCase(action, "click")) {
      ev.kind = ScriptEvent::Kind::MouseDown;
      made.push_back(ev);
    }
    if (EqualsNoCase(action, "up") || EqualsNoCase(action, "click")) {
      ev.kind = ScriptEvent::Kind::MouseUp;
      if (EqualsNoCase(action, "click")) ++ev.frame;
      made.push_back(ev);
    }
    if (made.empty()) { error = "mouse needs move, down, up or click"; return false; }
  } else if (EqualsNoCase(what, "quit")) {
    if (!NextWord(rest).empty()) { error = "unexpected words after quit"; return false; }
    ev.kind = ScriptEvent::Kind::Quit;
    made.push_back(ev);
  } else {
    error = "unknown event \"" + std::string(what) + "\"";
    return false;
  }
  // Events are appended only here, so a line that fails adds none.
  events_.insert(events_.end(), made.begin(), made.end());
  return true;
}

int ScriptPlayer::LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

int ScriptPlayer::Inject(int frame, uint32_t windowId) {
  int pushed = 0;
  auto push = [&](SDL_Event& e) {
    // Counts only accepted events: SDL_PushEvent returns 1 on success, 0 when a filter drops the
    // event and a negative value on error.
    if (SDL_PushEvent(&e) > 0) ++pushed;
  };
  auto motion = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.state = mouseButtons_;
    e.motion.x = x;
    e.motion.y = y;
    // Relative motion is measured from the last scripted position, which starts at 0, 0.
    e.motion.xrel = x - mouseX_;
    e.motion.yrel = y - mouseY_;
    mouseX_ = x;
    mouseY_ = y;
    push(e);
  };
  // Takes every event up to and including frame, so events of frames never injected go out on the
  // next call.
  for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
    const ScriptEvent& ev = events_[next_];
    SDL_Event e{};
    switch (ev.kind) {
      case ScriptEvent::Kind::KeyDown:
      case ScriptEvent::Kind::KeyUp: {
        const bool down = ev.kind == ScriptEvent::Kind::KeyDown;
        Uint16 mod = static_cast<Uint16>(SDL_GetModState());
        const Uint16 bit = ModOfScancode(ev.scancode);
        // Left Shift down sets KMOD_LSHIFT, which later key events carry until Left Shift up
        // clears it.
        mod = static_cast<Uint16>(down ? (mod | bit) : (mod & ~bit));
        SDL_SetModState(static_cast<SDL_Keymod>(mod));
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = ev.scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(ev.scancode);
        e.key.keysym.mod = mod;
        push(e);
        break;
      }
      case ScriptEvent::Kind::Text:
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // e was zeroed, so copying at most size - 1 bytes leaves the text terminated.
        std::strncpy(e.text.text, ev.text.c_str(), sizeof e.text.text - 1);
        push(e);
        break;
      case ScriptEvent::Kind::MouseMove:
        motion(ev.x, ev.y);
        break;
      case ScriptEvent::Kind::MouseDown:
      case ScriptEvent::Kind::MouseUp: {
        const bool down = ev.kind == ScriptEvent::Kind::MouseDown;
        // A button at a new position is preceded by a motion event, so the pointer is there first.
        if (ev.x != mouseX_ || ev.y != mouseY_) motion(ev.x, ev.y);
        // The held-button mask becomes the state of later motion events.
        if (down) mouseButtons_ |= SDL_BUTTON(ev.button);
        else mouseButtons_ &= ~SDL_BUTTON(ev.button);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = static_cast<Uint8>(ev.button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = ev.x;
        e.button.y = ev.y;
        push(e);
        break;
      }
      case ScriptEvent::Kind::Quit:
        e.type = SDL_QUIT;
        push(e);
        break;
    }
  }
  return pushed;
}

}  // namespace platform
