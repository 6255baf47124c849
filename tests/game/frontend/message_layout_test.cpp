// The message and wait windows' rules that need no screen: keys to buttons and sizes.
#include <gtest/gtest.h>

#include "game/frontend/log_in_window.h"
#include "game/frontend/message_layout.h"

namespace {

using game::ButtonForKey;
using game::ButtonsShown;
using game::MessageKey;

// Enter presses the left button, or else the middle one; Escape presses the right button, or else
// the middle one; the blank key presses only the middle one; 0 means there is no shown button for
// that key.
TEST(MessageKeys, KeysPressTheShownButtons) {
  struct Case {
    const char* what;
    ButtonsShown shown;
    int enter, escape, blank;
  };
  const Case cases[] = {
      {"a notice: only the middle", {false, true, false}, 2, 2, 2},
      {"yes / no in places 1 and 3", {true, false, true}, 1, 3, 0},
      {"all three", {true, true, true}, 1, 3, 2},
      {"left and middle", {true, true, false}, 1, 2, 2},
      {"middle and right", {false, true, true}, 2, 3, 2},
      {"only the left", {true, false, false}, 1, 0, 0},
      {"only the right", {false, false, true}, 0, 3, 0},
      {"none", {false, false, false}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ButtonForKey(MessageKey::Enter, c.shown), c.enter);
    EXPECT_EQ(ButtonForKey(MessageKey::Escape, c.shown), c.escape);
    EXPECT_EQ(ButtonForKey(MessageKey::Blank, c.shown), c.blank);
  }
}

TEST(MessageKeys, WhichKeysTheWindowAnswers) {
  // Only Return, keypad Enter, Escape and Space are answered; every other key, Tab included, gives
  // no MessageKey.
  const std::pair<SDL_Keycode, std::optional<MessageKey>> cases[] = {
      {SDLK_RETURN, MessageKey::Enter}, {SDLK_KP_ENTER, MessageKey::Enter}, {SDLK_ESCAPE, MessageKey::Escape},
      {SDLK_SPACE, MessageKey::Blank},  {SDLK_a, std::nullopt},            {SDLK_F1, std::nullopt},
      {SDLK_TAB, std::nullopt},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(game::MessageKeyOf(key), expected) << SDL_GetKeyName(key);
}

TEST(MessageLayout, TextAreaAndWindowSizeFollowTextAndButtons) {
  struct Case {
    const char* what;
    int textW, textH;
    ButtonsShown shown;
    int areaW, windowW, windowH;
  };
  // The text area's width is the text width, raised to at least 300 (440 with three buttons) and
  // cut at 600; the window is 40 wider and the text height plus 90 tall, so 455 x 45 gives 495 x
  // 135.
  const Case cases[] = {
      {"short notice gets 300", 40, 15, {false, true, false}, 300, 340, 105},
      {"three buttons widen the text to the row less 40", 40, 15, {true, true, true}, 440, 480, 105},
      {"two buttons: the 300 minimum wins", 120, 30, {true, false, true}, 300, 340, 120},
      {"text between the limits keeps its width", 455, 45, {false, true, false}, 455, 495, 135},
      {"a long line is cut at 600", 900, 15, {true, true, true}, 600, 640, 105},
      {"no button", 10, 15, {false, false, false}, 300, 340, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const game::MessageLayout l = game::LayoutMessage(c.textW, c.textH, c.shown);
    EXPECT_EQ(l.text.x, 20);
    EXPECT_EQ(l.text.w, c.areaW);
    EXPECT_EQ(l.text.h, c.textH);
    EXPECT_EQ(l.width, c.windowW);
    EXPECT_EQ(l.height, c.windowH);
  }
}

TEST(MessageLayout, ButtonsKeepTheirOrderCentredBelowTheText) {
  const game::MessageLayout three = game::LayoutMessage(50, 15, {true, true, true});
  ASSERT_TRUE(three.buttons[0] && three.buttons[1] && three.buttons[2]);
  // With three buttons the 140 x 29 boxes sit 20 apart, spanning x 10 to 470 in the 480-wide
  // window.
  EXPECT_EQ(*three.buttons[0], (game::Box{10, 55, 140, 29}));   // the design's left, middle and right
  EXPECT_EQ(*three.buttons[1], (game::Box{170, 55, 140, 29}));
  EXPECT_EQ(*three.buttons[2], (game::Box{330, 55, 140, 29}));
  EXPECT_LE(three.buttons[0]->y + three.buttons[0]->h, three.height);

  const game::MessageLayout yesNo = game::LayoutMessage(50, 30, {true, false, true});
  ASSERT_TRUE(yesNo.buttons[0] && yesNo.buttons[2]);
  EXPECT_FALSE(yesNo.buttons[1]);
  EXPECT_LT(yesNo.buttons[0]->x, yesNo.buttons[2]->x);
  const int leftGap = yesNo.buttons[0]->x;
  const int rightGap = yesNo.width - (yesNo.buttons[2]->x + yesNo.buttons[2]->w);
  // The two buttons are centred as a pair: their gaps to the window's edges differ by at most one
  // pixel.
  EXPECT_LE(std::abs(leftGap - rightGap), 1);
  EXPECT_GE(yesNo.buttons[0]->y, yesNo.text.y + yesNo.text.h) << "below the text";

  const game::MessageLayout notice = game::LayoutMessage(50, 15, {false, true, false});
  ASSERT_TRUE(notice.buttons[1]);
  // In the 340-wide notice window, for example, the 140-wide button sits at x 100.
  EXPECT_EQ(notice.buttons[1]->x * 2 + notice.buttons[1]->w, notice.width);
}

TEST(WaitLayout, TextAreaBetween250And580) {
  const struct {
    int textW, textH, areaW, windowW, windowH;
  } cases[] = {{0, 15, 250, 290, 79}, {120, 15, 250, 290, 79}, {400, 30, 400, 440, 94}, {700, 15, 580, 620, 79}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textW);
    const game::WaitLayout l = game::LayoutWait(c.textW, c.textH);
    EXPECT_EQ(l.text.x, 20);
    EXPECT_EQ(l.text.w, c.areaW);
    EXPECT_EQ(l.width, c.windowW);
    EXPECT_EQ(l.height, c.windowH);
    EXPECT_EQ(l.text.y * 2 + l.text.h, l.height) << "the text is centred in height";
  }
}

TEST(LogInText, NamesAreUpperCaseAndCutByCharacters) {
  const std::pair<const char*, const char*> upper[] = {
      {"zoe", "ZOE"},        {"Peña", "PEÑA"},      {"über-ÿ", "ÜBER-Ÿ"}, {"ёжик", "ЁЖИК"},
      {"a÷b", "A÷B"},        {"123_x", "123_X"},    {"", ""},
  };
  // Upper-casing covers accented Latin and Cyrillic letters, leaves signs, digits and underscores
  // alone, and keeps an empty string empty.
  for (const auto& [in, out] : upper) EXPECT_EQ(game::UpperCaseText(in), out) << in;
  EXPECT_EQ(game::FirstChars("ABCDEFGHIJKLMNOPQ", game::kNameMaxChars), "ABCDEFGHIJKLMNO");
  // Seventeen two-byte letters are cut to fifteen letters, which is thirty bytes.
  EXPECT_EQ(game::FirstChars("ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ", game::kNameMaxChars), "ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ")
      << "characters, not bytes";
  EXPECT_EQ(game::FirstChars("SHORT", game::kNameMaxChars), "SHORT");
}

}  // namespace
