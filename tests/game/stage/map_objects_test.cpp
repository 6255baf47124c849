// Map objects and layers on their own: planes, removal, regeneration and the draw modes, drawn by
// the software renderer into a small surface.
#include "game/stage/map_objects.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "game/shell/settings.h"
#include "game/stage/layers.h"
#include "platform/image_list.h"

namespace game {
namespace {

// The grey fills every canvas and the tile colour is drawn over it. Their channel sums stay under
// 0xFF (0x80 + 0x40, 0x20 + 0x40, 0x00 + 0x40), so the additive case can expect the exact sum
// 0xC06040.
constexpr uint32_t kGrey = 0x404040, kTile = 0x802000;

// Builds a w x h picture of one colour at full alpha. frameW goes to FromSurface as the frame
// width, so the star test's 8-wide picture with 4 gives two frames. Transparency is switched off
// so the fill draws as it is.
std::unique_ptr<platform::Picture> Opaque(int w, int h, uint32_t rgb, int frameW = 0) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF000000 | rgb);
  auto p = platform::Picture::FromSurface("tile", s, frameW, 0);
  SDL_FreeSurface(s);
  p->SetTransparent(false);
  return p;
}

// A 16 x 16 software render target filled grey. The pictures drawn into it let go of their
// textures for its renderer when it goes.
class Canvas {
public:
  // Keeps the pictures so the destructor can release their textures for this renderer. The grey
  // fill gives every draw mode a known colour to work on.
  explicit Canvas(std::initializer_list<platform::Picture*> pictures) : pictures_(pictures) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_FillRect(surface_, nullptr, 0xFF000000 | kGrey);
  }
  ~Canvas() {
    // Runs before SDL_DestroyRenderer, so each picture releases its textures while their renderer
    // still exists.
    for (platform::Picture* p : pictures_) p->ReleaseTextures(renderer_);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* Renderer() const { return renderer_; }
  // Pitch is in bytes, so pitch / 4 is the pixels per row; with a 64-byte pitch, (7, 7) is index
  // 119. The alpha byte is masked off so results compare with the 24-bit colours.
  uint32_t At(int x, int y) const {
    return static_cast<const uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x] & 0xFFFFFF;
  }

private:
  std::vector<platform::Picture*> pictures_;
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

// Shift 16 gives red, 8 green and 0 blue; 0x802000 gives 0x80, 0x20 and 0x00.
int Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// TipoDraw 0 draws Normal only at alpha 255 and Alpha below it, even at 0. 1 is Additive and 2 is
// Subtractive. 3 and -1 give no value, so nothing is drawn. Where a value comes back, it carries
// the alpha passed in.
TEST(MapDrawParams, ModeAndOpacityByTipoDraw) {
  struct Case {
    int tipoDraw, alpha;
    bool draws;
    platform::DrawMode mode;
  } cases[] = {
      {0, 255, true, platform::DrawMode::Normal},   {0, 254, true, platform::DrawMode::Alpha},
      {0, 0, true, platform::DrawMode::Alpha},      {1, 255, true, platform::DrawMode::Additive},
      {2, 90, true, platform::DrawMode::Subtractive}, {3, 255, false, {}}, {-1, 255, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tipoDraw << "/" << c.alpha);
    const auto params = MapDrawParams(c.tipoDraw, c.alpha);
    ASSERT_EQ(params.has_value(), c.draws);
    if (!c.draws) continue;
    EXPECT_EQ(params->mode, c.mode);
    EXPECT_EQ(params->alpha, c.alpha);
  }
}

// From the rows, one step at origin (ox, oy) puts plane n at X = WorldX - ox * n / 8 and Y =
// WorldY - oy * n / 8; plane 3 at origin -800 gives 1000 + 300 = 1300. The object dies once its
// screen left edge X + ox falls below -1032 for this 32-wide picture, so origin -2033 gives -1033
// and the object dies.
TEST(MapObjects, ObjectsFollowTheirPlaneAndLeaveFarLeftOfTheView) {
  auto picture = Opaque(32, 32, kTile);
  struct Case {
    int plano;
    double originX, originY;
    double x, y;   // sprite position after a step
    bool dead;
  } cases[] = {
      {0, -800, -80, 1000, 500, false},
      {1, -800, -80, 1100, 510, false},
      {3, -800, -80, 1300, 530, false},
      // World x 1000 on plane 0: its left edge on screen is 1000 + origin x.
      {0, -2031, 0, 1000, 500, false},
      {0, -2032, 0, 1000, 500, false},   // exactly -(width) - 1000: still kept
      {0, -2033, 0, 1000, 500, true},
      {2, -2700, 0, 1675, 500, false},   // the plane lags: 1675 - 2700 = -1025
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "plane " << c.plano << " origin " << c.originX);
    // Each row gets a fresh engine, so no object or origin is left over from another row.
    platform::SpriteEngine engine;
    auto* tile = engine.Make<TObjetoMapaAnimado>(picture.get(), "tile", nullptr);
    tile->WorldX = 1000;
    tile->WorldY = 500;
    tile->Plano = static_cast<int16_t>(c.plano);
    engine.WorldX = c.originX;
    engine.WorldY = c.originY;
    engine.Move(16);
    EXPECT_DOUBLE_EQ(tile->X, c.x);
    EXPECT_DOUBLE_EQ(tile->Y, c.y);
    EXPECT_EQ(tile->IsDead(), c.dead);
  }
}

