// Presentation-kit timings, headless on the committed assets: the letter-tile background (built,
// and built and drawn once, also as a new process's first), frames of a game-like and a
// results-like screen at phone sizes and at the integer scales, and the layout of one 40-character
// line.
//
// Screen sizes in the arguments: 320 x 480 (1x), 540 x 960, 640 x 960 (2x), 960 x 1440 (3x),
// 1280 x 1920 (4x), 1242 x 2688 (content scale 5.59). Counters: Mpix is the screen's pixels, and
// ns_per_px the frame's cost over them, which should stay level from small screens to large.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/backend.hpp"
#include "platform/runtime.hpp"
#include "shell/config.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "ui/artwork.hpp"
#include "ui/backgrounds.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace {

// On a shared machine the fastest of several repetitions is the least disturbed: run with
// --benchmark_repetitions=N to get it beside the mean and the median.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

using namespace tr;

// A headless game world on the committed assets for a screen of width x height pixels, its content
// area as the game computes it.
struct World {
  World(int width, int height) {
    const shell::config::ContentSize content = shell::config::contentArea(width, height);
    shell::LayoutInputs layout;
    layout.width = content.width;
    layout.height = content.height;
    constants = shell::makeConstants(shell::Settings{}, layout);
    platform::RuntimeOptions ro;
    ro.clock = platform::Clock::makeVirtual(1711022400);
    ro.area = platform::letterbox(content.width, content.height, width, height);
    ro.assetsDir = TESSARUNE_ASSET_DIR;
    ro.documentsDir = "/tmp";
    ro.device.identifier = "bench";
    ro.renderEveryFrame = false;
    rt = platform::makeHeadlessRuntime(std::move(ro));
    dbug = shell::Dbug(constants.TEST, rt->clock());
    globals.textRenderer = ui::makeTextRenderer(*rt, constants);
    globals.gsi = ui::makeImageSheets(*rt, constants, dbug);
  }
  ~World() {
    globals = shell::Globals{};  // the renderer and the sheets before the engine they draw on
    rt.reset();
  }
  // The letter-tile wall as the screens make it.
  std::shared_ptr<platform::Group> background(double width, double height) {
    return ui::makeBackground(*globals.gsi, width, height, constants.BACKGROUND_TILE_SIZE,
                              constants.COLORS.at("BACKGROUND_LETTER_FILL"), globals.rng);
  }
  std::unique_ptr<platform::Runtime> rt;
  shell::Constants constants;
  shell::Dbug dbug;
  shell::Globals globals;
};

// One SDL video driver at a time: a new size (or `fresh`) replaces the world.
World& world(int width = 640, int height = 960, bool fresh = false) {
  static std::unique_ptr<World> w;
  static std::pair<int, int> current;
  if (!w || fresh || current != std::pair{width, height}) {
    w.reset();
    w = std::make_unique<World>(width, height);
    current = {width, height};
  }
  return *w;
}

World& worldFor(const benchmark::State& state) {
  return world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void phoneSizes(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{320, 480}, {540, 960}, {640, 960}, {960, 1440}, {1280, 1920}, {1242, 2688}})
    b->Args({w, h});
}

