// Headless start to first drawn frame: the engine, the embedded game server, the whole start-up
// (sounds, stores, text styles, image sheets) and one frame of the first scene drawn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/game_setup.hpp"
#include "app/launch.hpp"
#include "shell/stdreq.hpp"

namespace {

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  int run = 0;
  for (auto _ : state) {
    const fs::path dir = fs::temp_directory_path() / ("tessarune-startup-bench-" + std::to_string(run++));
    fs::remove_all(dir);
    tr::app::AppOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.assetsDir = TESSARUNE_ASSET_DIR;
    std::string error;
    auto rt = tr::app::makeRuntime(o, &error);
    if (!rt) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto game = std::make_unique<tr::app::GameSetup>(std::move(rt), o);
    if (!game->start(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto& runtime = game->runtime();
    runtime.pass();
    runtime.backend().render(runtime.stage(), runtime.area());
    state.PauseTiming();
    game.reset();
    tr::shell::resetShared();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
