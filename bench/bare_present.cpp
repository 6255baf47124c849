// The floor of a frame's cost: a bare SDL program that only presents a 720 x 480 picture scaled
// to its window every frame (the copy of the frame texture to the window and the present that
// every frame of the game pays), at the game's pace of one frame every 15 ms. The frame-cost
// script measures it beside the game.
//
//   bare_present [--fullscreen] [--seconds N] [--renderer NAME]
//
// The renderer is SDL's choice (or SDL_RENDER_DRIVER, or --renderer: "software", "opengl", ...).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

int main(int argc, char** argv) {
  bool fullScreen = false;
  int seconds = 20;
  const char* driver = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullScreen = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc) {
      driver = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--fullscreen] [--seconds N] [--renderer NAME]\n", argv[0]);
      return 2;
    }
  }
  if (driver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  constexpr int kWidth = 720, kHeight = 480;
  SDL_Window* window = SDL_CreateWindow("bare_present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "window or renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  std::printf("renderer %s\n", info.name);
  SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);

  // A picture with some detail, so the scaling does real work.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* pixels = static_cast<Uint32*>(picture->pixels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[y * picture->pitch / 4 + x] = 0xFF000000u | (x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | ((x ^ y) & 0xFF);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_FreeSurface(picture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);

  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds) * 1000;
  Uint32 next = SDL_GetTicks();
  bool quit = false;
  while (!quit && !SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    next += 15;
    const Uint32 now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, next))
      next = now;
    else
      SDL_Delay(next - now);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
