#pragma once
// Mapwright's message and input boxes: modal windows over the editor (its frame keeps being
// drawn underneath), answered with the mouse or the keys: Enter presses the first button,
// Escape the last. Each answer is traced ("message_box" with the text and the button,
// "input_box" with the title, the value and whether it was accepted). Also the status line's text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation.h"
#include "platform/ui.h"

namespace editor {

// The status line at the bottom of the window is this high; boxes and dialogs are centred on the
// window above it.
inline constexpr int kStatusLineHeight = 22;

class Dialogs {
public:
  Dialogs(platform::Ui& ui, platform::Automation& automation, std::function<void()> drawUnderneath)
      : ui_(ui), automation_(automation), drawUnderneath_(std::move(drawUnderneath)) {}

  // Shows `text` with the buttons (default: "OK") and waits; returns the button pressed from 1,
  // or 0 when the program is being closed meanwhile (Closing() tells it then).
  int Message(std::string_view text, std::vector<std::string> buttons = {"OK"});
  bool Ask(std::string_view text) { return Message(text, {"Yes", "No"}) == 1; }
  // An input box; true with `value` when accepted (OK or Enter), false when cancelled.
  bool Input(std::string_view title, std::string_view prompt, std::string* value);
  bool Closing() const { return closing_; }
  // The status line at the bottom of the window: news that needs no answer ("saved"). Traced as
  // "status" (text).
  void Status(std::string text);
  const std::string& StatusText() const { return status_; }
  // How many boxes have been shown: a box takes the keys released while it is open.
  uint64_t Shown() const { return shown_; }

private:
  platform::Ui& ui_;
  platform::Automation& automation_;
  std::function<void()> drawUnderneath_;
  bool closing_ = false;
  std::string status_;
  uint64_t shown_ = 0;
};

}  // namespace editor
