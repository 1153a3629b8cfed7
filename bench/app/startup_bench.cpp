// The whole game, headless, one fresh process per sample (this program runs itself as the child):
// cold start to the first drawn frame (the engine, the embedded game server, sounds, stores, text
// styles, image sheets), then the way to the game scene: the maximum resident set there and what
// one of its frames costs.
//
// Counters: first_ms is the very first start of the run (nothing of the game in the page cache
// from an earlier sample of this size), rss_MB the child's maximum resident set once the game
// scene is drawn, rss_later_MB once the sheets deferred to the screens after a game have been
// decoded ahead as well (three seconds on), frame_ms the median game-scene frame.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "app/launch.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The child: start, draw, report; then on to the game scene.
int runChild(int width, int height, const std::string& dataDir) {
  tr::app::AppOptions o;
  o.headless = true;
  o.dataDir = dataDir;
  o.assetsDir = TESSARUNE_ASSET_DIR;
  o.screenWidth = width;
  o.screenHeight = height;
  o.clockEpochSeconds = 1784073600;  // a fixed day, so every sample plays the same puzzle
  std::string error;
  auto rt = tr::app::makeRuntime(o, &error);
  if (!rt) {
    std::cerr << error << '\n';
    return 1;
  }
  auto game = std::make_unique<tr::app::GameSetup>(std::move(rt), o);
  if (!game->start(&error)) {
    std::cerr << error << '\n';
    return 1;
  }
  auto& runtime = game->runtime();
  runtime.pass();
  runtime.backend().render(runtime.stage(), runtime.area());
  std::cout << "first_frame_ns " << monotonicNs() << std::endl;

  for (int i = 0; i < 200 && runtime.scenes().currentSceneName() != "sceneGame"; ++i) {
    runtime.advance(100);
    runtime.settle(200);
  }
  if (runtime.scenes().currentSceneName() != "sceneGame") {
    std::cerr << "never reached the game scene\n";
    return 1;
  }
  runtime.advance(1000);  // past the scene change's fade
  runtime.backend().render(runtime.stage(), runtime.area());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << "max_rss_kb " << usage.ru_maxrss << std::endl;

  std::vector<double> ms;
  for (int i = 0; i < 60; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    runtime.backend().render(runtime.stage(), runtime.area());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  std::cout << "frame_ms " << ms[ms.size() / 2] << std::endl;
  runtime.advance(3000);
  runtime.settle(500);
  getrusage(RUSAGE_SELF, &usage);
  std::cout << "later_rss_kb " << usage.ru_maxrss << std::endl;
  std::cout.flush();
  std::_Exit(0);  // the figures are out: no need to wait for the teardown
}

struct ChildResult {
  bool ok = false;
  double firstFrameMs = 0, maxRssMb = 0, laterRssMb = 0, frameMs = 0;
};

std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

ChildResult spawnChild(int width, int height, int run) {
  const fs::path dir = fs::temp_directory_path() / ("tessarune-startup-bench-" + std::to_string(run));
  fs::remove_all(dir);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string self = selfPath(), w = std::to_string(width), h = std::to_string(height),
                    d = dir.string();
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"),
                             const_cast<char*>(w.c_str()),    const_cast<char*>(h.c_str()),
                             const_cast<char*>(d.c_str()),    nullptr};
  const std::int64_t t0 = monotonicNs();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ChildResult r;
  if (rc != 0) {
    close(out[0]);
    return r;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::istringstream lines(text);
  std::string key;
  double value = 0;
  int seen = 0;
  while (lines >> key >> value) {
    if (key == "first_frame_ns") r.firstFrameMs = (value - static_cast<double>(t0)) / 1e6, ++seen;
    if (key == "max_rss_kb") r.maxRssMb = value / 1024, ++seen;
    if (key == "frame_ms") r.frameMs = value, ++seen;
    if (key == "later_rss_kb") r.laterRssMb = value / 1024, ++seen;
  }
  r.ok = seen == 4 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  fs::remove_all(dir);
  return r;
}

// Arguments: screen width and height in pixels.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  static int run = 0;
  bool first = true;
  double firstMs = 0;
  std::vector<double> rss, later, frames;
  for (auto _ : state) {
    const ChildResult r = spawnChild(width, height, run++);
    if (!r.ok) {
      state.SkipWithError("the child did not report");
      break;
    }
    state.SetIterationTime(r.firstFrameMs / 1000);
    if (first) firstMs = r.firstFrameMs, first = false;
    rss.push_back(r.maxRssMb);
    later.push_back(r.laterRssMb);
    frames.push_back(r.frameMs);
  }
  if (rss.empty()) return;
  std::sort(frames.begin(), frames.end());
  state.counters["first_ms"] = firstMs;
  state.counters["rss_MB"] = *std::max_element(rss.begin(), rss.end());
  state.counters["rss_later_MB"] = *std::max_element(later.begin(), later.end());
  state.counters["frame_ms"] = frames[frames.size() / 2];
}
BENCHMARK(BM_ColdStartToFirstFrame)
    ->Args({320, 480})
    ->Args({540, 960})
    ->Args({1242, 2688})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
    return runChild(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
