// The bare SDL2 program the game's start is held against: it opens a window of the same size on
// the same kind of renderer, loads the same sheet images as textures one after another (decoded,
// converted to the software renderer's pixel format, copied in), draws one of them and presents
// that first frame; then it waits for the window to be closed. Nothing else: no sound, no files
// besides the images, no network.
// bare_startup WIDTH HEIGHT software|accelerated IMAGE.png...
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bare_startup WIDTH HEIGHT software|accelerated IMAGE.png...\n");
    return 2;
  }
  const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
  const bool software = std::strcmp(argv[3], "software") == 0;
  // Its software frames reach the window as the game's do: the window's own framebuffer, not
  // SDL's default GL texture.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "%s\n", SDL_GetError()), 1;
  IMG_Init(IMG_INIT_PNG);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window) return std::fprintf(stderr, "%s\n", SDL_GetError()), 1;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  if (!renderer) return std::fprintf(stderr, "%s\n", SDL_GetError()), 1;
  std::vector<SDL_Texture*> textures;
  for (int i = 4; i < argc; ++i) {
    SDL_Surface* surface = IMG_Load(argv[i]);
    if (!surface) return std::fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError()), 1;
    SDL_Texture* texture = nullptr;
    if (software) {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w,
                                  argb->h);
      SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch);
      SDL_FreeSurface(argb);
    } else {
      texture = SDL_CreateTextureFromSurface(renderer, surface);
    }
    SDL_FreeSurface(surface);
    if (!texture) return std::fprintf(stderr, "%s: %s\n", argv[i], SDL_GetError()), 1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures.push_back(texture);
  }
  SDL_SetRenderDrawColor(renderer, 40, 60, 80, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, textures.front(), nullptr, nullptr);
  SDL_RenderPresent(renderer);
  for (SDL_Event e; SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {
  }
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  IMG_Quit();
  SDL_Quit();
  return 0;
}
