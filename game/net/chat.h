#pragma once
// The chat: lines in the room's chat view (ChatLog, "sender¬text", at most 100) and over the
// playfield (GameMessages, at most 100), and the chat edit line e_chat where the player types.
// Senders "CPU" (notices) and "ERROR" (problems) are the program's own.
#include <SDL2/SDL_events.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class TF_Principal;

inline constexpr size_t kChatLogLimit = 100;
inline constexpr int kChatWrapPixels = 400;

// How many characters of `text` go on one line of the chat view: the most whose widths, measured
// one character at a time, add up to at most 400 pixels, never below 10; the whole length (at
// least 10) when it all fits. Without a measure (no screen) the length is kept.
size_t ChatWrapWidth(std::string_view text, const std::function<int(std::string_view)>& measure);
// The text cut at each carriage return, before and after each web link ("http://" or "www." up
// to the next blank) and into lines of at most `width` characters (UTF-8 characters, never inside
// one) that end at whole words; only a word longer than a line is cut inside.
std::vector<std::string> ChatChunks(std::string_view text, size_t width);
// What a private line shows: "(" + name + ") " + the text from its first blank.
std::string PrivateLineText(std::string_view name, std::string_view text);
// Adds a line under `sender`: to ChatLog (and to GameMessages while the in-game chat is shown, or
// always for the announcer, the sender "SKARNID" in any case),
// with its sound, keeping the lists at 100 lines.
void AddChatLine(TF_Principal& window, std::string_view sender, std::string_view text);

// e_chat: the line the player types into. It takes typed text while it is shown and has the
// keyboard (`hasFocus`, when set, says so), but no blank at its start, which is the fire key's
// character; Backspace deletes the last character, Enter sends a line that is not blank through
// `send`.
class ChatEdit {
public:
  std::function<void(const std::string& line)> send;
  std::function<bool()> hasFocus;
  bool Shown = false;
  std::string Text;

  // True when the event was the edit's.
  bool HandleEvent(const SDL_Event& event);
  void Clear() { Text.clear(); }
};

}  // namespace game