void perPixel(benchmark::State& state, const World& w) {
  const double pixels = static_cast<double>(w.rt->area().pixelWidth) * w.rt->area().pixelHeight;
  state.counters["Mpix"] = pixels / 1e6;
  state.counters["ns_per_px"] = benchmark::Counter(
      pixels / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MakeBackground(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto bg = w.background(320, 480);
    benchmark::DoNotOptimize(bg.get());
  }
  state.counters["images"] = static_cast<double>(w.background(320, 480)->numChildren() - 1);
  (void)w;
}
BENCHMARK(BM_MakeBackground)->Unit(benchmark::kMicrosecond);

// Built, put on the stage and drawn: what a screen pays for its background on its first frame.
// The last one is let go only once the next is built, as a screen change does, so the new one
// never takes its place in memory (the renderer would take it for the old one changed).
void backgroundAndFirstFrame(benchmark::State& state, bool cold) {
  std::shared_ptr<platform::Group> last;
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) last.reset();  // a new world draws with a new renderer
    World& w = cold ? world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true)
                    : worldFor(state);
    const platform::ContentArea& a = w.rt->area();
    state.ResumeTiming();
    auto bg = w.background(a.actualWidth(), a.actualHeight());
    bg->x = a.screenOriginX();
    bg->y = a.screenOriginY();
    w.rt->sceneLayer().insert(bg);
    w.rt->backend().render(w.rt->stage(), w.rt->area());
    state.PauseTiming();
    bg->removeSelf();
    last = std::move(bg);
    state.ResumeTiming();
  }
}
void BM_MakeBackgroundAndFirstFrame(benchmark::State& state) { backgroundAndFirstFrame(state, false); }
BENCHMARK(BM_MakeBackgroundAndFirstFrame)
    ->Apply(phoneSizes)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

// The same on a new game world each time: the first background of a process at that size, which
// also resizes the tile frames to the size they are drawn at (those are kept for later screens).
void BM_MakeBackgroundAndFirstFrameCold(benchmark::State& state) { backgroundAndFirstFrame(state, true); }
BENCHMARK(BM_MakeBackgroundAndFirstFrameCold)
    ->Args({540, 960})
    ->Args({1242, 2688})
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

// The frame alone, with nothing on the stage: the backend's fixed cost.
void BM_EmptyFrame(benchmark::State& state) {
  World& w = worldFor(state);
  for (auto _ : state) w.rt->backend().render(w.rt->stage(), w.rt->area());
  perPixel(state, w);
}
BENCHMARK(BM_EmptyFrame)->Apply(phoneSizes)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// What a screen of the game holds, laid out on the content area like the real ones: the
// background over the whole screen, then either the game's letter tiles (two of them turned, as
// the physics leaves them), the rack's places and the bar buttons, or the results' texts, flags
// and solution rows.
struct Screen {
  Screen(World& w, bool results) : world(w) {
    const platform::ContentArea& a = w.rt->area();
    const shell::Constants& c = w.constants;
    ui::GraphicSheets& gsi = *w.globals.gsi;
    ui::TextRenderer& r = *w.globals.textRenderer;
    view = std::make_shared<platform::Group>();
    auto bg = w.background(a.actualWidth(), a.actualHeight());
    bg->x = a.screenOriginX();
    bg->y = a.screenOriginY();
    view->insert(bg);
    const double W = a.width, H = a.height;
    auto text = [&](const std::string& style, double y, const std::string& s) {
      auto t = r.newBitmapText(style, W / 2, y, s, ui::HOrigin::CENTER, ui::VOrigin::TOP,
                               ui::LineAlign::CENTER, W - 20, 0, 0);
      view->insert(t);
      texts.push_back(t);
    };
    const char* buttons[] = {"hint", "recall", "shuffle", "soundon", "close"};
    for (int i = 0; i < 5; ++i) {
      auto b = gsi.getImage(buttons[i], c.BAR_BUTTON_SIZE, c.BAR_BUTTON_SIZE, view.get());
      b->x = W * (i + 0.5) / 5;
      b->y = H - c.BAR_BUTTON_SIZE;
    }
    if (!results) {
      const std::string word = "TESSARU";
      for (int i = 0; i < 7; ++i) {
        auto place = view->add<platform::RectShape>(c.RACK_PLACE_SIZE, c.RACK_PLACE_SIZE, 4);
        place->x = W * (i + 0.5) / 7;
        place->y = H - c.RACK_CENTER_Y;
        place->fill = {0, 0, 0, 0.3};
        auto tile =
            gsi.getImage(std::string("P") + word[i], c.PLAYING_TILE_SIZE, c.PLAYING_TILE_SIZE, view.get());
        tile->x = W * (0.2 + 0.1 * i);
        tile->y = H * (0.3 + 0.04 * (i % 3));
        if (i % 3 == 1) tile->rotation = 20.0 * i;
      }
      text(ui::MedRed, 20, "12:34");
    } else {
      text(ui::LargeRed, 20, "WELL DONE!");
      text(ui::SmallYellowHead, 70, "YOU SOLVED IT IN 1:23|FASTER THAN 87% OF PLAYERS");
      text(ui::SmallYellowBody, 120, "12,345 PLAYERS SOLVED TODAY'S ANAGRAM");
      const char* flags[] = {"us", "gb", "de", "fr", "ca"};
      for (int i = 0; i < 5; ++i) {
        auto f = gsi.getImage(flags[i], c.HAND_BUTTON_SIZE, c.HAND_BUTTON_SIZE, view.get());
        f->x = W / 2 - 60;
        f->y = 170 + i * 24;
        text(ui::SmallYellowBody, 165 + i * 24, "COUNTRY 1,234");
      }
      for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 7; ++i) {
          auto tile = gsi.getImage(std::string("P") + "TESSARU"[i], c.SOLUTION_TILE_SIZE,
                                   c.SOLUTION_TILE_SIZE, view.get());
          tile->x = W / 2 + (i - 3) * c.SOLUTION_TILE_SIZE;
          tile->y = 310 + row * (c.SOLUTION_TILE_SIZE + 6);
        }
      }
    }
    w.rt->sceneLayer().insert(view);
  }
  ~Screen() {
    for (auto& t : texts) world.globals.textRenderer->deleteBitmapText(t);
    view->removeSelf();
  }
  World& world;
  std::shared_ptr<platform::Group> view;
  std::vector<std::shared_ptr<ui::BitmapText>> texts;
};

