#pragma once
// The sprite engine: every moving or drawn object of the game is a Sprite owned by one
// SpriteEngine. A frame runs three passes: Move (Step of every live sprite), Dead (frees the
// sprites marked dead) and Draw (Render of every visible sprite in Z order, then creation order).
//
// Coordinates: X, Y are world positions of the top-left corner; screen = world + the engine's
// world origin (WorldX, WorldY). Speeds are per millisecond; Step receives the elapsed
// milliseconds of the frame ("move count").
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <SDL_rect.h>

#include "platform/draw.h"

struct SDL_Renderer;

namespace platform {

class Picture;
class SpriteEngine;

// What a sprite needs to draw itself: the renderer, the world origin and the view size.
struct DrawContext {
  SDL_Renderer* renderer = nullptr;
  double originX = 0, originY = 0;
  int viewWidth = 0, viewHeight = 0;
};

class Sprite {
 public:
  Sprite() = default;
  virtual ~Sprite() = default;
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  double X = 0, Y = 0;          // world position of the top-left corner
  int Z = 0;                    // depth: lower Z is drawn first
  int Width = 0, Height = 0;    // size in pixels (0 = unknown: never culled)
  double AnimPos = 0;           // frames since AnimStart; the frame shown is AnimStart + floor(AnimPos)
  int AnimCount = 0;            // frames in the animation (0 or 1 = no animation)
  double AnimSpeed = 0;         // frames per millisecond
  bool AnimLooped = false;      // wrap at AnimCount, else stop on the last frame
  int AnimStart = 0;            // first frame of the animation
  int Alpha = 255;              // 0..255
  double Angle = 0;             // 256 units per turn, 64 = a quarter turn clockwise
  bool Visible = true;
  DrawMode Mode = DrawMode::Normal;

  void Dead() { dead_ = true; }   // freed by the engine's next dead pass
  bool IsDead() const { return dead_; }
  SpriteEngine* Engine() const { return engine_; }
  uint64_t Sequence() const { return sequence_; }   // creation order within the engine

  // Per-frame move; the base advances the animation (call it from overrides).
  virtual void Step(double moveCount) { Animate(moveCount); }
  // Per-frame draw; the base draws nothing.
  virtual void Render(const DrawContext& context) { (void)context; }
  // Whether the sprite can show anything in the view; the draw pass skips it otherwise.
  virtual bool OnScreen(const DrawContext& context) const;

  // AnimPos += AnimSpeed * moveCount, wrapped or stopped at AnimCount.
  void Animate(double moveCount);
  int CurrentFrame() const;   // AnimStart + floor(AnimPos)

 private:
  friend class SpriteEngine;
  SpriteEngine* engine_ = nullptr;
  uint64_t sequence_ = 0;
  bool dead_ = false;
};

// A sprite showing a frame of a picture at its world position, rotated by Angle around its
// centre, in its draw mode. Width and Height follow the picture's frame size when it is set.
class ImageSprite : public Sprite {
 public:
  explicit ImageSprite(Picture* picture = nullptr) { SetPicture(picture); }
  Picture* GetPicture() const { return picture_; }
  // Sets the picture, Width/Height to its frame size and AnimCount to its frame count.
  void SetPicture(Picture* picture);
  void Render(const DrawContext& context) override;
  // The screen rectangle of the current frame.
  SDL_Rect ScreenRect(const DrawContext& context) const;

 private:
  Picture* picture_ = nullptr;
};

// A picture tiled over a map of columns x rows; each cell holds a frame index (negative =
// empty) added to the sprite's animation frame. With Tile set, the map repeats over the whole
// view in both directions. Width/Height are the map's size in pixels.
class BackgroundSprite : public Sprite {
 public:
  explicit BackgroundSprite(Picture* picture = nullptr) { SetPicture(picture); }
  Picture* GetPicture() const { return picture_; }
  void SetPicture(Picture* picture);
  void SetMapSize(int columns, int rows);   // every cell starts at frame 0
  int MapColumns() const { return columns_; }
  int MapRows() const { return rows_; }
  int Cell(int column, int row) const;      // -1 outside the map
  void SetCell(int column, int row, int frame);   // ignored outside the map
  bool Tile = false;

  void Render(const DrawContext& context) override;
  bool OnScreen(const DrawContext& context) const override;
  // Draws the visible cells with the given parameters (for subclasses' own Render).
  void DrawMap(const DrawContext& context, const DrawParams& params);

 private:
  void UpdateSize();
  Picture* picture_ = nullptr;
  int columns_ = 0, rows_ = 0;
  std::vector<int> cells_;
};

class SpriteEngine {
 public:
  SpriteEngine() = default;
  ~SpriteEngine();
  SpriteEngine(const SpriteEngine&) = delete;
  SpriteEngine& operator=(const SpriteEngine&) = delete;

  double WorldX = 0, WorldY = 0;   // world origin: screen = world + origin

  // Takes the sprite; returns it as an observer (valid until the dead pass frees it).
  template <class T>
  T* Add(std::unique_ptr<T> sprite) {
    T* raw = sprite.get();
    AddSprite(std::unique_ptr<Sprite>(std::move(sprite)));
    return raw;
  }
  template <class T, class... Args>
  T* Make(Args&&... args) {
    return Add(std::make_unique<T>(std::forward<Args>(args)...));
  }

  // Step of every live sprite, including sprites added during the pass (after the others).
  void Move(double moveCount);
  // Frees the sprites marked dead, newest first (their destructors may add sprites or mark
  // others dead; those wait for the next dead pass). Does nothing when called from a Step.
  void Dead();
  // Renders the visible on-screen sprites into the renderer's current target, by Z then
  // creation order. The view is the renderer's viewport.
  void Draw(SDL_Renderer* renderer);
  // Frees every sprite (from inside a pass it only marks them all dead).
  void Clear();

  size_t Count() const { return sprites_.size(); }
  size_t DrawnCount() const { return drawn_; }   // sprites rendered by the last Draw
  // Live and dead-marked sprites in creation order.
  const std::vector<std::unique_ptr<Sprite>>& Sprites() const { return sprites_; }

 private:
  void AddSprite(std::unique_ptr<Sprite> sprite);
  void SortIfNeeded();

  std::vector<std::unique_ptr<Sprite>> sprites_;   // creation order
  std::vector<Sprite*> drawOrder_;                 // by (Z, sequence) after SortIfNeeded
  std::vector<std::unique_ptr<Sprite>> doomed_;    // being freed by Dead or Clear
  uint64_t nextSequence_ = 1;
  size_t drawn_ = 0;
  bool moving_ = false, freeing_ = false;
};

}  // namespace platform
