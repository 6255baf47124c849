#pragma once
// Image lists: named pictures cut into frames, with a transparent colour. Each picture keeps
// its pixels in memory (an ARGB8888 SDL_Surface) so PixelAt reads real pixels, and creates its
// texture lazily, once per renderer.
//
// Textures belong to their renderer: call ReleaseTextures(renderer) on every list (or picture)
// before that renderer is destroyed (Display::SetRendererReleaseHandler is the place to do it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace platform {

class Picture {
 public:
  // Copies `surface` (any format) into an ARGB8888 picture. frameWidth/frameHeight 0 mean the
  // whole picture is one frame. The picture is transparent and its transparent colour is the
  // colour of pixel (0, frameHeight - 1) of frame 0. nullptr (with `error`) when the surface is
  // empty or the frame size is negative or larger than the picture.
  static std::unique_ptr<Picture> FromSurface(std::string name, SDL_Surface* surface,
                                              int frameWidth, int frameHeight,
                                              std::string* error = nullptr);
  // Takes ownership of an ARGB8888 surface without copying (used by the list loaders).
  static std::unique_ptr<Picture> Adopt(std::string name, SDL_Surface* argbSurface,
                                        int frameWidth, int frameHeight, std::string* error);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  const std::string& Name() const { return name_; }
  int Width() const;
  int Height() const;
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  int FrameCount() const { return framesAcross_ * framesDown_; }
  int FramesAcross() const { return framesAcross_; }
  // Re-cuts the picture (0 = whole picture); the transparent colour follows the rule above.
  // False, and nothing changes, when the size is negative or larger than the picture.
  bool SetFrameSize(int frameWidth, int frameHeight);
  // Frame rectangles run left to right, then top to bottom; `frame` wraps into the count.
  SDL_Rect FrameRect(int frame) const;

  bool Transparent() const { return transparent_; }
  uint32_t TransparentColor() const { return transparentColor_; }   // 0xRRGGBB
  void SetTransparent(bool on);
  void SetTransparentColor(uint32_t rgb);

  // The pixel 0xAARRGGBB at (x, y) of the whole picture; coordinates are clamped into it.
  uint32_t PixelAt(int x, int y) const;
  SDL_Surface* Surface() const { return surface_; }

  // The texture for `renderer` (created on first use; the transparent colour keyed to alpha 0).
  // nullptr when the renderer cannot make it.
  SDL_Texture* Texture(SDL_Renderer* renderer);
  // Whether every pixel of `frame` (wrapped as FrameRect does) is opaque once keyed: such a frame
  // is copied without blending. Known once a texture has been made; false before.
  bool FrameOpaque(int frame) const;
  // The parts of `frame` (wrapped) that hold a pixel with some alpha, as rectangles within the
  // frame (4 x 4 pixel blocks merged along each row of blocks), when they cover so little of it
  // that copying them one by one beats blending the whole frame (a sparse star field); empty
  // otherwise, and before a texture has been made. Pixels outside them are wholly transparent.
  const std::vector<SDL_Rect>& SparseParts(int frame) const;
  // The opaque pixels of a frame whose keyed pixels are each wholly opaque or wholly transparent
  // (no pixel in between), row by row as runs; such a frame can be drawn by copying or mixing just
  // those pixels. Pixels outside the runs leave a target unchanged in every draw mode.
  struct Run {
    int x, length;   // within the frame's row
  };
  struct OpaqueRuns {
    std::vector<uint32_t> rowStart;   // FrameHeight() + 1 indexes into `runs`: row y's are [rowStart[y], rowStart[y + 1])
    std::vector<Run> runs;
    bool fewRuns = false;   // so few for the pixels between them that visiting runs beats testing pixels
  };
  // Worked out for every frame on first use (kept until a re-cut or a change of the transparent
  // colour); nullptr for a frame with partly transparent pixels.
  const OpaqueRuns* FrameRuns(int frame);
  // The picture's pixels with those of the transparent colour made 0, as its textures hold them:
  // made with the runs, for the frames that have them (opaque pixels have alpha 255, all others 0).
  SDL_Surface* KeyedPixels() const { return keyedPixels_; }
  // The light-removing texture DrawPicture uses for Subtractive on renderers without a
  // subtracting blend mode: each pixel is 255 - colour * alpha, keyed pixels white.
  SDL_Texture* NegativeTexture(SDL_Renderer* renderer);
  // Frame `frame` (wrapped) scaled to w x h (nearest pixel, as the renderers scale), made on first
  // use and kept with the renderer's textures: a renderer that scales in software then copies it
  // unscaled on every later draw. At most kMaxScaledFrames per renderer (the oldest goes);
  // nullptr when it cannot be made.
  SDL_Texture* ScaledFrameTexture(SDL_Renderer* renderer, int frame, int w, int h);
  static constexpr size_t kMaxScaledFrames = 8;
  void ReleaseTextures(SDL_Renderer* renderer);
  void ReleaseAllTextures();

