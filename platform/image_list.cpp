/*
 * Picture owns one ARGB8888 surface cut into a grid of frames. From it, lazily and per renderer,
 * it derives the textures and tables the drawing code uses: keyed, negative and scaled-frame
 * textures, which frames are wholly opaque, the sparse parts of each frame, and the opaque runs of
 * frames whose pixels are only opaque or transparent. Anything that changes how pixels are keyed
 * or cut calls ReleaseAllTextures, which drops every texture and table so they are rebuilt on next
 * use. ImageList owns Pictures loaded from a .dxg list or an image file and finds them by name,
 * ignoring case.
 */
#include "platform/image_list.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/dxg.h"
#include "platform/text.h"

namespace platform {
namespace {

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// Rows are addressed through the pitch, which may be larger than w * 4.
uint32_t* Row(SDL_Surface* surface, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                     static_cast<size_t>(y) * surface->pitch);
}

}  // namespace

// ---- Picture ----

Picture::Picture(std::string name, SDL_Surface* surface) : name_(std::move(name)), surface_(surface) {}

Picture::~Picture() {
  ReleaseAllTextures();
  SDL_FreeSurface(surface_);
}

// Takes ownership of the surface in every case: it is freed here when it is unusable, and by the
// Picture's destructor when the frame size is refused.
std::unique_ptr<Picture> Picture::Adopt(std::string name, SDL_Surface* argbSurface, int frameWidth,
                                        int frameHeight, std::string* error) {
  if (!argbSurface || argbSurface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      argbSurface->w <= 0 || argbSurface->h <= 0) {
    SetError(error, "Picture \"" + name + "\" has no pixels");
    SDL_FreeSurface(argbSurface);
    return nullptr;
  }
  std::unique_ptr<Picture> picture(new Picture(std::move(name), argbSurface));
  if (!picture->SetFrameSize(frameWidth, frameHeight)) {
    SetError(error, "Picture \"" + picture->name_ + "\" (" + std::to_string(argbSurface->w) + "x" +
                        std::to_string(argbSurface->h) + ") cannot be cut into frames of " +
                        std::to_string(frameWidth) + "x" + std::to_string(frameHeight));
    return nullptr;
  }
  return picture;
}

// Unlike Adopt, this leaves surface with the caller and works on a converted copy.
std::unique_ptr<Picture> Picture::FromSurface(std::string name, SDL_Surface* surface, int frameWidth,
                                              int frameHeight, std::string* error) {
  if (!surface || surface->w <= 0 || surface->h <= 0) {
    SetError(error, "Picture \"" + name + "\" has no pixels");
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) {
    SetError(error, "Picture \"" + name + "\" cannot be converted: " + SDL_GetError());
    return nullptr;
  }
  return Adopt(std::move(name), argb, frameWidth, frameHeight, error);
}

int Picture::Width() const { return surface_->w; }
int Picture::Height() const { return surface_->h; }

bool Picture::SetFrameSize(int frameWidth, int frameHeight) {
  if (frameWidth < 0 || frameHeight < 0) return false;
  // Frames are the whole cells that fit. A 100-pixel-wide picture cut at 32 has 3 frames across,
  // and its last 4 columns are never part of a frame.
  const int w = frameWidth ? frameWidth : surface_->w;
  const int h = frameHeight ? frameHeight : surface_->h;
  if (w > surface_->w || h > surface_->h) return false;
  frameWidth_ = w;
  frameHeight_ = h;
  framesAcross_ = surface_->w / w;
  framesDown_ = surface_->h / h;
  // Defaults to the bottom-left pixel of the first frame, alpha dropped; SetTransparentColor can
  // override it later.
  transparentColor_ = PixelAt(0, h - 1) & 0xFFFFFFu;
  ReleaseAllTextures();
  return true;
}