// Countdown drops by the step and stops at 0 (10 - 16 gives 0). With Transparencias on, the tile
// stays visible with Alpha 255 - Countdown / 4, floored at 0: 984 gives 9, and 1024 or more gives
// 0. With it off, the tile is hidden while counting, and Alpha is untouched even in the step that
// reaches 0; only a tile already at 0 gets 255. It is solid only at 0.
TEST(MapObjects, ARegenerateTileComesBackAfterItsCountdown) {
  auto picture = Opaque(16, 16, kTile);
  struct Case {
    bool transparencias;
    int countdown, step;
    int after;
    bool visible;
    int alpha;
  } cases[] = {
      {true, 4000, 16, 3984, true, 0},      // gone: fully transparent
      {true, 1040, 16, 1024, true, 0},
      {true, 1000, 16, 984, true, 255 - 246},  // fading in over the last 1024 ms
      {true, 10, 16, 0, true, 255},
      {true, 0, 16, 0, true, 255},
      {false, 4000, 16, 3984, false, 30},   // invisible, opacity untouched
      {false, 10, 16, 0, true, 30},
      {false, 0, 16, 0, true, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transparencias << " " << c.countdown);
    PantallaSettings pantalla;
    pantalla.Transparencias = c.transparencias;
    platform::SpriteEngine engine;
    auto* tile = engine.Make<TObjetoMapaAnimado>(picture.get(), "tile", &pantalla);
    tile->Tipo = kTipoRegenerate;
    tile->Countdown = c.countdown;
    // 30 is a value no rule sets, so a row can tell whether the step wrote Alpha.
    tile->Alpha = 30;
    engine.Move(c.step);
    EXPECT_EQ(tile->Countdown, c.after);
    EXPECT_EQ(tile->Visible, c.visible);
    EXPECT_EQ(tile->Alpha, c.alpha);
    EXPECT_EQ(tile->Solid(), c.after < 1);
  }
}

// The centre pixel of a 4 x 4 tile drawn at (6, 6) over grey, in every draw mode.
TEST(MapObjects, TilesAndTiledObjectsDrawInTheirMode) {
  // The tile covers x and y from 6 to 9, so (7, 7) is inside it. Half alpha gives about (0x80 +
  // 0x40) / 2 = 0x60 red, then 0x30 green and 0x20 blue. Subtractive lowers red and green from
  // 0x40 and leaves blue at 0x40, because the tile's blue is 0. TipoDraw 5 draws nothing.
  auto picture = Opaque(4, 4, kTile);
  enum class Expect { Tile, Blend, Added, Darker, Grey };
  struct Case {
    int tipoDraw, alpha;
    Expect expect;
  } cases[] = {{0, 255, Expect::Tile}, {0, 128, Expect::Blend}, {1, 255, Expect::Added},
               {2, 255, Expect::Darker}, {5, 255, Expect::Grey}};
  for (bool fixed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (fixed ? "fixed " : "tile ") << c.tipoDraw << "/" << c.alpha);
      Canvas canvas{picture.get()};
      platform::SpriteEngine engine;
      TObjetoMapa* object = nullptr;
      // The fixed object draws 4-pixel tiles from x 6 to x 13, so x 11 shows the tile and x 14
      // stays grey.
      if (fixed)
        object = engine.Make<TObjetoMapaFijo>(picture.get(), int16_t{2}, int16_t{1});
      else
        object = engine.Make<TObjetoMapaAnimado>(picture.get(), "tile", nullptr);
      object->WorldX = object->WorldY = 6;
      object->TipoDraw = static_cast<int16_t>(c.tipoDraw);
      object->AsSprite().Alpha = c.alpha;
      // Draw uses the position this step computes, so Move must come first.
      engine.Move(1);
      engine.Draw(canvas.Renderer());
      const uint32_t p = canvas.At(7, 7);
      switch (c.expect) {
        case Expect::Tile: EXPECT_EQ(p, kTile); break;
        case Expect::Blend:
          EXPECT_NEAR(Channel(p, 16), 0x60, 2);
          EXPECT_NEAR(Channel(p, 8), 0x30, 2);
          EXPECT_NEAR(Channel(p, 0), 0x20, 2);
          break;
        case Expect::Added: EXPECT_EQ(p, 0xC06040u); break;
        case Expect::Darker:
          EXPECT_LT(Channel(p, 16), 0x40);
          EXPECT_LT(Channel(p, 8), 0x40);
          EXPECT_EQ(Channel(p, 0), 0x40);
          break;
        case Expect::Grey: EXPECT_EQ(p, kGrey); break;
      }
      // A tiled object covers its columns: the second tile is drawn too.
      if (fixed && c.expect == Expect::Tile) {
        EXPECT_EQ(canvas.At(11, 7), kTile);
        EXPECT_EQ(canvas.At(14, 7), kGrey);
      }
    }
  }
}

