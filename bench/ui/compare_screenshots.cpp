// Compares two screenshots of the same screen (before and after a change to drawing): how many
// pixels differ and by how much, the peak signal-to-noise ratio, and optionally an image of the
// differences (amplified eight times) to look at.
//   compare_screenshots before.png after.png [diff.png]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

SDL_Surface* load(const char* path) {
  SDL_Surface* raw = IMG_Load(path);
  if (!raw) return nullptr;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(raw);
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s before.png after.png [diff.png]\n", argv[0]);
    return 2;
  }
  SDL_Surface* a = load(argv[1]);
  SDL_Surface* b = load(argv[2]);
  if (!a || !b || a->w != b->w || a->h != b->h) {
    std::fprintf(stderr, "cannot compare: missing file or different sizes\n");
    return 2;
  }
  SDL_Surface* diff = SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 24, SDL_PIXELFORMAT_RGB24);
  double squares = 0;
  long differing = 0, beyond8 = 0, beyond32 = 0;
  int peak = 0;
  for (int y = 0; y < a->h; ++y) {
    const Uint8* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const Uint8* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    Uint8* pd = static_cast<Uint8*>(diff->pixels) + y * diff->pitch;
    for (int x = 0; x < a->w; ++x) {
      int most = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(pa[3 * x + c] - pb[3 * x + c]);
        squares += d * d;
        most = std::max(most, d);
        pd[3 * x + c] = static_cast<Uint8>(std::min(255, d * 8));
      }
      peak = std::max(peak, most);
      differing += most > 0;
      beyond8 += most > 8;
      beyond32 += most > 32;
    }
  }
  const double pixels = static_cast<double>(a->w) * a->h;
  const double mse = squares / (pixels * 3);
  std::printf(
      "%dx%d: %.2f%% of pixels differ, %.2f%% by more than 8, %.2f%% by more than 32, peak %d, PSNR %s\n",
      a->w, a->h, 100 * differing / pixels, 100 * beyond8 / pixels, 100 * beyond32 / pixels, peak,
      mse > 0 ? (std::to_string(10 * std::log10(255.0 * 255.0 / mse)).substr(0, 5) + " dB").c_str()
              : "infinite (identical)");
  if (argc > 3) IMG_SavePNG(diff, argv[3]);
  SDL_FreeSurface(diff);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  return 0;
}
