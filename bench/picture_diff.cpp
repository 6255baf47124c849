// Compares two pictures pixel by pixel (any format SDL_image reads): prints the size, the number
// of differing pixels and their bounding box. Exit code 0 when identical, 1 when they differ,
// 2 when a picture cannot be read. Used to check that screenshots before and after a change of
// the drawing code are the same.
//
//   picture_diff A.png B.png
#include <algorithm>
#include <cstdio>

#include <SDL.h>
#include <SDL_image.h>

namespace {

SDL_Surface* LoadArgb(const char* path) {
  SDL_Surface* loaded = IMG_Load(path);
  if (!loaded) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return argb;
}

Uint32 Pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s A B\n", argv[0]);
    return 2;
  }
  SDL_Surface* a = LoadArgb(argv[1]);
  SDL_Surface* b = LoadArgb(argv[2]);
  if (!a || !b) return 2;
  if (a->w != b->w || a->h != b->h) {
    std::printf("%s: %dx%d, %s: %dx%d: different sizes\n", argv[1], a->w, a->h, argv[2], b->w, b->h);
    return 1;
  }
  long differing = 0;
  int x0 = a->w, y0 = a->h, x1 = -1, y1 = -1;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) {
      if (Pixel(a, x, y) == Pixel(b, x, y)) continue;
      ++differing;
      x0 = std::min(x0, x); y0 = std::min(y0, y);
      x1 = std::max(x1, x); y1 = std::max(y1, y);
    }
  }
  if (differing == 0) {
    std::printf("%s = %s (%dx%d, identical)\n", argv[1], argv[2], a->w, a->h);
  } else {
    std::printf("%s != %s: %ld of %d pixels differ, within x %d..%d, y %d..%d\n", argv[1], argv[2], differing,
                a->w * a->h, x0, x1, y0, y1);
  }
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  return differing == 0 ? 0 : 1;
}
