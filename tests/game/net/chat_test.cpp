// The chat: cutting lines, the chat view's and the playfield's lists, and the chat edit line.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/chat.h"
#include "tests/game/player/ship_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(Chat, LinesAreCutAtReturnsAroundLinksAndAtWholeWords) {
  struct Case {
    std::string text;
    size_t width;
    Lines chunks;
  };
  const Case cases[] = {
      {"hola", 10, {"hola"}},
      {"abcdefghijklmnopqrstuvwxy", 10, {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"uno\rdos", 10, {"uno", "dos"}},
      {"mira www.skarnid.test ahora", 40, {"mira ", "www.skarnid.test", " ahora"}},
      {"http://a.test/x", 40, {"http://a.test/x"}},
      {"ññññ", 2, {"ññ", "ññ"}},   // never inside a character
      // Lines end at whole words, the blank staying at the end of its line.
      {"use derecha e izquierda para navegar", 12, {"use derecha ", "e izquierda ", "para navegar"}},
      {"uno dos tres", 7, {"uno dos ", "tres"}},             // the blank just past the width
      {"a abcdefghijkl", 6, {"a ", "abcdef", "ghijkl"}},    // a word longer than a line is cut
      {"   abcdefgh", 5, {"   ab", "cdefg", "h"}},           // never a line of blanks alone
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(game::ChatChunks(c.text, c.width), c.chunks) << c.text;
  // The wrap width: the text's length, at least 10, lowered until 400 pixels are enough.
  const auto eightPixels = [](std::string_view t) { return static_cast<int>(t.size()) * 8; };
  EXPECT_EQ(game::ChatWrapWidth("short", eightPixels), 10u);
  EXPECT_EQ(game::ChatWrapWidth(std::string(80, 'x'), eightPixels), 50u);
  EXPECT_EQ(game::ChatWrapWidth(std::string(80, 'x'), nullptr), 80u);
  // A flood's 2,000-character line is measured once per character of its first line, not once per
  // shorter prefix.
  int measured = 0;
  const auto counting = [&](std::string_view t) {
    ++measured;
    return eightPixels(t);
  };
  EXPECT_EQ(game::ChatWrapWidth(std::string(2000, 'x'), counting), 50u);
  EXPECT_LE(measured, 51);
  EXPECT_EQ(game::PrivateLineText("ana", "/bea hola bea"), "(ana) hola bea");
  EXPECT_EQ(game::PrivateLineText("ana", "/bea"), "(ana) ");
}

class ChatLines : public player_test::ShipTest {};

TEST_F(ChatLines, TheChatViewKeepsItsLastHundredLinesAndMarksEachPart) {
  window.Frame.GameState = 6;   // no measuring during play: the text's length is the width
  window.InGameChatShown = true;
  game::AddChatLine(window, "Ana", "uno\rdos\rtres");
  EXPECT_EQ(window.ChatLog, (Lines{"ana\xC2\xACuno", " \xC2\xAC" "dos", "\xC2\xACtres"}));
  EXPECT_EQ(window.GameMessages.front(), "Ana: uno\rdos\rtres");
  for (int i = 0; i < 150; ++i) game::AddChatLine(window, "CPU", "line " + std::to_string(i));
  EXPECT_EQ(window.ChatLog.size(), game::kChatLogLimit);
  EXPECT_EQ(window.ChatLog.back(), "cpu\xC2\xACline 149");
  EXPECT_EQ(window.GameMessages.size(), game::kChatLogLimit);
  // A long line over the playfield: 59 characters a line, the rest indented under the text.
  window.GameMessages.clear();
  game::AddChatLine(window, "bob", std::string(70, 'z'));
  ASSERT_EQ(window.GameMessages.size(), 2u);
  EXPECT_EQ(window.GameMessages[1], std::string(5, ' ') + std::string(11, 'z'));
  // ... and at whole words when it has them.
  window.GameMessages.clear();
  game::AddChatLine(window, "bob", std::string(55, 'z') + " words");
  EXPECT_EQ(window.GameMessages, (Lines{"bob: " + std::string(55, 'z'), "     words"}));
}

// With the chat over the playfield off, only the announcer's lines (the sender "Skarnid", in any
// case) still show there; every line reaches the chat view.
TEST_F(ChatLines, TheAnnouncersLinesShowOverThePlayfieldWithTheChatOff) {
  window.Frame.GameState = 6;
  window.InGameChatShown = false;
  game::AddChatLine(window, "bob", "hola");
  game::AddChatLine(window, "skarnid", "the lobby closes in 5 minutes");
  game::AddChatLine(window, "SkarnidX", "not the announcer");
  EXPECT_EQ(window.GameMessages, (Lines{"skarnid: the lobby closes in 5 minutes"}));
  EXPECT_EQ(window.ChatLog.size(), 3u);
}

TEST(Chat, TheEditLineTakesTypingAndSendsOnEnter) {
  game::ChatEdit edit;
  Lines sent;
  edit.send = [&](const std::string& line) { sent.push_back(line); };
  auto text = [&](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return edit.HandleEvent(e);
  };
  auto key = [&](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return edit.HandleEvent(e);
  };
  EXPECT_FALSE(text("a"));   // hidden: nothing
  edit.Shown = true;
  EXPECT_FALSE(text(" "));   // no blank first: the fire key
  text("h");
  text("o");
  text("l");
  text("ñ");
  key(SDLK_BACKSPACE);       // a whole character
  text("a");
  text(" ");
  text("x");
  EXPECT_EQ(edit.Text, "hola x");
  key(SDLK_RETURN);
  EXPECT_EQ(sent, (Lines{"hola x"}));
  EXPECT_TRUE(edit.Text.empty());
  key(SDLK_RETURN);          // an empty line only stays empty
  EXPECT_EQ(sent.size(), 1u);
  // Without the keyboard (the room's stage search has it) the line takes nothing.
  bool focus = false;
  edit.hasFocus = [&] { return focus; };
  EXPECT_FALSE(text("6"));
  EXPECT_FALSE(key(SDLK_RETURN));
  EXPECT_TRUE(edit.Text.empty());
  focus = true;
  EXPECT_TRUE(text("6"));
  EXPECT_EQ(edit.Text, "6");
}

}  // namespace
