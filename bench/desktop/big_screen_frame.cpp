// A frame of a big phone screen (1242 x 2688 pixels) while a tile is dragged: a still background
// wall of 112-pixel letter tiles on an opaque rectangle, with seven tiles over it, one of which
// moves every frame. Drawn in a window through the display tree by the SDL backend and by a bare
// SDL2 program on the same renderer: the software renderer, and GL forced (llvmpipe under Xvfb).
// The bare program draws every tile every frame, as a plain SDL2 game would.
//   xvfb-run -a -s "-screen 0 1400x2900x24" taskset -c 0,1 big_screen_frame --benchmark_repetitions=5
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"
#include "platform/image_sheet.hpp"

namespace {

using namespace tr::platform;

constexpr int kWidth = 1242, kHeight = 2688, kTile = 112, kGap = 4;
constexpr int kColumns = kWidth / (kTile + kGap) + 1, kRows = kHeight / (kTile + kGap) + 1;
constexpr int kMovingTiles = 7;

// A 4 x 4 sheet of tiles with soft, translucent corners, written once per run.
const std::string& sheetPath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tr-big-screen-sheet.png").string();
    const int size = 4 * kTile;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA8888);
    for (int y = 0; y < size; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < size; ++x) {
        const int fx = x % kTile, fy = y % kTile, frame = (y / kTile) * 4 + x / kTile;
        const int dx = std::min(fx, kTile - 1 - fx), dy = std::min(fy, kTile - 1 - fy);
        const Uint32 alpha = dx + dy < 8 ? 0x40u : 0xFFu;
        row[x] = (0x30u + frame * 10) << 24 | (0x40u + (fx ^ fy) % 64) << 16 | 0xA0u << 8 | alpha;
      }
    }
    IMG_SavePNG(s, p.c_str());
    SDL_FreeSurface(s);
    return p;
  }();
  return path;
}

SDL_Rect frameRect(int i) { return {(i % 16 % 4) * kTile, (i % 16 / 4) * kTile, kTile, kTile}; }
SDL_Rect wallPlace(int i) {
  return {(i % kColumns) * (kTile + kGap), (i / kColumns) * (kTile + kGap), kTile, kTile};
}
// Where moving tile i is in frame n: the first goes round a circle, the others stay.
SDL_Rect movingPlace(int i, long n) {
  int x = 200 + i * 120, y = 1100 + (i % 3) * 60;
  if (i == 0) {
    x = 500 + static_cast<int>(300 * std::cos(n * 0.1));
    y = 1100 + static_cast<int>(300 * std::sin(n * 0.1));
  }
  return {x, y, kTile, kTile};
}

bool noDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return false;
  state.SkipWithError("no DISPLAY");
  return true;
}

void ours(benchmark::State& state, bool accelerated) {
  if (noDisplay(state)) return;
  BackendOptions options;
  options.pixelWidth = kWidth;
  options.pixelHeight = kHeight;
  options.softwareRenderer = !accelerated;
  options.acceleratedOnSoftwareGl = accelerated;
  std::string error;
  auto backend = makeSdlBackend(options, &error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  const ContentArea area = letterbox(kWidth, kHeight, kWidth, kHeight);  // one unit a pixel
  SheetDescription desc;
  for (int i = 0; i < 16; ++i) {
    const SDL_Rect r = frameRect(i);
    desc.frames.push_back({r.x, r.y, r.w, r.h});
  }
  auto sheet = std::make_shared<ImageSheet>(backend->loadTexture(sheetPath(), &error), desc, 1);
  Group stage;
  auto wall = stage.add<Group>();
  auto base = wall->add<RectShape>(kWidth, kHeight);
  base->anchorX = base->anchorY = 0;
  base->fill = {0.1, 0.1, 0.4, 1};
  for (int i = 0; i < kColumns * kRows; ++i) {
    const SDL_Rect r = wallPlace(i);
    auto tile = wall->add<Image>(sheet, 1 + i % 16, kTile, kTile);
    tile->anchorX = tile->anchorY = 0;
    tile->x = r.x, tile->y = r.y;
  }
  std::vector<std::shared_ptr<Image>> moving;
  for (int i = 0; i < kMovingTiles; ++i) {
    moving.push_back(stage.add<Image>(sheet, 1 + i, kTile, kTile));
    moving.back()->anchorX = moving.back()->anchorY = 0;
  }
  long n = 0;
  auto place = [&] {
    for (int i = 0; i < kMovingTiles; ++i) {
      const SDL_Rect r = movingPlace(i, n);
      moving[i]->x = r.x, moving[i]->y = r.y;
    }
    ++n;
  };
  place();
  backend->render(stage, area);  // the first frame may prepare things
  for (auto _ : state) {
    place();
    backend->render(stage, area);
  }
}

void bare(benchmark::State& state, bool accelerated) {
  if (noDisplay(state)) return;
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  IMG_Init(IMG_INIT_PNG);
  // Its software frames reach the window as ours do, through the window's own framebuffer rather
  // than SDL's default GL texture, so that the two differ only in how they draw.
  if (!accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE)
             : nullptr;
  SDL_Texture* sheet = renderer ? IMG_LoadTexture(renderer, sheetPath().c_str()) : nullptr;
  if (!sheet) {
    state.SkipWithError(SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    long n = 0;
    for (auto _ : state) {
      SDL_SetRenderDrawColor(renderer, 25, 25, 102, 255);
      SDL_RenderClear(renderer);
      for (int i = 0; i < kColumns * kRows; ++i) {
        const SDL_Rect src = frameRect(i), dst = wallPlace(i);
        SDL_RenderCopy(renderer, sheet, &src, &dst);
      }
      for (int i = 0; i < kMovingTiles; ++i) {
        const SDL_Rect src = frameRect(i), dst = movingPlace(i, n);
        SDL_RenderCopy(renderer, sheet, &src, &dst);
      }
      ++n;
      SDL_RenderPresent(renderer);
    }
  }
  if (sheet) SDL_DestroyTexture(sheet);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  IMG_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_Ours_Software(benchmark::State& s) { ours(s, false); }
void BM_Bare_Software(benchmark::State& s) { bare(s, false); }
void BM_Ours_Accelerated(benchmark::State& s) { ours(s, true); }
void BM_Bare_Accelerated(benchmark::State& s) { bare(s, true); }
BENCHMARK(BM_Ours_Software)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_Software)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Accelerated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_Accelerated)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
