/*
 * Builds the attract scene's sprites in the caller's sprite engine, which then moves and draws
 * them each step. The scene makes up to three tiled star layers that drift left, each deeper layer
 * slower, and one ship that traces a figure of eight. The scene keeps only pointers to its four
 * sprites; the engine makes them, and the destructor marks them dead.
 */
#include "game/shell/attract_scene.h"

#include <cmath>

#include "platform/image_list.h"
#include "platform/sprite_engine.h"

namespace game {
namespace {

// A star field repeated over the whole view, drifting left.
class StarField : public platform::BackgroundSprite {
public:
  StarField(platform::Picture* picture, double drift) : BackgroundSprite(picture), drift_(drift) {
    SetMapSize(1, 1);
    Tile = true;
    AnimSpeed = 1.0 / 64;
    AnimLooped = true;
  }
  void Step(double moveCount) override {
    // Layer n drifts 1/(16n) per unit of moveCount, so layer 1 moves twice as fast as layer 2 and
    // three times as fast as layer 3.
    X -= moveCount * drift_;
    Animate(moveCount);
  }

private:
  double drift_;
};

// The ship flying a slow figure of eight in the left half of the screen.
class FlyingShip : public platform::ImageSprite {
public:
  FlyingShip(platform::Picture* picture, int viewWidth) : ImageSprite(picture), centreX_(viewWidth / 3.0) {
    AnimSpeed = 1.0 / 100;
    AnimLooped = true;
    Place();
  }
  void Step(double moveCount) override {
    time_ += moveCount;
    Place();
    Animate(moveCount);
  }

private:
  void Place() {
    // The X period is twice Y's, which traces the figure of eight. Its centre is a third of the
    // view width across and 240 down; it swings 90 to each side and 110 up and down. Half the
    // picture is subtracted so the ship's centre follows the curve.
    X = centreX_ + 90 * std::sin(time_ / 1400) - Width / 2.0;
    Y = 240 + 110 * std::sin(time_ / 700) - Height / 2.0;
  }
  double centreX_;
  double time_ = 0;
};

}  // namespace

AttractScene::AttractScene(platform::SpriteEngine& engine, const platform::ImageList& images, int viewWidth) {
  platform::Picture* stars = images.Find("Estrellas");
  for (int layer = 1; layer <= 3; ++layer) {
    // Without the star picture no layer is made and the slots stay null, which the destructor
    // skips.
    if (!stars) break;
    auto* field = engine.Make<StarField>(stars, 1.0 / (16 * layer));
    // Each layer gets its own offset so the repeated tiles of the three layers do not line up. Z
    // values of -10, -9 and -8 stack all layers under the ship at 10.
    field->X = 67.0 * layer;
    field->Y = 41.0 * layer;
    field->Z = layer - 11;
    sprites_[layer - 1] = field;
  }
  if (platform::Picture* ship = images.Find("Nave1")) {
    auto* flying = engine.Make<FlyingShip>(ship, viewWidth);
    flying->Z = 10;
    sprites_[3] = flying;
  }
}

AttractScene::~AttractScene() {
  for (platform::Sprite* s : sprites_)
    if (s) s->Dead();
}

}  // namespace game