int Picture::WrappedFrame(int frame) const {
  const int count = FrameCount();
  // % keeps the sign of the dividend, so negative numbers are folded back: with 8 frames, -1 gives
  // 7 and 10 gives 2.
  const int f = frame % count;
  return f < 0 ? f + count : f;
}

SDL_Rect Picture::FrameRect(int frame) const {
  const int f = WrappedFrame(frame);
  // Frames are numbered row by row. With 4 across and 32x16 frames, frame 6 starts at (64, 16).
  return SDL_Rect{(f % framesAcross_) * frameWidth_, (f / framesAcross_) * frameHeight_, frameWidth_,
                  frameHeight_};
}

void Picture::SetTransparent(bool on) {
  // Only a real change drops the textures, since every texture bakes the keying in.
  if (on == transparent_) return;
  transparent_ = on;
  ReleaseAllTextures();
}

void Picture::SetTransparentColor(uint32_t rgb) {
  rgb &= 0xFFFFFFu;
  if (rgb == transparentColor_) return;
  transparentColor_ = rgb;
  ReleaseAllTextures();
}

uint32_t Picture::PixelAt(int x, int y) const {
  x = std::clamp(x, 0, surface_->w - 1);
  y = std::clamp(y, 0, surface_->h - 1);
  return Row(surface_, y)[x];
}

// Every keyed-out pixel becomes 0. The negative copy is opaque everywhere, and each channel
// becomes 255 minus the channel premultiplied by alpha and rounded: c = 255 with a = 128 gives 255
// - 128 = 127, and a keyed-out pixel becomes white.
SDL_Surface* Picture::KeyedCopy(bool negative) const {
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (!copy) return nullptr;
  for (int y = 0; y < surface_->h; ++y) {
    const uint32_t* in = Row(surface_, y);
    uint32_t* out = Row(copy, y);
    for (int x = 0; x < surface_->w; ++x) {
      uint32_t p = in[x];
      if (transparent_ && (p & 0xFFFFFFu) == transparentColor_) p = 0;
      if (negative) {
        const uint32_t a = p >> 24;
        uint32_t n = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
          const uint32_t c = (p >> shift) & 0xFFu;
          n |= (255u - (c * a + 127u) / 255u) << shift;
        }
        p = n;
      }
      out[x] = p;
    }
  }
  return copy;
}

Picture::RendererTextures& Picture::Slot(SDL_Renderer* renderer) {
  for (RendererTextures& slot : textures_) {
    if (slot.renderer == renderer) return slot;
  }
  // push_back may move existing slots, so a reference from an earlier call must not be kept across
  // another call.
  textures_.push_back(RendererTextures{renderer, nullptr, nullptr});
  return textures_.back();
}

SDL_Texture* Picture::Texture(SDL_Renderer* renderer) {
  if (!renderer) return nullptr;
  RendererTextures& slot = Slot(renderer);
  if (!slot.texture) {
    SDL_Surface* keyed = KeyedCopy(false);
    if (!keyed) return nullptr;
    // These tables are built once, from the first keyed copy made for any renderer, since they
    // depend only on the pixels.
    if (opaqueFrames_.empty()) {
      NoteOpaqueFrames(keyed);
      NoteSparseParts(keyed);
    }
    slot.texture = SDL_CreateTextureFromSurface(renderer, keyed);
    SDL_FreeSurface(keyed);
    if (slot.texture) SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
  }
  return slot.texture;
}

void Picture::NoteOpaqueFrames(SDL_Surface* keyed) {
  opaqueFrames_.assign(static_cast<size_t>(FrameCount()), true);
  for (int f = 0; f < FrameCount(); ++f) {
    const SDL_Rect r = FrameRect(f);
    // The scan uses the keyed copy, so any keyed-out pixel makes a frame non-opaque. The outer
    // condition ends the scan at the first such pixel.
    for (int y = r.y; y < r.y + r.h && opaqueFrames_[f]; ++y) {
      const uint32_t* row = Row(keyed, y);
      for (int x = r.x; x < r.x + r.w; ++x)
        if (row[x] >> 24 != 0xFFu) {
          opaqueFrames_[f] = false;
          break;
        }
    }
  }
}

