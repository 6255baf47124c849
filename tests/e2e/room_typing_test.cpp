// Typing in the room, headless, with real key and text events: what is typed goes only where the
// keyboard is. With the stage button selected (as the room opens) it is the stage search: letters
// select a stage, BackSpace takes one back, a number and Enter raise the level, and no chat line is
// sent. With the chat button selected and the chat view open it is the chat line: a blank is a
// blank, Enter sends the line, and neither the search nor the level sees any of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

// Frames of 100 ms: the menu takes keys from 5 s, Space at 70 plays offline, the room opens on the
// stage button. To the chat button (three times Left) and its view opened (Down) by frame 85, the
// panel open by 100.
constexpr const char* kToTheRoom = "at 70 key PRESS Space\n";
constexpr const char* kToTheChat = "at 76 key PRESS Left\nat 78 key PRESS Left\nat 80 key PRESS Left\nat 82 key PRESS Down\n";

// A key as a keyboard gives it: a printable one also types its character.
struct Typing {
  int frame = 100;
  std::string script;
  void Text(const std::string& text) {
    for (char c : text) {
      if (c == ' ') script += "at " + std::to_string(frame) + " key PRESS Space\n";
      script += "at " + std::to_string(frame) + " text \"" + std::string(1, c) + "\"\n";
      frame += 2;
    }
  }
  void Key(const std::string& name) {
    script += "at " + std::to_string(frame) + " key PRESS " + name + "\n";
    frame += 2;
  }
};

TEST(RoomTyping, TypedTextGoesOnlyWhereTheFocusIs) {
  struct Step { const char* text; const char* key; };
  struct Case {
    const char* what;
    bool chat;                    // the chat button selected and its view open; else the stage button
    std::vector<Step> steps;      // text typed, then a key pressed (either may be empty)
    std::vector<std::string> chatLines;   // sent, in order
    std::vector<std::string> found;       // stages the search selected, in order
    std::string level;                    // the level raised to, or empty
  };
  const Case cases[] = {
      {"level then search", false, {{"6", "Return"}, {"nuc", ""}}, {}, {"Nucleo"}, "6"},
      {"BackSpace edits the search", false, {{"6", "Return"}, {"nx", "Backspace"}, {"", "Backspace"}, {"d", ""}},
       {}, {"Nucleo", "Superficie"}, "6"},
      {"a search taken back, then a level", false, {{"dun", "Backspace"}, {"", "Backspace"}, {"", "Backspace"},
       {"6", "Return"}}, {}, {}, "6"},
      {"a chat line with blanks", true, {{"hola a todos", "Return"}}, {"hola a todos"}, {}, ""},
      {"a number in the chat", true, {{"6", "Return"}, {"nuc", "Return"}}, {"6", "nuc"}, {}, ""},
  };
  e2e::TempFolder temp("room_typing");
  const std::string dist = temp / "dist";
  ASSERT_TRUE(e2e::LinkProgramFolder(
      dist, "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\nSubirOffline=0\r\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Typing typing;
    typing.script = std::string(kToTheRoom) + (c.chat ? kToTheChat : "");
    for (const Step& step : c.steps) {
      typing.Text(step.text);
      if (*step.key) typing.Key(step.key);
    }
    ASSERT_TRUE(platform::WriteFileBytes(temp / "room.script", typing.script));
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/SkarnidOnline", {"--root", dist, "--fixed-step", "100", "--frames", std::to_string(typing.frame + 10),
                                  "--script", temp / "room.script", "--trace", temp / "room.trace"},
        "", 120);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> trace = e2e::ReadLines(temp / "room.trace");
    ASSERT_FALSE(e2e::FindLines(trace, {"\"event\":\"state\"", "\"to\":4"}).empty()) << "in the room";

    const auto sent = e2e::FindLines(trace, {"\"event\":\"chat_typed\""});
    ASSERT_EQ(sent.size(), c.chatLines.size());
    for (size_t i = 0; i < sent.size(); ++i)
      EXPECT_NE(sent[i].find("\"text\":\"" + c.chatLines[i] + "\""), std::string::npos) << sent[i];
    const auto found = e2e::FindLines(trace, {"\"step\":\"stage_found\""});
    ASSERT_EQ(found.size(), c.found.size());
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_NE(found[i].find("\"detail\":\"" + c.found[i] + "\""), std::string::npos) << found[i];
    const auto level = e2e::FindLines(trace, {"\"step\":\"level\""});
    if (c.level.empty()) {
      EXPECT_TRUE(level.empty());
    } else {
      ASSERT_EQ(level.size(), 1u);
      EXPECT_NE(level[0].find("\"detail\":\"" + c.level + "\""), std::string::npos) << level[0];
    }
    EXPECT_TRUE(e2e::FindLines(trace, {"\"step\":\"stage_chosen\""}).empty()) << "no stage was chosen";
  }
}

}  // namespace
