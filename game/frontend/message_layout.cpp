/*
 * Maps the message window's keys to its buttons and sizes the message and wait windows from a
 * measured text size, as pure functions that draw nothing.
 */
#include "game/frontend/message_layout.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kTextTop = 20;
constexpr int kMessageMinText = 300;
constexpr int kMessageMaxText = 600;
constexpr int kMessageExtraHeight = 90;
constexpr int kButtonsBelowText = 20;    // from the text's bottom to the buttons' top
constexpr int kWaitMinText = 250;
constexpr int kWaitMaxText = 580;
constexpr int kWaitExtraHeight = 64;

}  // namespace

std::optional<MessageKey> MessageKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return MessageKey::Enter;
    case SDLK_ESCAPE: return MessageKey::Escape;
    case SDLK_SPACE: return MessageKey::Blank;
    default: return std::nullopt;
  }
}

int ButtonForKey(MessageKey key, const ButtonsShown& shown) {
  switch (key) {
    case MessageKey::Enter:
      return shown[0] ? 1 : shown[1] ? 2 : 0;
    case MessageKey::Escape:
      return shown[2] ? 3 : shown[1] ? 2 : 0;
    case MessageKey::Blank:
      return shown[1] ? 2 : 0;
  }
  return 0;
}

MessageLayout LayoutMessage(int textWidth, int textHeight, const ButtonsShown& shown) {
  const int count = static_cast<int>(std::count(shown.begin(), shown.end(), true));
  const int row = count * kButtonSlot;
  MessageLayout layout;
  // Example with three buttons and a 100-pixel text: the row is 480, the text area max(100, 300,
  // 440) = 440, and the window max(480, 480) = 480 wide. Capping after the maximum means a text
  // wider than 600 is cut by the text box instead of widening the window.
  int width = std::max({textWidth, kMessageMinText, row - 40});
  width = std::min(width, kMessageMaxText);
  const int height = std::max(textHeight, 0);
  layout.text = {kTextLeft, kTextTop, width, height};
  layout.width = std::max(row, width + 2 * kTextLeft);
  layout.height = height + kMessageExtraHeight;

  // The row ends at the last button, not at its slot: three slots give 480 - 20 = 460, so x starts
  // at (480 - 460) / 2 = 10.
  const int rowWidth = count > 0 ? row - (kButtonSlot - kButtonWidth) : 0;
  int x = (layout.width - rowWidth) / 2;
  const int y = kTextTop + height + kButtonsBelowText;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!shown[i]) continue;
    layout.buttons[i] = Box{x, y, kButtonWidth, kButtonHeight};
    x += kButtonSlot;
  }
  return layout;
}

WaitLayout LayoutWait(int textWidth, int textHeight) {
  WaitLayout layout;
  const int width = std::clamp(textWidth, kWaitMinText, kWaitMaxText);
  const int height = std::max(textHeight, 0);
  layout.width = width + 2 * kTextLeft;
  layout.height = height + kWaitExtraHeight;
  // The text is centred vertically: it sits 32 pixels down, since the window is 64 pixels higher
  // than the text.
  layout.text = {kTextLeft, (layout.height - height) / 2, width, height};
  return layout;
}

}  // namespace game