// Describes each frame's visible pixels as rectangles of whole 4x4 blocks, one per horizontal span
// in each band of four rows. The list is kept only while its cost (area plus kCopyCostInPixels per
// rectangle) stays under half the frame's area. In a 64x64 frame (budget 2048), a block-aligned
// 16x16 shape gives 4 parts of 16x4 costing 4 * (64 + 128) = 768, so they are kept.
void Picture::NoteSparseParts(SDL_Surface* keyed) {
  constexpr int kBlock = 4;
  // A copy costs about as much as blending this many empty pixels.
  constexpr long kCopyCostInPixels = 128;
  sparseParts_.assign(static_cast<size_t>(FrameCount()), {});
  for (int f = 0; f < FrameCount(); ++f) {
    const SDL_Rect r = FrameRect(f);
    std::vector<SDL_Rect> parts;
    long cost = 0;
    const long budget = static_cast<long>(r.w) * r.h / 2;
    for (int by = 0; by < r.h && cost < budget; by += kBlock) {
      const int bh = std::min(kBlock, r.h - by);
      int start = -1;
      // The loop runs one block past the right edge, where nothing is shown, so a span touching
      // the edge is closed as well; std::min clips its width.
      for (int bx = 0;; bx += kBlock) {
        const bool inside = bx < r.w;
        bool shown = false;
        for (int y = by; inside && y < by + bh && !shown; ++y) {
          const uint32_t* row = Row(keyed, r.y + y) + r.x;
          for (int x = bx; x < std::min(bx + kBlock, r.w); ++x)
            if (row[x] >> 24 != 0) {
              shown = true;
              break;
            }
        }
        if (shown && start < 0) start = bx;
        if (!shown && start >= 0) {
          parts.push_back(SDL_Rect{start, by, std::min(bx, r.w) - start, bh});
          cost += static_cast<long>(parts.back().w) * bh + kCopyCostInPixels;
          start = -1;
        }
        if (!inside) break;
      }
    }
    if (cost < budget) sparseParts_[f] = std::move(parts);
  }
}

const std::vector<SDL_Rect>& Picture::SparseParts(int frame) const {
  static const std::vector<SDL_Rect> kNone;
  return sparseParts_.empty() ? kNone : sparseParts_[WrappedFrame(frame)];
}

const Picture::OpaqueRuns* Picture::FrameRuns(int frame) {
  // Built on first use. After that frameRuns_ holds one entry per frame, so a frame without runs
  // returns nullptr without a new scan.
  if (frameRuns_.empty()) NoteFrameRuns();
  const OpaqueRuns& runs = frameRuns_[WrappedFrame(frame)];
  return runs.rowStart.empty() ? nullptr : &runs;
}

