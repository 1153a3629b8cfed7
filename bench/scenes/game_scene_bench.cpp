// The game scene at its busiest, headless against the embedded server on the virtual clock:
// seven tiles in flight, the scroller running and, with the rack full, the full-size sunbeam
// disc. Drawing is timed apart from the game's own per-frame work (physics step, the tiles'
// frame functions, transitions), at 2x and at 4x the content area.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "headless_game.hpp"
#include "platform/runtime.hpp"
#include "scenes/play/game_scene.hpp"
#include "scenes/play/play_button.hpp"
#include "scenes/play/tiles.hpp"

namespace {

namespace fs = std::filesystem;
using tr::platform::Runtime;

struct Game {
  std::unique_ptr<tr::bench::HeadlessGame> game;
  Runtime& rt() { return game->rt(); }
  tr::scenes::GameScene& scene() {
    return dynamic_cast<tr::scenes::GameScene&>(*rt().scenes().scene("sceneGame"));
  }
};

// A game in `sceneGame`; with `fullRack` every tile tapped into the rack (a wrong word).
std::unique_ptr<Game> startGame(int pixelWidth, int pixelHeight, bool fullRack, std::string* error) {
  auto g = std::make_unique<Game>();
  g->game =
      tr::bench::startHeadlessGame("game-" + std::to_string(pixelWidth), pixelWidth, pixelHeight, error);
  if (!g->game) return nullptr;
  auto* board = g->scene().board();
  if (fullRack)
    for (const auto& t : board->tiles()) board->onTileTap(*t);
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
}
BENCHMARK(BM_GameFrameWork)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// From launch on a fresh data folder to the game scene's first frame drawn, against the embedded
// server; the virtual clock skips the loading screen's waits, the network and decoding are real.
void BM_LaunchToGameSceneFirstFrame(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    std::string error;
    auto g = tr::bench::launchHeadlessGame("launch-" + std::to_string(run++), 540, 960, &error);
    if (!g) return state.SkipWithError(error.c_str());
    Runtime& r = g->rt();
    while (r.scenes().currentSceneName() != "sceneGame" && r.clock().processMs() < 20000) {
      r.advance(Runtime::kFrameMs);
      r.settle(2000);
    }
    r.backend().render(r.stage(), r.area());
    state.PauseTiming();
    if (r.scenes().currentSceneName() != "sceneGame") state.SkipWithError("the game scene did not open");
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LaunchToGameSceneFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
