#pragma once
// TF_Mensaje and TF_Espera: how the game speaks to the user. The message window shows a
// question or a notice with up to three buttons and waits for one (the game's frame loop is
// suspended meanwhile); the wait window shows a text and the busy pointer while the game works,
// without waiting. Both are drawn in the game's style over the game window. The game window
// owns one MessageWindows for the whole run:
//
//   if (windows.ShowMessageBox(lang.Message("m24"), lang.Button(3), "", lang.Button(4)) == 1) ...
//   windows.ShowMessageBox(text, "", lang.Button(1));           // a notice
//   windows.ShowWaitBox(lang.Message("m55"));  ...work...;  windows.CloseWaitBox();
//   in every frame's user-interface pass:  windows.DrawWaitBox();
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/frontend/cursor.h"
#include "game/frontend/game_modal.h"
#include "game/frontend/message_layout.h"
#include "game/frontend/window_host.h"

namespace game {

class MessageWindows {
public:
  explicit MessageWindows(WindowHost& host) : host_(host) {}
  MessageWindows(const MessageWindows&) = delete;
  MessageWindows& operator=(const MessageWindows&) = delete;

  // Shows `text` ("\n" breaks lines) with a button for every caption given (left, middle,
  // right) and waits for one: a click, Enter, Escape or the blank key (ButtonForKey). Without
  // any caption the middle button shows Botones/b1, so the window can always be answered.
  // Returns the button, 1..3; 0 when the window ended without one (the program is being
  // closed, the run's frame limit was reached, or there is no user interface: the text then
  // goes to the log). Closes the wait window first; afterwards the fire key counts as held,
  // so the key that answered does not also fire. Traces "message_box" with the button.
  int ShowMessageBox(std::string_view text, std::string_view caption1 = {}, std::string_view caption2 = {},
                     std::string_view caption3 = {});
  // The same, over other windows of the game that `behind` draws (inactive) in each frame.
  int ShowMessageBoxOver(const std::function<void()>& behind, std::string_view text,
                         std::string_view caption1 = {}, std::string_view caption2 = {},
                         std::string_view caption3 = {});

  // Shows the wait window with `text`, replacing one that is open, with the busy pointer, and
  // returns at once. When the game window can redraw its last frame (WindowHost::
  // drawUnderneath) and neither a game frame nor a user-interface frame is being drawn, the
  // window is put on the screen now, so it is seen during the work that follows.
  void ShowWaitBox(std::string_view text);
  // Closes the wait window when one is open and puts the pointer back.
  void CloseWaitBox();
  bool WaitBoxOpen() const { return wait_.has_value(); }
  // Draws the open wait window; call inside a frame of the user interface. It takes the focus
  // back whenever another window took it.
  void DrawWaitBox();

private:
  struct Message {
    std::string text;
    std::string captions[3];
    ButtonsShown shown{};
  };
  struct Wait {
    std::string text;
    CursorLook before;
  };

  bool DrawMessage(const Message& message, const ModalKeys& keys, int& pressed);
  void PresentWaitBox();

  WindowHost& host_;
  std::optional<Wait> wait_;
  bool waitFocused_ = false;
};

}  // namespace game