// For each frame whose keyed pixels all have alpha 0 or 255, records the opaque runs of every row.
// rowStart holds one index per row plus a final end index. A frame with any partly transparent
// pixel keeps an empty entry.
void Picture::NoteFrameRuns() {
  frameRuns_.assign(static_cast<size_t>(FrameCount()), {});
  for (int f = 0; f < FrameCount(); ++f) {
    const SDL_Rect r = FrameRect(f);
    OpaqueRuns runs;
    runs.rowStart.reserve(static_cast<size_t>(r.h) + 1);
    bool binary = true;
    for (int y = 0; y < r.h && binary; ++y) {
      runs.rowStart.push_back(static_cast<uint32_t>(runs.runs.size()));
      const uint32_t* row = Row(surface_, r.y + y) + r.x;
      int start = -1;
      // x reaches r.w, a virtual transparent pixel that closes a run touching the right edge.
      for (int x = 0; x <= r.w; ++x) {
        uint32_t alpha = 0;
        if (x < r.w && !(transparent_ && (row[x] & 0xFFFFFFu) == transparentColor_)) alpha = row[x] >> 24;
        if (alpha != 0 && alpha != 0xFFu) {
          binary = false;
          break;
        }
        if (alpha == 0xFFu && start < 0) start = x;
        if (alpha == 0 && start >= 0) {
          runs.runs.push_back(Run{start, x - start});
          start = -1;
        }
      }
    }
    if (!binary) continue;
    runs.rowStart.push_back(static_cast<uint32_t>(runs.runs.size()));
    // A run costs about as much as testing this many pixels of a row's stretch.
    constexpr long kRunCostInPixels = 8;
    long stretches = 0;
    for (int y = 0; y < r.h; ++y)
      if (runs.rowStart[y] != runs.rowStart[y + 1]) {
        const Run& first = runs.runs[runs.rowStart[y]];
        const Run& last = runs.runs[runs.rowStart[y + 1] - 1];
        stretches += last.x + last.length - first.x;
      }
    // True when the runs cost no more than testing each row from its first run to its last: 32
    // rows, each with one 32-pixel run, give 32 * 8 = 256 <= 1024.
    runs.fewRuns = static_cast<long>(runs.runs.size()) * kRunCostInPixels <= stretches;
    runs.runs.shrink_to_fit();
    frameRuns_[f] = std::move(runs);
    // The first binary frame also makes keyedPixels_, which is kept until ReleaseAllTextures. If
    // it cannot be made, every entry is emptied, so FrameRuns returns nullptr for all frames.
    if (!keyedPixels_ && !(keyedPixels_ = KeyedCopy(false))) {
      frameRuns_.assign(frameRuns_.size(), {});   // no memory: the renderer draws every frame
      return;
    }
  }
}

bool Picture::FrameOpaque(int frame) const {
  // The table, when there is one, was made for the present frame size (a re-cut clears it).
  return !opaqueFrames_.empty() && opaqueFrames_[WrappedFrame(frame)];
}

SDL_Texture* Picture::NegativeTexture(SDL_Renderer* renderer) {
  if (!renderer) return nullptr;
  RendererTextures& slot = Slot(renderer);
  if (!slot.negative) {
    SDL_Surface* negative = KeyedCopy(true);
    if (!negative) return nullptr;
    slot.negative = SDL_CreateTextureFromSurface(renderer, negative);
    SDL_FreeSurface(negative);
  }
  return slot.negative;
}

SDL_Texture* Picture::ScaledFrameTexture(SDL_Renderer* renderer, int frame, int w, int h) {
  if (!renderer || w <= 0 || h <= 0) return nullptr;
  const int f = WrappedFrame(frame);
  if (!Texture(renderer)) return nullptr;   // the keyed pixels and the opaque frames first
  // Looked up again because the Texture call may have added this renderer's slot and moved the
  // vector.
  RendererTextures& slot = Slot(renderer);
  for (const ScaledFrame& s : slot.scaled)
    if (s.frame == f && s.w == w && s.h == h) return s.texture;
  SDL_Surface* keyed = KeyedCopy(false);
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = nullptr;
  if (keyed && scaled) {
    // With blending off, the scaled blit copies each pixel's alpha as it is instead of blending it
    // over the destination.
    SDL_SetSurfaceBlendMode(keyed, SDL_BLENDMODE_NONE);
    SDL_Rect src = FrameRect(f);
    if (SDL_BlitScaled(keyed, &src, scaled, nullptr) == 0) texture = SDL_CreateTextureFromSurface(renderer, scaled);
  }
  SDL_FreeSurface(keyed);
  SDL_FreeSurface(scaled);
  if (!texture) return nullptr;
  // At most kMaxScaledFrames are kept per renderer; the oldest is destroyed first.
  if (slot.scaled.size() >= kMaxScaledFrames) {
    SDL_DestroyTexture(slot.scaled.front().texture);
    slot.scaled.erase(slot.scaled.begin());
  }
  slot.scaled.push_back({f, w, h, texture});
  return texture;
}

