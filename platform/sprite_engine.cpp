/*
 * Keeps the sprites owned by a SpriteEngine and steps, culls and draws them each frame. sprites_
 * owns them in insertion order, which Move follows; drawOrder_ holds the same pointers sorted by Z
 * and then by insertion sequence for Draw. Removal has two phases: a sprite is marked dead,
 * skipped by Move and Draw, and freed later by Dead or Clear, while moving_ and freeing_ make Dead
 * do nothing and Clear only mark sprites during a Move or a freeing pass.
 */
#include "platform/sprite_engine.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/image_list.h"

namespace platform {
namespace {

// Strict bounds: a rectangle that only touches an edge of the view counts as off screen.
bool RectOnScreen(double x, double y, double w, double h, double angle, const DrawContext& context) {
  if (angle != 0) {
    // A rotated rectangle stays inside the square of its diagonal around the same centre.
    const double d = std::hypot(w, h);
    x -= (d - w) / 2;
    y -= (d - h) / 2;
    // For a 30x40 rectangle the diagonal is 50, so x moves left by 10 and y up by 5.
    w = h = d;
  }
  return x < context.viewWidth && y < context.viewHeight && x + w > 0 && y + h > 0;
}

// Sets a flag for the length of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// ---- Sprite ----

void Sprite::Animate(double moveCount) {
  // With no frames or no speed the position stays put.
  if (AnimCount <= 0 || AnimSpeed == 0) return;
  AnimPos += AnimSpeed * moveCount;
  // An infinite or NaN position restarts at frame 0.
  if (!std::isfinite(AnimPos)) AnimPos = 0;
  if (AnimLooped) {
    AnimPos = std::fmod(AnimPos, static_cast<double>(AnimCount));
    // fmod keeps the sign, so with 4 frames a position of -1.5 becomes 2.5.
    if (AnimPos < 0) AnimPos += AnimCount;
  } else {
    // A non-looping animation stops at its first or last frame.
    AnimPos = std::clamp(AnimPos, 0.0, static_cast<double>(AnimCount - 1));
  }
}

int Sprite::CurrentFrame() const {
  const double pos = std::floor(AnimPos);
  // Frames wrap into the picture when drawn; keep the value itself within int.
  return AnimStart + static_cast<int>(std::clamp(pos, -1e9, 1e9));
}

bool Sprite::OnScreen(const DrawContext& context) const {
  // A sprite without a size is never culled.
  if (Width <= 0 || Height <= 0) return true;
  return RectOnScreen(X + context.originX, Y + context.originY, Width, Height, Angle, context);
}

// ---- ImageSprite ----

void ImageSprite::SetPicture(Picture* picture) {
  picture_ = picture;
  if (!picture) return;
  Width = picture->FrameWidth();
  Height = picture->FrameHeight();
  // A null picture keeps the old size and frame count; Render then draws nothing.
  AnimCount = picture->FrameCount();
}

SDL_Rect ImageSprite::ScreenRect(const DrawContext& context) const {
  // The picture's frame size wins over Width and Height when there is a picture.
  const int w = picture_ ? picture_->FrameWidth() : Width;
  const int h = picture_ ? picture_->FrameHeight() : Height;
  // The clamp keeps the floor of a huge or infinite position within int.
  return SDL_Rect{static_cast<int>(std::floor(std::clamp(X + context.originX, -1e9, 1e9))),
                  static_cast<int>(std::floor(std::clamp(Y + context.originY, -1e9, 1e9))), w, h};
}

void ImageSprite::Render(const DrawContext& context) {
  if (!picture_) return;
  DrawParams params;
  params.mode = Mode;
  params.alpha = Alpha;
  params.angle = Angle;
  DrawPicture(context.renderer, *picture_, CurrentFrame(), ScreenRect(context), params);
}

// ---- BackgroundSprite ----

void BackgroundSprite::SetPicture(Picture* picture) {
  picture_ = picture;
  if (picture) AnimCount = picture->FrameCount();
  UpdateSize();
}

void BackgroundSprite::SetMapSize(int columns, int rows) {
  columns_ = std::max(0, columns);
  rows_ = std::max(0, rows);
  // Resizing sets every cell to frame 0.
  cells_.assign(static_cast<size_t>(columns_) * rows_, 0);
  UpdateSize();
}

int BackgroundSprite::Cell(int column, int row) const {
  // Outside the map gives -1, the value DrawMap treats as an empty cell.
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return -1;
  return cells_[static_cast<size_t>(row) * columns_ + column];
}

void BackgroundSprite::SetCell(int column, int row, int frame) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  cells_[static_cast<size_t>(row) * columns_ + column] = frame;
}

void BackgroundSprite::UpdateSize() {
  Width = picture_ ? columns_ * picture_->FrameWidth() : 0;
  Height = picture_ ? rows_ * picture_->FrameHeight() : 0;
}

bool BackgroundSprite::OnScreen(const DrawContext& context) const {
  if (!picture_ || columns_ == 0 || rows_ == 0) return false;
  // A tiled map repeats over the whole plane, so it always covers the view.
  if (Tile) return true;
  return RectOnScreen(X + context.originX, Y + context.originY, Width, Height, 0, context);
}

void BackgroundSprite::Render(const DrawContext& context) {
  DrawParams params;
  params.mode = Mode;
  params.alpha = Alpha;
  DrawMap(context, params);
}

void BackgroundSprite::DrawMap(const DrawContext& context, const DrawParams& params) {
  if (!picture_ || columns_ == 0 || rows_ == 0) return;
  const int cellW = picture_->FrameWidth(), cellH = picture_->FrameHeight();
  double left = X + context.originX, top = Y + context.originY;
  if (!std::isfinite(left) || !std::isfinite(top)) return;
  if (Tile) {
    // Only the position within one repetition of the map matters.
    left = std::fmod(left, static_cast<double>(Width));
    top = std::fmod(top, static_cast<double>(Height));
  }
  left = std::floor(left);
  top = std::floor(top);
  // Cells (in map units from the map's corner) that cover the view.
  double firstCol = std::floor(-left / cellW), lastCol = std::floor((context.viewWidth - 1 - left) / cellW);
  double firstRow = std::floor(-top / cellH), lastRow = std::floor((context.viewHeight - 1 - top) / cellH);
  if (!Tile) {
    firstCol = std::max(firstCol, 0.0);
    firstRow = std::max(firstRow, 0.0);
    lastCol = std::min(lastCol, columns_ - 1.0);
    lastRow = std::min(lastRow, rows_ - 1.0);
  }
  if (firstCol > lastCol || firstRow > lastRow) return;
  const int animFrame = CurrentFrame();
  const int leftPx = static_cast<int>(left), topPx = static_cast<int>(top);
  for (int j = static_cast<int>(firstRow); j <= static_cast<int>(lastRow); ++j) {
    // Wraps negative indices too: with 5 rows, row -1 becomes 4; an untiled map was already
    // clamped into range.
    const int row = ((j % rows_) + rows_) % rows_;
    for (int i = static_cast<int>(firstCol); i <= static_cast<int>(lastCol); ++i) {
      const int cell = cells_[static_cast<size_t>(row) * columns_ + ((i % columns_) + columns_) % columns_];
      if (cell < 0) continue;
      const SDL_Rect dst{leftPx + i * cellW, topPx + j * cellH, cellW, cellH};
      // The cell's frame plus the current animation frame picks the picture frame, so the whole
      // map animates together.
      DrawPicture(context.renderer, *picture_, cell + animFrame, dst, params);
    }
  }
}

// ---- SpriteEngine ----

SpriteEngine::~SpriteEngine() { Clear(); }

void SpriteEngine::AddSprite(std::unique_ptr<Sprite> sprite) {
  if (!sprite) return;
  // engine_ and a rising sequence number, the tie-break for equal Z, are set before the engine
  // takes ownership.
  sprite->engine_ = this;
  sprite->sequence_ = nextSequence_++;
  drawOrder_.push_back(sprite.get());
  sprites_.push_back(std::move(sprite));
}

void SpriteEngine::Move(double moveCount) {
  // While the flag is set, Dead does nothing and Clear only marks sprites.
  FlagScope moving(moving_);
  // By index: sprites added by a Step are appended and stepped in this same pass.
  for (size_t i = 0; i < sprites_.size(); ++i) {
    Sprite* sprite = sprites_[i].get();
    // A sprite marked dead earlier in this same pass is not stepped.
    if (!sprite->dead_) sprite->Step(moveCount);
  }
}

void SpriteEngine::Dead() {
  // Called from a Step or a destructor it does nothing; the dead sprites wait for a later call.
  if (moving_ || freeing_) return;
  FlagScope freeing(freeing_);
  size_t kept = 0;
  for (size_t i = 0; i < sprites_.size(); ++i) {
    if (sprites_[i]->dead_) {
      doomed_.push_back(std::move(sprites_[i]));
    } else {
      // Compacts in place, keeping the living sprites in their order.
      if (kept != i) sprites_[kept] = std::move(sprites_[i]);
      ++kept;
    }
  }
  if (doomed_.empty()) return;
  // drawOrder_ is pruned before the destructors run, so no pointer to a sprite being freed remains
  // in it.
  sprites_.resize(kept);
  drawOrder_.erase(std::remove_if(drawOrder_.begin(), drawOrder_.end(),
                                  [](const Sprite* s) { return s->dead_; }),
                   drawOrder_.end());
  // Newest first, so a sprite that refers to the ones made before it goes before them.
  while (!doomed_.empty()) doomed_.pop_back();
}

void SpriteEngine::Clear() {
  if (moving_ || freeing_) {
    // Marked only; Move and Draw skip them, and a later Dead or Clear frees them.
    for (const auto& sprite : sprites_) sprite->dead_ = true;
    return;
  }
  FlagScope freeing(freeing_);
  // A destructor may add sprites; those are freed by the next round.
  while (!sprites_.empty()) {
    doomed_.swap(sprites_);
    drawOrder_.clear();
    while (!doomed_.empty()) doomed_.pop_back();
  }
  drawOrder_.clear();
}

void SpriteEngine::SortIfNeeded() {
  const auto before = [](const Sprite* a, const Sprite* b) {
    return a->Z != b->Z ? a->Z < b->Z : a->sequence_ < b->sequence_;
  };
  // The check avoids a sort when the order has not changed since the last Draw.
  if (!std::is_sorted(drawOrder_.begin(), drawOrder_.end(), before)) {
    std::sort(drawOrder_.begin(), drawOrder_.end(), before);
  }
}

void SpriteEngine::Draw(SDL_Renderer* renderer) {
  drawn_ = 0;
  if (!renderer) return;
  SDL_Rect viewport;
  // The renderer's viewport size is the view used for culling and for choosing map cells.
  SDL_RenderGetViewport(renderer, &viewport);
  const DrawContext context{renderer, WorldX, WorldY, viewport.w, viewport.h};
  SortIfNeeded();
  // By index and up to the current count: a Render that adds a sprite does not disturb the pass.
  const size_t count = drawOrder_.size();
  for (size_t i = 0; i < count; ++i) {
    Sprite* sprite = drawOrder_[i];
    // drawn_ counts only the sprites that pass these checks.
    if (sprite->dead_ || !sprite->Visible || !sprite->OnScreen(context)) continue;
    sprite->Render(context);
    ++drawn_;
  }
}

}  // namespace platform
