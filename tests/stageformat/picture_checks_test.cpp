// What the stage checker and the editor's import say about a picture's pixels: the key colour by
// the game's rule, and each mistake of a strip named once, with nothing said of a sound picture.
#include <gtest/gtest.h>

#include <functional>

#include "stageformat/picture_checks.h"

namespace {

stage::PixelPicture Make(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  stage::PixelPicture p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.rgb.push_back(colour(x, y));
  return p;
}

}  // namespace

TEST(PictureChecks, KeyColourIsTheBottomLeftPixelOfTheFirstFrame) {
  // Two rows of frames 10 high: the key is at (0, 9), not at the picture's bottom.
  const stage::PixelPicture p = Make(20, 20, [](int x, int y) { return x == 0 && y == 9 ? 0x00FF00u : 0x123456u; });
  EXPECT_EQ(stage::KeyColour(p, 2), 0x00FF00u);
  EXPECT_EQ(stage::KeyColour(p, 1), 0x123456u);
  EXPECT_EQ(stage::ColourText(0x00FF00u), "#00FF00");
}

TEST(PictureChecks, EachMistakeIsNamed) {
  const auto sound = [](int x, int y) { return x % 16 == 0 && y == 15 ? 0u : 0xAA0000u; };
  struct Case {
    const char* what;
    stage::PixelPicture picture;
    int framesH, framesV;
    bool transparent;
    std::vector<std::string> starts;  // the beginning of each warning, in order
  } cases[] = {
      {"sound strip", Make(64, 16, sound), 4, 1, true, {}},
      {"one colour, keyed", Make(32, 32, [](int, int) { return 0x3366CCu; }), 1, 1, true, {"every pixel is the key"}},
      {"one colour, not keyed", Make(32, 32, [](int, int) { return 0x3366CCu; }), 1, 1, false, {}},
      {"width not divisible", Make(100, 20, sound), 3, 1, true, {"width 100 is not divisible by 3"}},
      {"height not divisible", Make(16, 50, sound), 1, 3, true, {"height 50 is not divisible by 3"}},
      {"frame past the limit", Make(2000, 40, sound), 1, 1, true, {"a frame is 2000x40, past 1023"}},
      {"strip of small frames", Make(2000, 40, sound), 20, 1, true, {}},
      {"picture past the texture limit", Make(8200, 4, [](int x, int y) { return x == 0 && y == 3 ? 0u : 1u; }), 10, 1,
       true, {"the picture is 8200x4, past 8192"}},
      {"more frames than pixels", Make(4, 4, sound), 8, 1, true,
       {"width 4 is not divisible by 8", "the picture (4x4) is smaller than its 8x1 frames"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> warnings = stage::PictureWarnings(c.picture, c.framesH, c.framesV, c.transparent);
    ASSERT_EQ(warnings.size(), c.starts.size()) << c.what << (warnings.empty() ? "" : ": " + warnings[0]);
    for (size_t i = 0; i < warnings.size(); ++i)
      EXPECT_EQ(warnings[i].rfind(c.starts[i], 0), 0u) << c.what << ": " << warnings[i];
  }
}