void Picture::DestroyTextures(RendererTextures& slot) {
  if (slot.texture) SDL_DestroyTexture(slot.texture);
  if (slot.negative) SDL_DestroyTexture(slot.negative);
  for (const ScaledFrame& s : slot.scaled) SDL_DestroyTexture(s.texture);
}

void Picture::ReleaseTextures(SDL_Renderer* renderer) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->renderer != renderer) continue;
    DestroyTextures(*it);
    textures_.erase(it);
    return;
  }
}

void Picture::ReleaseAllTextures() {
  for (RendererTextures& slot : textures_) DestroyTextures(slot);
  textures_.clear();
  // The derived tables go as well, since they depend on the frame size and keying that the callers
  // have just changed.
  opaqueFrames_.clear();
  sparseParts_.clear();
  frameRuns_.clear();
  SDL_FreeSurface(keyedPixels_);
  keyedPixels_ = nullptr;
}

// ---- ImageList ----

bool ImageList::LoadDxg(const std::string& path, std::string* error) {
  // The list is emptied first and again on any failure, so a failed load leaves it empty, never
  // partial.
  Clear();
  std::vector<DxgEntry> entries;
  if (!ReadDxg(path, entries, error)) return false;
  items_.reserve(entries.size());
  for (DxgEntry& entry : entries) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, entry.width, entry.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
      Clear();
      SetError(error, "Image list " + path + ": no memory for picture \"" + entry.name + "\"");
      return false;
    }
    for (int y = 0; y < entry.height; ++y) {
      std::memcpy(Row(surface, y), entry.pixels.data() + static_cast<size_t>(y) * entry.width,
                  static_cast<size_t>(entry.width) * 4);
    }
    // Freed as soon as it has been copied, so only the picture being copied has its pixels held
    // twice.
    std::vector<uint32_t>().swap(entry.pixels);
    std::string message;
    std::unique_ptr<Picture> picture =
        Picture::Adopt(entry.name, surface, entry.frameWidth, entry.frameHeight, &message);
    if (!picture) {
      Clear();
      SetError(error, "Image list " + path + ": " + message);
      return false;
    }
    // The stored key replaces the default that SetFrameSize took from the pixels. Each setter
    // drops textures only on a change.
    picture->SetTransparentColor(entry.transparentColor);
    picture->SetTransparent(entry.transparent);
    Add(std::move(picture));
  }
  return true;
}

bool ImageList::AddFromFile(const std::string& name, const std::string& path, int frameWidth,
                            int frameHeight, std::string* error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    SetError(error, "Cannot read the picture " + path + ": " + IMG_GetError());
    return false;
  }
  std::string message;
  std::unique_ptr<Picture> picture = Picture::FromSurface(name, loaded, frameWidth, frameHeight, &message);
  // FromSurface worked on a copy, so the loaded surface is freed here in both cases.
  SDL_FreeSurface(loaded);
  if (!picture) {
    SetError(error, "Cannot use the picture " + path + ": " + message);
    return false;
  }
  Add(std::move(picture));
  return true;
}

Picture* ImageList::Add(std::unique_ptr<Picture> picture) {
  if (!picture) return nullptr;
  // Names are indexed in lower case, matching the lookup in IndexOf; the value is the picture's
  // position in items_.
  index_.emplace(ToLowerUtf8(picture->Name()), items_.size());
  items_.push_back(std::move(picture));
  return items_.back().get();
}

int ImageList::IndexOf(std::string_view name) const {
  const auto it = index_.find(ToLowerUtf8(name));
  return it == index_.end() ? -1 : static_cast<int>(it->second);
}

Picture* ImageList::Find(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : items_[index].get();
}

void ImageList::Clear() {
  items_.clear();
  index_.clear();
}

void ImageList::ReleaseTextures(SDL_Renderer* renderer) {
  for (const auto& picture : items_) picture->ReleaseTextures(renderer);
}

}  // namespace platform
