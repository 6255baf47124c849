/*
 * Checks the automation layer used for scripted runs. It covers how command-line options are
 * parsed into AutomationOptions while other arguments pass through, and how a configured
 * Automation steps a fixed clock and counts frames up to a limit. It also covers which frames are
 * drawn when only screenshots matter, how a bad script is reported, and how the seeded Random
 * behaves. Last, it checks that CaptureRenderer returns the logical-size picture of a scaled
 * window.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/automation.h"
#include "platform/paths.h"

#include <set>

using platform::AutomationOptions;

namespace {

// Everything one ParseAutomationOptions call gives back: its success flag, the options it filled,
// the arguments it left alone and its error text.
struct Parsed {
  bool ok;
  AutomationOptions options;
  std::vector<std::string> rest;
  std::string error;
};

Parsed Parse(std::vector<const char*> args) {
  // The parser sees the arguments the way main would, with the program name at index 0, so the
  // options under test begin at index 1.
  args.insert(args.begin(), "prog");
  Parsed p;
  p.ok = platform::ParseAutomationOptions(static_cast<int>(args.size()), args.data(), p.options, p.rest, p.error);
  return p;
}

}  // namespace

TEST(AutomationOptions, ParsesEveryOptionAndPassesOthersThrough) {
  // Both the spaced form and the "=" form are used. "-x", "stage1" and "--rooted" are not options
  // and come back in their original order, so "--rooted" is not taken for "--root".
  Parsed p = Parse({"-x", "--root", "/tmp/r", "--seed=42", "--fixed-step", "20", "--frames", "300",
                    "--script", "s.txt", "--screenshot", "10:a.png", "--screenshot=300:dir/b:c.png",
                    "--trace", "t.jsonl", "--draw=shots", "stage1", "--rooted"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.root, "/tmp/r");
  EXPECT_EQ(p.options.seed, 42u);
  EXPECT_EQ(p.options.fixedStepMs, 20);
  EXPECT_EQ(p.options.frames, 300);
  EXPECT_EQ(p.options.script, "s.txt");
  EXPECT_EQ(p.options.trace, "t.jsonl");
  EXPECT_TRUE(p.options.drawShotsOnly);
  ASSERT_EQ(p.options.screenshots.size(), 2u);
  EXPECT_EQ(p.options.screenshots[0].frame, 10);
  EXPECT_EQ(p.options.screenshots[0].path, "a.png");
  EXPECT_EQ(p.options.screenshots[1].frame, 300);
  EXPECT_EQ(p.options.screenshots[1].path, "dir/b:c.png") << "only the first colon splits";
  EXPECT_EQ(p.rest, (std::vector<std::string>{"-x", "stage1", "--rooted"}));
}

TEST(AutomationOptions, DefaultsWhenAbsent) {
  Parsed p = Parse({});
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.options.root.empty());
  EXPECT_FALSE(p.options.seed.has_value());
  EXPECT_EQ(p.options.fixedStepMs, 0);
  EXPECT_EQ(p.options.frames, 0);
  EXPECT_FALSE(p.options.drawShotsOnly);
  // "all" is accepted as a draw mode just as "shots" is.
  EXPECT_TRUE(Parse({"--draw", "all"}).ok);
  EXPECT_TRUE(p.rest.empty());
}

TEST(AutomationOptions, MalformedValuesAreErrors) {
  // Each entry fails a different way: a value that is missing or empty, not a number, zero or
  // negative, too large for an int, a screenshot without a colon or with frame 0 or an empty path,
  // or an unknown draw mode.
  const std::vector<std::vector<const char*>> bad = {
      {"--root"}, {"--seed", "x"}, {"--seed", "-1"}, {"--seed="}, {"--fixed-step", "0"},
      {"--fixed-step", "12ms"}, {"--frames", "0"}, {"--frames", "-5"}, {"--frames", "99999999999"},
      {"--screenshot", "a.png"}, {"--screenshot", "0:a.png"}, {"--screenshot", "5:"},
      {"--screenshot", "x:a.png"}, {"--trace", ""}, {"--script="}, {"--draw", "none"}, {"--draw"},
  };
  for (const auto& args : bad) {
    Parsed p = Parse(args);
    EXPECT_FALSE(p.ok) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(p.error.empty());
  }
}

// With a 25 ms step and a 3-frame limit, frames count from 1. Each FinishFrame advances the clock
// by exactly one step, and the third one returns false, at 3 × 25 = 75 ms.
TEST(Automation, FixedStepFramesAndLimit) {
  AutomationOptions options;
  options.fixedStepMs = 25;
  options.frames = 3;
  options.seed = 7;
  platform::Automation automation;
  std::string error;
  ASSERT_TRUE(automation.Configure(options, error)) << error;
  EXPECT_TRUE(automation.GetClock().Fixed());
  const uint32_t t0 = automation.GetClock().Ticks();
  EXPECT_EQ(automation.Frame(), 1);
  EXPECT_TRUE(automation.FinishFrame(nullptr));
  EXPECT_EQ(automation.GetClock().Ticks() - t0, 25u);
  EXPECT_TRUE(automation.FinishFrame(nullptr));
  EXPECT_EQ(automation.Frame(), 3);
  EXPECT_FALSE(automation.FinishFrame(nullptr)) << "frame 3 was the last";
  EXPECT_TRUE(automation.LimitReached());
  EXPECT_EQ(automation.GetClock().Ticks() - t0, 75u);
}

// With --draw shots a frame is drawn only when it or one of the next 24 is photographed.
TEST(Automation, DrawsOnlyTheFramesUpToAScreenshot) {
  AutomationOptions options;
  options.fixedStepMs = 10;
  options.screenshots = {{40, "a.png"}, {100, "b.png"}};
  // Without shots-only every one of the 120 frames must be drawn; with it only the frames leading
  // up to each screenshot are drawn.
  for (const bool shotsOnly : {false, true}) {
    options.drawShotsOnly = shotsOnly;
    platform::Automation automation;
    std::string error;
    ASSERT_TRUE(automation.Configure(options, error)) << error;
    std::vector<int> drawn;
    for (int frame = 1; frame <= 120; ++frame) {
      if (automation.DrawsFrame()) drawn.push_back(automation.Frame());
      // FinishFrame also moves on to the next frame number, so Frame() inside the loop matches the
      // loop counter.
      automation.FinishFrame(nullptr);   // no renderer: the screenshots are logged as failed
    }
    std::vector<int> expected;
    for (int frame = 1; frame <= 120; ++frame)
      if (!shotsOnly || (frame >= 16 && frame <= 40) || (frame >= 76 && frame <= 100)) expected.push_back(frame);
    EXPECT_EQ(drawn, expected) << (shotsOnly ? "shots" : "all");
  }
}

TEST(Automation, MalformedScriptFailsWithEveryLine) {
  const std::string path = testing::TempDir() + "/bad_script.txt";
  ASSERT_TRUE(platform::WriteFileBytes(path, "at 1 key PRESS Return\nat x quit\nfoo\n"));
  AutomationOptions options;
  options.script = path;
  platform::Automation automation;
  std::string error;
  EXPECT_FALSE(automation.Configure(options, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  // The same Automation object is configured again, this time with a script file that does not
  // exist, and that must fail as well.
  options.script = testing::TempDir() + "/no_such_script.txt";
  EXPECT_FALSE(automation.Configure(options, error));
}

TEST(Random, SameSeedSameSequenceAndInRange) {
  // Generators a and b share a seed and take the same calls in the same order, so every draw must
  // match.
  platform::Random a(12345), b(12345), c(54321);
  bool differs = false;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Below(10);
    EXPECT_EQ(x, b.Below(10));
    differs = differs || x != c.Below(10);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 10);
    seen.insert(x);
    const double f = a.Float();
    EXPECT_EQ(f, b.Float());
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
    // The bounds are given in reverse order here and in order for b. The two draws must still
    // agree, and both stay within −3..5 inclusive.
    const int r = a.Range(5, -3);
    EXPECT_EQ(r, b.Range(-3, 5));
    ASSERT_GE(r, -3);
    ASSERT_LE(r, 5);
  }
  EXPECT_TRUE(differs) << "another seed gives another sequence";
  EXPECT_EQ(seen.size(), 10u) << "every value of the range comes up";
  // A bound of zero or below gives 0.
  EXPECT_EQ(a.Below(0), 0);
  EXPECT_EQ(a.Below(-5), 0);
  EXPECT_EQ(a.Below(1), 0);
}

// A window scaled up from its logical size (full screen) must be captured at the logical size
// without writing past the picture, and the renderer's logical size must survive the capture.
TEST(CaptureRenderer, ScaledWindowGivesTheLogicalFrame) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // 1001 × 777 is not a whole multiple of 640 × 480, so the capture has to undo an uneven scale.
  SDL_Window* window = SDL_CreateWindow("capture", 0, 0, 1001, 777, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(renderer, nullptr);
  SDL_RenderSetLogicalSize(renderer, 640, 480);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
  // This fills the right half of the logical picture with red and leaves the left half black,
  // which the test samples at x = 100 and x = 540.
  SDL_Rect right = {320, 0, 320, 480};
  SDL_RenderFillRect(renderer, &right);

  SDL_Surface* shot = platform::CaptureRenderer(renderer);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 640);
  EXPECT_EQ(shot->h, 480);
  // The pitch is divided by 4 because each pixel is read as 32 bits; the mask keeps only the low
  // 24 bits of colour.
  auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(shot->pixels)[y * shot->pitch / 4 + x] & 0xffffff; };
  EXPECT_EQ(pixel(100, 240), 0x000000u);
  EXPECT_EQ(pixel(540, 240), 0xff0000u);
  SDL_FreeSurface(shot);
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(renderer, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