 private:
  struct ScaledFrame {
    int frame, w, h;
    SDL_Texture* texture;
  };
  struct RendererTextures {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* negative = nullptr;
    std::vector<ScaledFrame> scaled;   // oldest first
  };
  Picture(std::string name, SDL_Surface* surface);
  RendererTextures& Slot(SDL_Renderer* renderer);
  static void DestroyTextures(RendererTextures& slot);
  SDL_Surface* KeyedCopy(bool negative) const;
  int WrappedFrame(int frame) const;   // 0...FrameCount() - 1
  void NoteOpaqueFrames(SDL_Surface* keyed);
  void NoteSparseParts(SDL_Surface* keyed);
  void NoteFrameRuns();

  std::string name_;
  SDL_Surface* surface_ = nullptr;
  int frameWidth_ = 0, frameHeight_ = 0;
  int framesAcross_ = 1, framesDown_ = 1;
  bool transparent_ = true;
  uint32_t transparentColor_ = 0;
  std::vector<RendererTextures> textures_;
  std::vector<bool> opaqueFrames_;   // per frame, from the keyed pixels; empty with no texture
  std::vector<std::vector<SDL_Rect>> sparseParts_;   // per frame, likewise
  std::vector<OpaqueRuns> frameRuns_;   // per frame once asked (rowStart empty: partly transparent pixels)
  SDL_Surface* keyedPixels_ = nullptr;   // with frameRuns_ when a frame has runs
};

class ImageList {
 public:
  using Items = std::vector<std::unique_ptr<Picture>>;

  ImageList() = default;
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  // Replaces the list with the pictures of a .dxg file. A refused file leaves the list empty
  // and returns false with a message naming the file.
  bool LoadDxg(const std::string& path, std::string* error = nullptr);
  // Adds a BMP (1, 4, 8, 16, 24 or 32 bits), GIF or PNG file cut into frames (0 = whole
  // picture). False with a message naming the file when it cannot be read or cut.
  bool AddFromFile(const std::string& name, const std::string& path, int frameWidth = 0,
                   int frameHeight = 0, std::string* error = nullptr);
  // Appends a picture; returns it (the list owns it). A name already present stays found
  // first: lookups return the earliest picture of a name.
  Picture* Add(std::unique_ptr<Picture> picture);

  Picture* Find(std::string_view name) const;   // without regard to case; nullptr if absent
  int IndexOf(std::string_view name) const;     // -1 if absent
  Picture* At(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  size_t Count() const { return items_.size(); }
  void Clear();
  void ReleaseTextures(SDL_Renderer* renderer);

  Items::const_iterator begin() const { return items_.begin(); }
  Items::const_iterator end() const { return items_.end(); }

 private:
  Items items_;
  std::unordered_map<std::string, size_t> index_;   // lower-case name -> first position
};

}  // namespace platform
