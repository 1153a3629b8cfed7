// One frame of 400 sprites of 20 x 20 units, 7 rotated sprites of 40 x 40 and 3 polygons, drawn
// through the display tree by the SDL backend and by bare SDL2 on the same kind of renderer:
// offscreen software (headless), and a software and an accelerated window when a DISPLAY exists.
// Also the object-dominated case (400 and 6,400 tiny sprites drawn at their own pixel size, where
// the cost per object shows rather than the blending of pixels), and headless start to first
// drawn frame.
//
// On a shared machine, compare ours and bare from interleaved repetitions:
//   xvfb-run -a platform_frame_bench --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bare_sdl_scene.hpp"
#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"
#include "platform/image_sheet.hpp"

namespace {

// On a shared machine the fastest of several repetitions is the least disturbed: run with
// --benchmark_repetitions=N to get it beside the mean and the median.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

using namespace tr::platform;
using tr::bench::BareScene;
using tr::bench::makeLayout;
using tr::bench::SceneLayout;

constexpr int kPixelWidth = 640, kPixelHeight = 960;  // 2 pixels a unit
constexpr int kFramePixels = 32;

// A 4 x 4 sheet of translucent-edged squares, written once per run.
const std::string& sheetPath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tr-frame-bench-sheet.png").string();
    const int size = 4 * kFramePixels;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA8888);
    for (int y = 0; y < size; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < size; ++x) {
        const int fx = x % kFramePixels, fy = y % kFramePixels;
        const bool edge = fx < 2 || fy < 2 || fx >= kFramePixels - 2 || fy >= kFramePixels - 2;
        const Uint32 frame = static_cast<Uint32>((y / kFramePixels) * 4 + x / kFramePixels);
        row[x] = (0x30u + frame * 12) << 24 | (0xC0u - frame * 8) << 16 | 0x80u << 8 | (edge ? 0x80u : 0xFFu);
      }
    }
    IMG_SavePNG(s, p.c_str());
    SDL_FreeSurface(s);
    return p;
  }();
  return path;
}

// The layout as a display tree: the same pixels as the bare drawing, in content units.
// The sheet is cut into `columns` x `columns` frames of `framePixels`.
std::unique_ptr<Group> buildStage(const std::shared_ptr<Texture>& texture, const SceneLayout& layout,
                                  double scale, int framePixels = kFramePixels, int columns = 4) {
  auto stage = std::make_unique<Group>();
  SheetDescription desc;
  for (int i = 0; i < columns * columns; ++i)
    desc.frames.push_back(
        {(i % columns) * framePixels, (i / columns) * framePixels, framePixels, framePixels});
  auto sheet = std::make_shared<ImageSheet>(texture, desc, 1);
  auto frameOf = [=](const SDL_Rect& src) { return 1 + src.y / framePixels * columns + src.x / framePixels; };
  for (const auto& s : layout.sprites) {
    auto img = stage->add<Image>(sheet, frameOf(s.src), s.dst.w / scale, s.dst.h / scale);
    img->anchorX = img->anchorY = 0;
    img->x = s.dst.x / scale;
    img->y = s.dst.y / scale;
  }
  for (const auto& s : layout.rotated) {
    auto img = stage->add<Image>(sheet, frameOf(s.src), s.dst.w / scale, s.dst.h / scale);
    img->x = (s.dst.x + s.dst.w / 2) / scale;
    img->y = (s.dst.y + s.dst.h / 2) / scale;
    img->rotation = s.angle;
  }
  for (const auto& poly : layout.polygons) {
    std::vector<Point> verts;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const SDL_FPoint& p : poly) {
      verts.push_back({p.x / scale, p.y / scale});
      x0 = std::min(x0, p.x / scale), x1 = std::max(x1, p.x / scale);
      y0 = std::min(y0, p.y / scale), y1 = std::max(y1, p.y / scale);
    }
    auto shape = stage->add<PolygonShape>(verts);
    shape->x = (x0 + x1) / 2;
    shape->y = (y0 + y1) / 2;
    shape->fill = {layout.polygonColour.r / 255.0, layout.polygonColour.g / 255.0,
                   layout.polygonColour.b / 255.0, 1};
  }
  return stage;
}

enum class Target { offscreen, softwareWindow, acceleratedWindow };

bool needsDisplay(Target t, benchmark::State& state) {
  if (t != Target::offscreen && !std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY");
    return true;
  }
  return false;
}

