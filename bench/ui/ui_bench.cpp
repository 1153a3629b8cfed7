// Presentation-kit timings: the letter-tile background of a 320 x 480 screen (built and drawn
// once, headless) and the layout of one 40-character line.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "platform/backend.hpp"
#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "shell/stdreq.hpp"
#include "ui/backgrounds.hpp"
#include "ui/startup_hooks.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace {

using namespace tr;

// A headless game world on the committed assets, `scale` pixels per content unit.
struct World {
  explicit World(int scale) {
    shell::resetShared();
    shell::loadConstants(shell::Settings{}, shell::LayoutInputs{});
    platform::RuntimeOptions ro;
    ro.clock = platform::Clock::makeVirtual(1711022400);
    ro.area = platform::letterbox(320, 480, 320 * scale, 480 * scale);
    ro.assetsDir = TESSARUNE_ASSET_DIR;
    ro.documentsDir = "/tmp";
    ro.device.identifier = "bench";
    ro.renderEveryFrame = false;
    rt = platform::makeHeadlessRuntime(std::move(ro));
    shell::attachRuntime(rt.get());
    ui::createTextRenderer(*rt, shell::stdReq().globals);
    ui::createImageSheetRegistry(*rt, shell::stdReq().globals);
  }
  ~World() {
    shell::attachRuntime(nullptr);
    shell::resetShared();
  }
  std::unique_ptr<platform::Runtime> rt;
};

// One SDL video driver at a time: a new scale replaces the world.
World& world(int scale = 2) {
  static std::unique_ptr<World> w;
  static int current = 0;
  if (!w || current != scale) {
    w.reset();
    w = std::make_unique<World>(scale);
    current = scale;
  }
  return *w;
}

void BM_MakeBackground(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto bg = ui::makeBackground(320, 480);
    benchmark::DoNotOptimize(bg.get());
  }
  state.counters["images"] = static_cast<double>(ui::makeBackground(320, 480)->numChildren() - 1);
  (void)w;
}
BENCHMARK(BM_MakeBackground)->Unit(benchmark::kMicrosecond);

// Built, put on the stage and drawn: what a screen pays for its background on its first frame.
// Argument: device pixels per content unit.
void BM_MakeBackgroundAndFirstFrame(benchmark::State& state) {
  World& w = world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto bg = ui::makeBackground(320, 480);
    w.rt->sceneLayer().insert(bg);
    w.rt->backend().render(w.rt->stage(), w.rt->area());
    state.PauseTiming();
    bg->removeSelf();
    bg.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MakeBackgroundAndFirstFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The frame alone, with nothing on the stage: the backend's fixed cost.
void BM_EmptyFrame(benchmark::State& state) {
  World& w = world(static_cast<int>(state.range(0)));
  for (auto _ : state) w.rt->backend().render(w.rt->stage(), w.rt->area());
}
BENCHMARK(BM_EmptyFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

const std::string k40 = "TIME UNTIL NEXT ANAGRAM: 300 MINUTES + +";  // 40 characters

void BM_LayoutLine40(benchmark::State& state) {
  const ui::Charset& cs = shell::stdReq().globals.textRenderer->charset(ui::SmallYellowHead);
  for (auto _ : state) {
    ui::TextLayout layout = ui::layoutText(cs, k40, {});
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.counters["chars"] = static_cast<double>(k40.size());
}
BENCHMARK(BM_LayoutLine40)->Unit(benchmark::kMicrosecond)->Setup([](const benchmark::State&) { world(); });

// The same line wrapped into a 100-unit column.
void BM_LayoutLine40Wrapped(benchmark::State& state) {
  const ui::Charset& cs = shell::stdReq().globals.textRenderer->charset(ui::SmallYellowHead);
  ui::TextLayoutParams p;
  p.wrapWidth = 100;
  for (auto _ : state) {
    ui::TextLayout layout = ui::layoutText(cs, k40, p);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
}
BENCHMARK(BM_LayoutLine40Wrapped)->Unit(benchmark::kMicrosecond)->Setup([](const benchmark::State&) {
  world();
});

// A whole bitmap text: layout plus its glyph images, then deleted.
void BM_NewBitmapText40(benchmark::State& state) {
  ui::TextRenderer& r = *shell::stdReq().globals.textRenderer;
  for (auto _ : state) {
    auto t = r.newBitmapText(ui::SmallYellowHead, 0, 0, k40, ui::HOrigin::LEFT, ui::VOrigin::TOP,
                             ui::LineAlign::LEFT, 0, 0, -5);
    r.deleteBitmapText(t);
  }
}
BENCHMARK(BM_NewBitmapText40)->Unit(benchmark::kMicrosecond)->Setup([](const benchmark::State&) { world(); });

}  // namespace

BENCHMARK_MAIN();
