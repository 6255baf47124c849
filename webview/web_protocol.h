#pragma once
// The conversation between the game and skarnid-web, the helper program that holds the web
// engine of the game's web window (so GTK never enters the game's process). They speak over one
// local stream socket in lines of UTF-8 text: a command word, then its fields, each after a tab.
//
// game -> helper
//   open  X Y WIDTH VIEW_WIDTH TRANSLUCENT EXIT_ENABLED PANEL CAPTION URL POST_DATA
//                            replaces any window by a new one at screen position X, Y and loads
//                            URL (POSTed as a form when POST_DATA is not empty)
//   exit  0|1                the exit button is disabled / enabled
//   panel 0|1                the red panel beside the exit button is hidden / shown
//   close                    closes the window
//   quit                     ends the helper
// helper -> game
//   ready                    the web engine started
//   failed REASON            it cannot start (no display, GTK refused); the helper ends
//   navigating URL           a page begins to load
//   loaded URL               the top document of a page is complete
//   newwindow URL            the page asked for a new window
//   exit | escape            the exit button was pressed / Escape was pressed while it was enabled
//                            (the window manager's close counts as the exit button)
//   auto N STEP RESULT TEXT  a step of the automation script ran (only with --automation)
//
// Flags are "0" or "1". A field never holds a tab or a line break: Encode turns them into blanks.
#include <string>
#include <string_view>
#include <vector>

namespace webview {

struct Message {
  std::string command;
  std::vector<std::string> fields;
  const std::string& Field(size_t i) const {
    static const std::string none;
    return i < fields.size() ? fields[i] : none;
  }
  bool Flag(size_t i) const { return Field(i) == "1"; }
};

inline std::string Encode(const Message& message) {
  auto clean = [](std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
  };
  std::string line = clean(message.command);
  for (const std::string& field : message.fields) line += '\t' + clean(field);
  return line + '\n';
}

inline Message Decode(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Message message;
  size_t tab = line.find('\t');
  message.command = std::string(line.substr(0, tab));
  while (tab != std::string_view::npos) {
    const size_t next = line.find('\t', tab + 1);
    message.fields.emplace_back(line.substr(tab + 1, next == std::string_view::npos ? next : next - tab - 1));
    tab = next;
  }
  return message;
}

}  // namespace webview
