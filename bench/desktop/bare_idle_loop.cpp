// The bare SDL2 program a game at rest is held against: a window of the game's size that copies
// one full-window picture and presents it 30 times a second, waiting for events in between, as
// the game's loop does. Prints the share of one core it took after a warm-up.
// bare_idle_loop WIDTH HEIGHT SECONDS [software]
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bare_idle_loop WIDTH HEIGHT SECONDS [software]\n");
    return 2;
  }
  const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const bool software = argc > 4 && std::strcmp(argv[4], "software") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "%s\n", SDL_GetError()), 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  SDL_Renderer* r =
      SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* picture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[y * w + x] = 0xff000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | 0x60;
  SDL_UpdateTexture(picture, nullptr, pixels.data(), w * 4);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double frameMs = 1000.0 / 30;
  double warmCpu = 0;
  bool warm = false;
  auto warmAt = start;
  for (long frame = 1;; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) frame = -1;
    if (frame < 0) break;
    SDL_RenderCopy(r, picture, nullptr, nullptr);
    SDL_RenderPresent(r);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!warm && elapsed >= 2) {
      warm = true;
      warmCpu = cpuSeconds();
      warmAt = Clock::now();
    }
    if (elapsed >= 2 + seconds) break;
    const double waitMs = frame * frameMs - elapsed * 1000;
    if (waitMs > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(waitMs + 0.5));
  }
  const double wall = std::chrono::duration<double>(Clock::now() - warmAt).count();
  std::printf("%.1f\n", 100 * (cpuSeconds() - warmCpu) / wall);
  SDL_Quit();
  return 0;
}
