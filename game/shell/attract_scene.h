#pragma once
// The moving scene the game window shows in its first state while no menu is plugged in:
// three star fields drifting left at different speeds and the first ship flying a slow figure,
// drawn from the main image list ("Estrellas", "Nave1"). Missing pictures are simply not drawn.
namespace platform {
class ImageList;
class Sprite;
class SpriteEngine;
}  // namespace platform

namespace game {

class AttractScene {
public:
  AttractScene(platform::SpriteEngine& engine, const platform::ImageList& images, int viewWidth);
  ~AttractScene();   // marks its sprites dead; the engine's next dead pass frees them
  AttractScene(const AttractScene&) = delete;
  AttractScene& operator=(const AttractScene&) = delete;

private:
  platform::Sprite* sprites_[4] = {};
};

}  // namespace game
