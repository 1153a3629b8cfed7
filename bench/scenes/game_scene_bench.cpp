// The game scene at its busiest, headless against the embedded server on the virtual clock:
// seven tiles in flight, the scroller running and, with the rack full, the full-size sunbeam
// disc. Drawing is timed apart from the game's own per-frame work (physics step, the tiles'
// frame functions, transitions), at 2x and at 4x the content area.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_setup.hpp"
#include "app/launch.hpp"
#include "platform/runtime.hpp"
#include "scenes/play/game_scene.hpp"
#include "scenes/play/play_button.hpp"
#include "scenes/play/tiles.hpp"
#include "shell/stdreq.hpp"

namespace {

namespace fs = std::filesystem;
using tr::platform::Runtime;

struct Game {
  fs::path dir;
  std::unique_ptr<tr::app::GameSetup> setup;
  Runtime& rt() { return setup->runtime(); }
  tr::scenes::GameScene& scene() {
    return dynamic_cast<tr::scenes::GameScene&>(*rt().scenes().scene("sceneGame"));
  }
};

// A game on the virtual clock, in `sceneGame`; the rack filled with a wrong word when `fullRack`.
std::unique_ptr<Game> startGame(int pixelWidth, int pixelHeight, bool fullRack, std::string* error) {
  auto g = std::make_unique<Game>();
  g->dir = fs::temp_directory_path() / ("tessarune-game-bench-" + std::to_string(pixelWidth));
  fs::remove_all(g->dir);
  tr::app::AppOptions o;
  o.headless = true;
  o.dataDir = g->dir.string();
  o.assetsDir = TESSARUNE_ASSET_DIR;
  o.clockEpochSeconds = 1784019600;  // 2026-07-14 09:00 UTC
  o.screenWidth = pixelWidth;
  o.screenHeight = pixelHeight;
  o.adverts = tr::app::AppOptions::Adverts::off;
  auto rt = tr::app::makeRuntime(o, error);
  if (!rt) return nullptr;
  g->setup = std::make_unique<tr::app::GameSetup>(std::move(rt), o);
  if (!g->setup->start(error)) return nullptr;
  Runtime& r = g->rt();
  r.advance(500);
  r.settle(5000);
  r.advance(300);
  if (r.scenes().currentSceneName() != "sceneGame") {
    *error = "the game scene did not open";
    return nullptr;
  }
  auto* board = g->scene().board();
  if (fullRack)
    for (const auto& t : board->tiles()) board->onTileTap(*t);
  // Tiles in flight: each one pushed, the placed ones too, so they leave the rack next frame.
  // With a full rack, they are put back every frame so the disc stays up.
  return g;
}

void keepBusy(Game& g, bool fullRack) {
  auto* board = g.scene().board();
  if (fullRack) {
    if (!g.scene().playReady())
      for (const auto& t : board->tiles()) board->onTileTap(*t);
  } else if (g.rt().framesRun() % 20 == 0) {
    board->scatterTiles();
  }
}

void BM_GameFrameDraw(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const bool fullRack = state.range(1) != 0;
  std::string error;
  auto g = startGame(270 * scale, 480 * scale, fullRack, &error);
  if (!g) return state.SkipWithError(error.c_str());
  g->rt().advance(1200);  // the disc has grown to full size
  for (auto _ : state) {
    state.PauseTiming();
    keepBusy(*g, fullRack);
    g->rt().advance(Runtime::kFrameMs);
    state.ResumeTiming();
    g->rt().backend().render(g->rt().stage(), g->rt().area());
  }
  state.SetLabel(fullRack ? "rack full, sunbeam disc" : "tiles scattered, no disc");
  g.reset();
  tr::shell::resetShared();
}
BENCHMARK(BM_GameFrameDraw)->ArgsProduct({{2, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The game's own work in a frame: physics, the seven tile frame functions, the transitions.
void BM_GameFrameWork(benchmark::State& state) {
  std::string error;
  auto g = startGame(540, 960, false, &error);
  if (!g) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    keepBusy(*g, false);
    g->rt().advance(Runtime::kFrameMs);
  }
  g.reset();
  tr::shell::resetShared();
}
BENCHMARK(BM_GameFrameWork)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// From launch on a fresh data folder to the game scene's first frame drawn, against the embedded
// server; the virtual clock skips the loading screen's waits, the network and decoding are real.
void BM_LaunchToGameSceneFirstFrame(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    const fs::path dir = fs::temp_directory_path() / ("tessarune-launch-bench-" + std::to_string(run++));
    fs::remove_all(dir);
    tr::app::AppOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.assetsDir = TESSARUNE_ASSET_DIR;
    o.clockEpochSeconds = 1784019600;
    o.adverts = tr::app::AppOptions::Adverts::off;
    std::string error;
    auto rt = tr::app::makeRuntime(o, &error);
    if (!rt) return state.SkipWithError(error.c_str());
    auto setup = std::make_unique<tr::app::GameSetup>(std::move(rt), o);
    if (!setup->start(&error)) return state.SkipWithError(error.c_str());
    Runtime& r = setup->runtime();
    while (r.scenes().currentSceneName() != "sceneGame" && r.clock().processMs() < 20000) {
      r.advance(Runtime::kFrameMs);
      r.settle(2000);
    }
    r.backend().render(r.stage(), r.area());
    state.PauseTiming();
    if (r.scenes().currentSceneName() != "sceneGame") state.SkipWithError("the game scene did not open");
    setup.reset();
    tr::shell::resetShared();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LaunchToGameSceneFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
