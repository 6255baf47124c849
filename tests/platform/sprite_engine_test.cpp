/*
 * Tests the sprite engine: the draw order by Z and then by creation, the two-step life cycle in
 * which a sprite's Dead only marks it and the engine's Dead frees it, Move stepping sprites even
 * when they are added mid-pass, the world origin, visibility, blending, rotation, animation, and
 * background maps. Probe and Spawner push ids into a shared log so that the order of Step calls
 * can be checked. Each test draws into a small Canvas and reads its pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/draw.h"
#include "platform/image_list.h"
#include "platform/sprite_engine.h"
#include "tests/platform/graphics_canvas.h"

using graphics_test::Canvas;
using graphics_test::SolidPicture;
using platform::BackgroundSprite;
using platform::DrawMode;
using platform::ImageSprite;
using platform::Picture;
using platform::Sprite;
using platform::SpriteEngine;

namespace {

// Records what the engine does to it.
class Probe : public Sprite {
 public:
  // The destroyed flag is optional; when it is given, the destructor sets it, so a test can tell
  // when the engine frees the sprite.
  Probe(std::vector<int>* log, int id, bool* destroyed = nullptr) : log_(log), id_(id), destroyed_(destroyed) {}
  ~Probe() override {
    if (destroyed_) *destroyed_ = true;
  }
  void Step(double) override { log_->push_back(id_); }

 private:
  std::vector<int>* log_;
  int id_;
  bool* destroyed_;
};

// Adds a Probe the first time it moves.
class Spawner : public Sprite {
 public:
  explicit Spawner(std::vector<int>* log) : log_(log) {}
  void Step(double) override {
    log_->push_back(1);
    // The child shares the log, so one Move shows 1 and then 2.
    if (!spawned_) Engine()->Make<Probe>(log_, 2);
    spawned_ = true;
  }

 private:
  std::vector<int>* log_;
  bool spawned_ = false;
};

TEST(SpriteEngine, DrawsByZThenCreationOrderAndReordersWhenZChanges) {
  Canvas canvas(4, 4);
  auto red = SolidPicture("r", 4, 4, 0xFFFF0000);
  auto green = SolidPicture("g", 4, 4, 0xFF00FF00);
  auto blue = SolidPicture("b", 4, 4, 0xFF0000FF);
  SpriteEngine engine;
  auto* a = engine.Make<ImageSprite>(red.get());
  auto* b = engine.Make<ImageSprite>(green.get());
  auto* c = engine.Make<ImageSprite>(blue.get());
  const auto topColour = [&] {
    canvas.Fill(0);
    engine.Draw(canvas.Renderer());
    return canvas.Pixel(1, 1);
  };
  // The three pictures cover the same pixel, so the top colour shows the draw order.
  EXPECT_EQ(topColour(), 0x0000FFu);   // same Z: the newest is on top
  // Lowering c puts green on top; raising a to 5 then puts red on top.
  c->Z = -1;
  EXPECT_EQ(topColour(), 0x00FF00u);
  a->Z = 5;
  EXPECT_EQ(topColour(), 0xFF0000u);
  a->Z = 0;
  b->Z = 0;
  c->Z = 0;
  // With every Z equal again, the order is creation order once more, so the sort does not keep the
  // order from the last draw.
  EXPECT_EQ(topColour(), 0x0000FFu);   // back to creation order
  EXPECT_EQ(engine.DrawnCount(), 3u);
}

TEST(SpriteEngine, DeadSpriteIsFreedOnlyByTheDeadPass) {
  std::vector<int> log;
  bool destroyed = false;
  SpriteEngine engine;
  Probe* doomed = engine.Make<Probe>(&log, 1, &destroyed);
  engine.Make<Probe>(&log, 2);
  // Marking leaves the sprite in the engine: Move skips it and Draw keeps it, and only engine.Dead
  // frees it; a second pass has nothing left to free.
  doomed->Dead();
  EXPECT_TRUE(doomed->IsDead());
  engine.Move(16);
  Canvas canvas(2, 2);
  engine.Draw(canvas.Renderer());
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(engine.Count(), 2u);
  EXPECT_EQ(log, std::vector<int>{2});   // a dead sprite is not moved
  engine.Dead();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(engine.Count(), 1u);
  engine.Dead();
  EXPECT_EQ(engine.Count(), 1u);
}

TEST(SpriteEngine, SpritesAddedDuringTheMoveAreMovedInTheSamePass) {
  std::vector<int> log;
  SpriteEngine engine;
  engine.Make<Spawner>(&log);
  engine.Move(10);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(engine.Count(), 2u);
}

// Marks itself dead and frees the whole engine from its Step, as a stage unload may do.
class Unloader : public Sprite {
 public:
  // Dead and Clear called during a Move only mark the sprites, so the Unloader outlives its own
  // Step and both sprites are still counted afterwards.
  void Step(double) override {
    Engine()->Dead();
    Engine()->Clear();
  }
};

TEST(SpriteEngine, ClearAndDeadInsideAMoveOnlyMark) {
  std::vector<int> log;
  SpriteEngine engine;
  engine.Make<Unloader>();
  engine.Make<Probe>(&log, 7);
  engine.Move(1);
  EXPECT_EQ(engine.Count(), 2u);
  // Clear marked the Probe before its turn came, so it was never stepped.
  EXPECT_EQ(log, std::vector<int>{});   // marked dead before its turn
  engine.Dead();
  EXPECT_EQ(engine.Count(), 0u);
}

// A sprite whose destructor leaves a new sprite behind (an explosion, say).
class LeavesDebris : public Sprite {
 public:
  // The destructor runs inside the engine's dead pass and adds a sprite during it.
  ~LeavesDebris() override { Engine()->Make<Sprite>(); }
};

TEST(SpriteEngine, DestructorsMayAddSprites) {
  SpriteEngine engine;
  engine.Make<LeavesDebris>()->Dead();
  engine.Dead();
  ASSERT_EQ(engine.Count(), 1u);
  // The debris made during the pass is not marked and survives it, while Clear also frees the
  // debris made by the second sprite's destructor, leaving 0.
  EXPECT_FALSE(engine.Sprites()[0]->IsDead());
  engine.Make<LeavesDebris>();
  engine.Clear();
  EXPECT_EQ(engine.Count(), 0u);
}

TEST(SpriteEngine, WorldOriginPlacesSpritesAndOffScreenOnesAreNotRendered) {
  Canvas canvas(8, 8);
  auto red = SolidPicture("r", 2, 2, 0xFFFF0000);
  SpriteEngine engine;
  auto* s = engine.Make<ImageSprite>(red.get());
  s->X = 100;
  s->Y = 3;
  canvas.Fill(0);
  engine.Draw(canvas.Renderer());
  // At X 100 the sprite lies beyond the 8-wide canvas, so it is not drawn at all.
  EXPECT_EQ(engine.DrawnCount(), 0u);
  // With X 100 and WorldX -97 the screen X is 3, so the 2×2 picture covers (3,3) to (4,4).
  engine.WorldX = -97;   // screen = world + origin
  canvas.Fill(0);
  engine.Draw(canvas.Renderer());
  EXPECT_EQ(engine.DrawnCount(), 1u);
  EXPECT_EQ(canvas.Pixel(3, 3), 0xFF0000u);
  EXPECT_EQ(canvas.Pixel(4, 4), 0xFF0000u);
  EXPECT_EQ(canvas.Pixel(2, 3), 0u);
  s->Visible = false;
  engine.Draw(canvas.Renderer());
  EXPECT_EQ(engine.DrawnCount(), 0u);
}

struct BlendCase {
  const char* label;
  DrawMode mode;
  int alpha;
  uint32_t background, picture;
  // The expected value holds when the renderer subtracts exactly, and expectedFallback when it
  // does not; tolerance allows for rounding.
  int expected, expectedFallback, tolerance;   // red channel
};

TEST(SpriteEngine, DrawModesBlendWithTheBackground) {
  Canvas canvas(4, 4);
  // This decides which expected red value each case is checked against.
  const bool exact = platform::SupportsExactSubtractive(canvas.Renderer());
  // Worked values: half alpha of 200 over black is 200 × 128/255 ≈ 100, and additive 100 + 50 =
  // 150. For grey 200 minus 128, exact subtraction gives 72, and the fallback's 100 fits 200 ×
  // 127/255.
  const BlendCase cases[] = {
      {"alpha half over black", DrawMode::Alpha, 128, 0x000000, 0xFFC8C8C8, 100, 100, 2},
      {"alpha 0 leaves the background", DrawMode::Alpha, 0, 0x404040, 0xFFFFFFFF, 0x40, 0x40, 0},
      {"normal ignores Alpha", DrawMode::Normal, 10, 0x000000, 0xFFC8C8C8, 200, 200, 0},
      {"additive over grey adds", DrawMode::Additive, 255, 0x646464, 0xFF323232, 150, 150, 1},
      {"additive saturates", DrawMode::Additive, 255, 0xC8C8C8, 0xFFC8C8C8, 255, 255, 0},
      {"additive at half alpha", DrawMode::Additive, 128, 0x646464, 0xFF646464, 150, 150, 2},
      {"subtractive from white", DrawMode::Subtractive, 255, 0xFFFFFF, 0xFF808080, 127, 127, 2},
      {"subtractive from grey", DrawMode::Subtractive, 255, 0xC8C8C8, 0xFF808080, 72, 100, 2},
      {"subtractive at half alpha", DrawMode::Subtractive, 128, 0xFFFFFF, 0xFFFFFFFF, 127, 127, 2},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto picture = SolidPicture("p", 4, 4, c.picture);
    SpriteEngine engine;
    auto* s = engine.Make<ImageSprite>(picture.get());
    s->Mode = c.mode;
    s->Alpha = c.alpha;
    canvas.Fill(c.background);
    engine.Draw(canvas.Renderer());
    const uint32_t got = canvas.Pixel(2, 2);
    EXPECT_NEAR(graphics_test::Red(got), exact ? c.expected : c.expectedFallback, c.tolerance);
    // The inputs are all grey, so every channel must come out equal.
    EXPECT_EQ(graphics_test::Red(got), graphics_test::Blue(got));
  }
}

TEST(SpriteEngine, SubtractiveLeavesKeyedPixelsAlone) {
  Canvas canvas(2, 1);
  // Pixel (0,0) is the key, per the comment, so the keyed white is not subtracted, and the black
  // pixel takes away nothing.
  auto picture = graphics_test::MakePicture("k", 2, 1, {0xFFFFFFFF, 0xFF000000});   // key: pixel (0, 0)
  SpriteEngine engine;
  auto* s = engine.Make<ImageSprite>(picture.get());
  s->Mode = DrawMode::Subtractive;
  canvas.Fill(0x808080);
  engine.Draw(canvas.Renderer());
  EXPECT_EQ(canvas.Pixel(0, 0), 0x808080u);
  EXPECT_EQ(canvas.Pixel(1, 0), 0x808080u);   // black removes nothing
}

// Angle runs 256 to a full turn. The 8×8 picture at (4,4) covers 4 to 11, so its red quadrant
// centre starts near (10,5), moves to (10,10) at 64, and returns at 256.
TEST(SpriteEngine, AngleSixtyFourIsAQuarterTurnClockwise) {
  // Red top-right quadrant on blue: a quarter turn clockwise moves it to the bottom right.
  std::vector<uint32_t> px(64, 0xFF0000FF);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) px[y * 8 + x] = 0xFFFF0000;
  auto picture = graphics_test::MakePicture("turn", 8, 8, px);
  // The key is turned off so that every pixel, blue and red, is drawn.
  picture->SetTransparent(false);
  Canvas canvas(16, 16);
  SpriteEngine engine;
  auto* s = engine.Make<ImageSprite>(picture.get());
  s->X = s->Y = 4;
  const std::vector<std::pair<double, std::pair<int, int>>> cases = {
      {0, {10, 5}}, {64, {10, 10}}, {128, {5, 10}}, {192, {5, 5}}, {256, {10, 5}}};
  for (const auto& [angle, redAt] : cases) {
    SCOPED_TRACE(angle);
    s->Angle = angle;
    canvas.Fill(0);
    engine.Draw(canvas.Renderer());
    EXPECT_EQ(canvas.Pixel(redAt.first, redAt.second), 0xFF0000u);
    // The opposite quadrant stays blue.
    EXPECT_EQ(canvas.Pixel(15 - redAt.first, 15 - redAt.second), 0x0000FFu);
  }
}

// Four 1x1 frames: red, green, blue, white.
std::unique_ptr<Picture> FourFrames() {
  // A 4×1 strip cut into 1×1 frames, so the picture has four frames.
  auto p = graphics_test::MakePicture("frames", 4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 1, 1);
  p->SetTransparent(false);
  return p;
}

TEST(SpriteEngine, AnimationLoopsOrStopsAndDrawsItsFrame) {
  struct Case {
    const char* label;
    bool looped;
    int start;
    double speed, elapsed;
    double pos;
    uint32_t colour;
  };
  // The position is speed × elapsed, kept in [0, 4) when looped: 0.01 × 450 = 4.5 wraps to 0.5
  // (red) and -0.5 wraps to 3.5 (white); unlooped, 9 stops at 3. With AnimStart 2 the position
  // stays 1.5, but the frame drawn is 2 + 1 = 3 (white).
  const Case cases[] = {
      {"advances", true, 0, 0.01, 150, 1.5, 0x00FF00},
      {"wraps", true, 0, 0.01, 450, 0.5, 0xFF0000},
      {"wraps backwards", true, 0, -0.01, 50, 3.5, 0xFFFFFF},
      {"stops on the last frame", false, 0, 0.01, 900, 3, 0xFFFFFF},
      {"counts from AnimStart", true, 2, 0.01, 150, 1.5, 0xFFFFFF},
  };
  auto picture = FourFrames();
  Canvas canvas(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SpriteEngine engine;
    auto* s = engine.Make<ImageSprite>(picture.get());
    // The frame count comes from the picture.
    EXPECT_EQ(s->AnimCount, 4);
    s->AnimLooped = c.looped;
    s->AnimStart = c.start;
    s->AnimSpeed = c.speed;
    engine.Move(c.elapsed);
    EXPECT_NEAR(s->AnimPos, c.pos, 1e-9);
    engine.Draw(canvas.Renderer());
    EXPECT_EQ(canvas.Pixel(0, 0), c.colour);
  }
}

TEST(BackgroundSprite, MapCellsAreDrawnWithTheAnimationFrame) {
  auto picture = FourFrames();
  Canvas canvas(4, 1);
  SpriteEngine engine;
  auto* bg = engine.Make<BackgroundSprite>(picture.get());
  // Cell -1 is empty, and a cell set outside the map is ignored and reads back as -1; Width is 3
  // cells of a 1-pixel frame.
  bg->SetMapSize(3, 1);
  bg->SetCell(0, 0, 0);
  bg->SetCell(1, 0, -1);   // empty
  bg->SetCell(2, 0, 2);
  bg->SetCell(7, 0, 1);    // outside: ignored
  EXPECT_EQ(bg->Width, 3);
  EXPECT_EQ(bg->Cell(7, 0), -1);
  canvas.Fill(0x101010);
  engine.Draw(canvas.Renderer());
  EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(canvas.Pixel(1, 0), 0x101010u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0x0000FFu);
  EXPECT_EQ(canvas.Pixel(3, 0), 0x101010u);   // not tiled: nothing beyond the map
  // AnimPos shifts every cell's frame: cell 0 draws frame 1 (green) and cell 2 draws frame 3
  // (white).
  bg->AnimPos = 1;
  canvas.Fill(0x101010);
  engine.Draw(canvas.Renderer());
  EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0xFFFFFFu);
}

TEST(BackgroundSprite, TiledMapCoversTheViewAtAnyOffset) {
  // A 3x2 picture tiled over a 10x7 view, at offsets on both sides of the origin.
  std::vector<uint32_t> px;
  // Six distinct values, 0x10 to 0x60, so each tile pixel can be told apart.
  for (int i = 0; i < 6; ++i) px.push_back(0xFF000000u | (i + 1) * 0x10u);
  auto picture = graphics_test::MakePicture("tile", 3, 2, px);
  picture->SetTransparent(false);
  Canvas canvas(10, 7);
  for (double x : {0.0, 2.0, -1.0, -4000.5, 3001.0}) {
    SCOPED_TRACE(x);
    SpriteEngine engine;
    auto* bg = engine.Make<BackgroundSprite>(picture.get());
    bg->SetMapSize(1, 1);
    bg->Tile = true;
    bg->X = x;
    bg->Y = -1;
    canvas.Fill(0);
    engine.Draw(canvas.Renderer());
    const int left = static_cast<int>(std::floor(x));
    for (int sy = 0; sy < 7; ++sy) {
      for (int sx = 0; sx < 10; ++sx) {
        // The column is (sx - floor(X)) mod 3 kept non-negative, and the row is (sy + 1) mod 2
        // because Y is -1. At X -4000.5, floor is -4001, so sx 0 gives column 4001 mod 3 = 2.
        const int col = ((sx - left) % 3 + 3) % 3, row = (sy + 1) % 2;
        ASSERT_EQ(canvas.Pixel(sx, sy), static_cast<uint32_t>((row * 3 + col + 1) * 0x10)) << sx << "," << sy;
      }
    }
  }
}

TEST(BackgroundSprite, EmptyMapOrNoPictureDrawsNothing) {
  auto picture = FourFrames();
  SpriteEngine engine;
  auto* empty = engine.Make<BackgroundSprite>(picture.get());
  // With Tile set but no map size, there are no cells to repeat, and the sprite without a picture
  // draws nothing either.
  empty->Tile = true;   // a 0 x 0 map
  auto* noPicture = engine.Make<BackgroundSprite>();
  noPicture->SetMapSize(2, 2);
  Canvas canvas(2, 2);
  canvas.Fill(0x123456);
  engine.Draw(canvas.Renderer());
  EXPECT_EQ(engine.DrawnCount(), 0u);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x123456u);
}

}  // namespace
