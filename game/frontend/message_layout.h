#pragma once
// The rules of the message and wait windows that do not need a screen: which button a key
// presses, and how the windows size themselves to their text.
#include <SDL2/SDL_keycode.h>

#include <array>
#include <optional>

namespace game {

inline constexpr int kButtonSlot = 160;      // each shown button widens the row by this much
inline constexpr int kButtonWidth = 140;
inline constexpr int kButtonHeight = 29;
inline constexpr int kTextLeft = 20;

// Which of the three places (left, middle, right) show a button.
using ButtonsShown = std::array<bool, 3>;

// The keys the message window answers.
enum class MessageKey { Enter, Escape, Blank };
std::optional<MessageKey> MessageKeyOf(SDL_Keycode key);

// The button (1..3) a key presses: Enter the left one, else the middle one; Escape the right
// one, else the middle one; the blank key the middle one. 0 when that button is not shown: a
// key never answers with a button the user was not offered.
int ButtonForKey(MessageKey key, const ButtonsShown& shown);

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

struct MessageLayout {
  Box text;                                // the text area; text beyond it is cut
  int width = 0, height = 0;               // the window
  std::array<std::optional<Box>, 3> buttons;
};

// The message window for a text of the given size: the text area is at least 300 pixels wide
// and at least as wide as the button row less 40, at most 600; the window is as wide as the
// text area plus 40 or the button row, whichever is wider, and 90 pixels higher than the text.
// The shown buttons keep their order, centred in one row below the text.
MessageLayout LayoutMessage(int textWidth, int textHeight, const ButtonsShown& shown);

struct WaitLayout {
  Box text;
  int width = 0, height = 0;
};

// The wait window: the text area is 250 to 580 pixels wide; the window is 40 pixels wider and
// 64 pixels higher.
WaitLayout LayoutWait(int textWidth, int textHeight);

}  // namespace game