// Which scene: the mixed one, or `tiny` sprites of kTinyPixels from the same sheet.
constexpr int kTinyPixels = 8, kTinyColumns = 4 * kFramePixels / kTinyPixels;
SceneLayout layoutFor(int tiny, double scale) {
  return tiny ? tr::bench::makeTinyLayout(tiny, kTinyPixels, kTinyColumns) : makeLayout(scale, kFramePixels);
}

void ours(benchmark::State& state, Target target, int tiny = 0) {
  if (needsDisplay(target, state)) return;
  BackendOptions options;
  options.softwareRenderer = target == Target::softwareWindow;
  options.pixelWidth = kPixelWidth;
  options.pixelHeight = kPixelHeight;
  std::string error;
  auto backend =
      target == Target::offscreen ? makeHeadlessBackend(options, &error) : makeSdlBackend(options, &error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  const ContentArea area = letterbox(320, 480, kPixelWidth, kPixelHeight);
  auto texture = backend->loadTexture(sheetPath(), &error);
  const SceneLayout layout = layoutFor(tiny, area.scale);
  auto stage = tiny ? buildStage(texture, layout, area.scale, kTinyPixels, kTinyColumns)
                    : buildStage(texture, layout, area.scale);
  backend->render(*stage, area);  // the first frame may prepare things
  for (auto _ : state) backend->render(*stage, area);
  state.counters["objects"] = static_cast<double>(stage->numChildren());
}

void bare(benchmark::State& state, Target target, int tiny = 0) {
  if (needsDisplay(target, state)) return;
  if (target == Target::offscreen) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  IMG_Init(IMG_INIT_PNG);
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (target == Target::offscreen) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kPixelWidth, kPixelHeight, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  } else {
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPixelWidth,
                              kPixelHeight, SDL_WINDOW_SHOWN);
    renderer = SDL_CreateRenderer(
        window, -1, target == Target::softwareWindow ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  }
  SDL_Texture* sheet = renderer ? IMG_LoadTexture(renderer, sheetPath().c_str()) : nullptr;
  if (!sheet) {
    state.SkipWithError(SDL_GetError());
  } else {
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    // The backend scales smoothly on accelerated renderers: draw the same here.
    if (target == Target::acceleratedWindow) SDL_SetTextureScaleMode(sheet, SDL_ScaleModeLinear);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SceneLayout layout = layoutFor(tiny, 2.0);
    const BareScene scene(layout);
    for (auto _ : state) scene.draw(renderer, sheet);
    state.counters["objects"] =
        static_cast<double>(layout.sprites.size() + layout.rotated.size() + layout.polygons.size());
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (window) SDL_DestroyWindow(window);
  IMG_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_Ours_Offscreen(benchmark::State& s) { ours(s, Target::offscreen); }
void BM_Bare_Offscreen(benchmark::State& s) { bare(s, Target::offscreen); }
void BM_Ours_SoftwareWindow(benchmark::State& s) { ours(s, Target::softwareWindow); }
void BM_Bare_SoftwareWindow(benchmark::State& s) { bare(s, Target::softwareWindow); }
void BM_Ours_AcceleratedWindow(benchmark::State& s) { ours(s, Target::acceleratedWindow); }
void BM_Bare_AcceleratedWindow(benchmark::State& s) { bare(s, Target::acceleratedWindow); }
BENCHMARK(BM_Ours_Offscreen)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Bare_Offscreen)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Ours_SoftwareWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_SoftwareWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_AcceleratedWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_AcceleratedWindow)->Unit(benchmark::kMillisecond);

// Argument: the number of tiny sprites.
void BM_Ours_Tiny_Offscreen(benchmark::State& s) { ours(s, Target::offscreen, static_cast<int>(s.range(0))); }
void BM_Bare_Tiny_Offscreen(benchmark::State& s) { bare(s, Target::offscreen, static_cast<int>(s.range(0))); }
BENCHMARK(BM_Ours_Tiny_Offscreen)
    ->Arg(400)
    ->Arg(6400)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_Bare_Tiny_Offscreen)
    ->Arg(400)
    ->Arg(6400)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

// Headless: SDL on the dummy drivers, the sheet loaded, the tree built, the first frame drawn.
void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
  sheetPath();
  for (auto _ : state) {
    BackendOptions options;
    options.pixelWidth = kPixelWidth;
    options.pixelHeight = kPixelHeight;
    auto backend = makeHeadlessBackend(options);
    const ContentArea area = letterbox(320, 480, kPixelWidth, kPixelHeight);
    auto texture = backend->loadTexture(sheetPath());
    auto stage = buildStage(texture, makeLayout(area.scale, kFramePixels), area.scale);
    backend->render(*stage, area);
    state.PauseTiming();
    stage.reset();
    texture.reset();
    backend.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
