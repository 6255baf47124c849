/*
 * Tests the script player's parser, its injection of SDL events frame by frame, and the trace's
 * JSON escaping, line building and file writing. Parse turns "at N ..." lines into a list of
 * events ordered by frame, splitting a key press, a click and a multi-character text into several
 * events, and records one error per bad line while keeping the good ones. Inject pushes a frame's
 * events into SDL's queue and returns how many it pushed. The Trace tests build lines with
 * TraceLine, then write a file with Open and Write and read it back.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/script_player.h"
#include "platform/trace.h"

using platform::ScriptEvent;
using platform::ScriptPlayer;
using Kind = ScriptEvent::Kind;

TEST(ScriptPlayer, ParsesEveryEventKind) {
  ScriptPlayer script;
  // Keywords match in any case ("AT", "PRESS", "UP"), leading spaces and a CRLF ending are
  // accepted, and comment and blank lines are skipped. The lines are not in frame order, yet the
  // events come back sorted by frame.
  ASSERT_TRUE(script.Parse(
      "# a comment\r\n"
      "\n"
      "at 5 key PRESS Return\n"
      "  AT 3 key down left shift\n"
      "at 4 key UP vk:37\n"
      "at 6 text \"a\\\"\xc3\xb1\"\n"
      "at 7 mouse move 10 20\n"
      "at 7 mouse click 30 40 right\n"
      "at 9 quit\n"))
      << script.Errors().front();
  const auto& ev = script.Events();
  // Traced: the PRESS at 5 becomes a down at 5 and an up at 6; the text at 6 becomes three events,
  // one per character, with the escaped quote as one; the click at 7 becomes a move and a down at
  // 7 and an up at 8.
  struct Expected { int frame; Kind kind; } expected[] = {
      {3, Kind::KeyDown}, {4, Kind::KeyUp}, {5, Kind::KeyDown}, {6, Kind::KeyUp}, {6, Kind::Text},
      {6, Kind::Text}, {6, Kind::Text}, {7, Kind::MouseMove}, {7, Kind::MouseDown},
      {8, Kind::MouseUp}, {9, Kind::Quit},
  };
  ASSERT_EQ(ev.size(), std::size(expected));
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].frame, expected[i].frame) << i;
    EXPECT_EQ(ev[i].kind, expected[i].kind) << i;
  }
  EXPECT_EQ(ev[0].scancode, SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(ev[1].scancode, SDL_SCANCODE_LEFT);
  EXPECT_EQ(ev[2].scancode, SDL_SCANCODE_RETURN);
  EXPECT_EQ(ev[3].scancode, SDL_SCANCODE_RETURN);
  EXPECT_EQ(ev[4].text, "a");
  EXPECT_EQ(ev[5].text, "\"");
  EXPECT_EQ(ev[6].text, "\xc3\xb1") << "one event per UTF-8 character";
  // The MouseDown of the click carries its button and point.
  EXPECT_EQ(ev[9].button, SDL_BUTTON_RIGHT);
  EXPECT_EQ(ev[9].x, 30);
  EXPECT_EQ(ev[9].y, 40);
  EXPECT_EQ(script.LastFrame(), 9);
}

TEST(ScriptPlayer, MalformedLinesAreReportedAndSkipped) {
  // Each line breaks one rule: the keyword, a missing, zero, negative, non-numeric or overflowing
  // frame, an unknown verb, key name, key state or escape, an empty or unclosed or unquoted text,
  // or too few or too many words.
  const char* bad[] = {
      "after 5 quit", "at", "at 0 quit", "at -2 quit", "at 2x quit", "at 99999999999 quit",
      "at 5 jump", "at 5 key PRESS", "at 5 key PRESS NoSuchKey", "at 5 key HOLD A", "at 5 key DOWN vk:7",
      "at 5 key DOWN vk:abc", "at 5 text hello", "at 5 text \"open", "at 5 text \"\"",
      "at 5 text \"a\\q\"", "at 5 text \"a\" b", "at 5 mouse move 1", "at 5 mouse move x 2",
      "at 5 mouse down 1 2 thumb", "at 5 mouse drag 1 2", "at 5 mouse move 1 2 left extra", "at 5 quit now",
  };
  for (const char* line : bad) {
    ScriptPlayer script;
    EXPECT_FALSE(script.Parse(std::string("at 1 quit\n") + line + "\nat 2 quit\n")) << line;
    ASSERT_EQ(script.Errors().size(), 1u) << line;
    EXPECT_EQ(script.Errors()[0].rfind("line 2: ", 0), 0u) << script.Errors()[0];
    EXPECT_EQ(script.Events().size(), 2u) << "the good lines stay: " << line;
  }
}

TEST(ScriptPlayer, BinaryGarbageDoesNotCrash) {
  std::string junk;
  // Because 7919 is odd, each run of 256 bytes holds every byte value once.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  ScriptPlayer script;
  EXPECT_FALSE(script.Parse(junk));
  EXPECT_FALSE(script.Errors().empty());
}

TEST(ScriptPlayer, InjectsRealEventsFrameByFrame) {
  // Flushing first leaves the queue empty, so the drained events are exactly the injected ones.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ScriptPlayer script;
  ASSERT_TRUE(script.Parse("at 1 key DOWN Left Ctrl\nat 1 text \"hi\"\nat 2 mouse click 5 6\nat 4 quit\n"));
  auto drain = [] {
    std::vector<SDL_Event> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) out.push_back(e);
    return out;
  };
  // Frame 1 gives the key down and one text event per character, each tagged with window 77.
  EXPECT_EQ(script.Inject(1, 77), 3);
  auto events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, SDL_KEYDOWN);
  EXPECT_EQ(events[0].key.windowID, 77u);
  EXPECT_EQ(events[0].key.keysym.scancode, SDL_SCANCODE_LCTRL);
  EXPECT_TRUE(events[0].key.keysym.mod & KMOD_LCTRL);
  EXPECT_EQ(events[1].type, SDL_TEXTINPUT);
  EXPECT_STREQ(events[1].text.text, "h");
  EXPECT_STREQ(events[2].text.text, "i");

  // The click's release is due a frame later, so frame 2 gives only the motion and the press.
  EXPECT_EQ(script.Inject(2, 77), 2) << "a motion to the point, then the press";
  events = drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, SDL_MOUSEMOTION);
  EXPECT_EQ(events[1].type, SDL_MOUSEBUTTONDOWN);
  EXPECT_EQ(events[1].button.x, 5);
  EXPECT_EQ(events[1].button.y, 6);
  EXPECT_EQ(script.Inject(3, 77), 1);
  events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SDL_MOUSEBUTTONUP);
  // A frame's events are given once; asking again for frame 3 pushes nothing.
  EXPECT_EQ(script.Inject(3, 77), 0) << "nothing twice";
  EXPECT_EQ(script.Inject(4, 77), 1);
  events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SDL_QUIT);
  // The injected Ctrl press changed SDL's modifier state, so it is reset before the subsystem is
  // shut down.
  SDL_SetModState(KMOD_NONE);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(Trace, JsonEscaping) {
  struct Case { std::string in, out; } cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0x", 5), "nul\\u0000x"},
      {"\x01\x1f", "\\u0001\\u001f"},
      {"espa\xc3\xb1ol \xd0\x9f \xe2\x82\xac \xf0\x9f\x98\x80", "espa\xc3\xb1ol \xd0\x9f \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"cp1252 \xf1 byte", "cp1252 \xef\xbf\xbd byte"},
      {"cut \xc3", "cut \xef\xbf\xbd"},
      {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::JsonEscape(c.in), c.out) << c.in;
}

TEST(Trace, LinesAndFile) {
  // The frame and the event come first, then the fields in the order given: booleans as false,
  // numbers bare, strings escaped.
  EXPECT_EQ(platform::TraceLine(3, "spawn", {{"id", 7}, {"name", "Enemy\"07"}, {"boss", false}, {"x", 1.5}}),
            "{\"frame\":3,\"event\":\"spawn\",\"id\":7,\"name\":\"Enemy\\\"07\",\"boss\":false,\"x\":1.5}");
  EXPECT_EQ(platform::TraceLine(1, "start", {}), "{\"frame\":1,\"event\":\"start\"}");
  const std::string path = testing::TempDir() + "/trace_test.jsonl";
  {
    platform::Trace trace;
    // The trace's closing brace below ends its life, so both lines are in the file before it is
    // read.
    trace.Write(0, "ignored");  // not open: nothing happens
    ASSERT_TRUE(trace.Open(path));
    trace.Write(1, "a", {{"n", size_t{2}}});
    trace.Write(2, "b\n");
  }
  std::string text;
  ASSERT_TRUE(platform::ReadFileBytes(path, text));
  EXPECT_EQ(text, "{\"frame\":1,\"event\":\"a\",\"n\":2}\n{\"frame\":2,\"event\":\"b\\n\"}\n");
  platform::Trace trace;
  std::string error;
  // Open fails when the directory does not exist and fills the optional error text.
  EXPECT_FALSE(trace.Open(testing::TempDir() + "/no/such/dir/t.jsonl", &error));
  EXPECT_FALSE(error.empty());
}