void screenFrame(benchmark::State& state, bool results) {
  World& w = worldFor(state);
  Screen screen(w, results);
  w.rt->backend().render(w.rt->stage(), w.rt->area());  // the first frame may prepare things
  for (auto _ : state) w.rt->backend().render(w.rt->stage(), w.rt->area());
  perPixel(state, w);
}
void BM_GameScreenFrame(benchmark::State& state) { screenFrame(state, false); }
void BM_ResultsScreenFrame(benchmark::State& state) { screenFrame(state, true); }
BENCHMARK(BM_GameScreenFrame)
    ->Apply(phoneSizes)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_ResultsScreenFrame)
    ->Apply(phoneSizes)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

const std::string k40 = "TIME UNTIL NEXT ANAGRAM: 300 MINUTES + +";  // 40 characters

void BM_LayoutLine40(benchmark::State& state) {
  const ui::Charset& cs = world().globals.textRenderer->charset(ui::SmallYellowHead);
  for (auto _ : state) {
    ui::TextLayout layout = ui::layoutText(cs, k40, {});
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.counters["chars"] = static_cast<double>(k40.size());
}
BENCHMARK(BM_LayoutLine40)->Unit(benchmark::kMicrosecond)->Setup([](const benchmark::State&) { world(); });

// The same line wrapped into a 100-unit column.
void BM_LayoutLine40Wrapped(benchmark::State& state) {
  const ui::Charset& cs = world().globals.textRenderer->charset(ui::SmallYellowHead);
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
  ui::TextRenderer& r = *world().globals.textRenderer;
  for (auto _ : state) {
    auto t = r.newBitmapText(ui::SmallYellowHead, 0, 0, k40, ui::HOrigin::LEFT, ui::VOrigin::TOP,
                             ui::LineAlign::LEFT, 0, 0, -5);
    r.deleteBitmapText(t);
  }
}
BENCHMARK(BM_NewBitmapText40)->Unit(benchmark::kMicrosecond)->Setup([](const benchmark::State&) { world(); });

}  // namespace

BENCHMARK_MAIN();