// TFondo(2, ...) gets Z -19 and starts hidden. With Speed 5, X is half the negated origin: 100 *
// 0.5 = 50. Opacity 0 keeps the layer from drawing only while Transparencias is on; with it off,
// the layer draws at any opacity.
TEST(Layers, BackgroundLayersScrollByTheirFactorAndDrawByTheSettings) {
  auto picture = Opaque(4, 4, kTile);
  stage::BackgroundConfig config;
  config.Speed = 5;
  config.TipoDraw = 0;
  struct Case {
    bool transparencias;
    double opacity;
    bool drawn;
  } cases[] = {{true, 255, true}, {true, 0, false}, {false, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transparencias << " " << c.opacity);
    PantallaSettings pantalla;
    pantalla.Transparencias = c.transparencias;
    Canvas canvas{picture.get()};
    platform::SpriteEngine engine;
    auto* layer = engine.Make<TFondo>(2, config, picture.get(), &pantalla);
    EXPECT_EQ(layer->Z, -19);
    EXPECT_FALSE(layer->Visible);
    layer->Visible = true;
    layer->Opacity = c.opacity;
    engine.WorldX = -100;
    engine.Move(16);
    EXPECT_DOUBLE_EQ(layer->X, 50);   // on screen it moves at half the map's speed: -50
    engine.Draw(canvas.Renderer());
    EXPECT_EQ(canvas.At(3, 3) == kTile, c.drawn);
    EXPECT_EQ(canvas.At(15, 15) == kTile, c.drawn);   // tiled over the whole view
  }
  // A layer without a picture is empty and never drawn.
  platform::SpriteEngine engine;
  // Without a picture or settings the layer is still built, but it reports nothing present and no
  // map columns.
  auto* empty = engine.Make<TFondo>(1, config, nullptr, nullptr);
  EXPECT_FALSE(empty->Present());
  EXPECT_EQ(empty->MapColumns(), 0);
}

// X drifts left by elapsed / (16 * n), where n is the second argument: 96 ms moves n = 1 by 6 and
// n = 3 by 2. Z is n - 11, unless the flag is true; then it is -100, the Z the stage test gives
// Nuves. AnimPos advances one frame per 64 ms and wraps by the picture's frame count.
TEST(Layers, StarsAndCloudsDriftLeftAndAnimate) {
  auto stars = Opaque(8, 4, 0xFFFFFF, 4);   // two frames
  platform::SpriteEngine engine;
  TEstrellas* layers[] = {engine.Make<TEstrellas>(stars.get(), 1, false, 100, 20, nullptr),
                          engine.Make<TEstrellas>(stars.get(), 3, false, 100, 20, nullptr),
                          engine.Make<TEstrellas>(stars.get(), 1, true, 100, 0, nullptr)};
  engine.Move(96);
  EXPECT_DOUBLE_EQ(layers[0]->X, 100 - 96.0 / 16);
  EXPECT_DOUBLE_EQ(layers[1]->X, 100 - 96.0 / 48);
  EXPECT_DOUBLE_EQ(layers[2]->X, 100 - 96.0 / 16);
  EXPECT_EQ(layers[0]->Z, -10);
  EXPECT_EQ(layers[1]->Z, -8);
  EXPECT_EQ(layers[2]->Z, -100);
  EXPECT_DOUBLE_EQ(layers[0]->AnimPos, 96.0 / 64);
  engine.Move(64);
  EXPECT_DOUBLE_EQ(layers[0]->AnimPos, 0.5);   // 2.5 frames wrap into the picture's 2
}

}  // namespace
}  // namespace game
