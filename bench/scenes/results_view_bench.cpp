// The results view headless against the embedded server on the virtual clock: building it for a
// record with three countries and six solutions together with its first frame, and a frame while
// it scrolls against a still one, at 2x the content area.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "headless_game.hpp"
#include "platform/runtime.hpp"
#include "scenes/screens/results_scene.hpp"

namespace {

namespace fs = std::filesystem;
using tr::platform::Json;
using tr::platform::Runtime;

Json record(std::int64_t id) {
  Json times = Json::array();
  for (int i = 0; i < 30; ++i) times.push_back((i * 37) % 90 + (i < 8 ? 10 * i : 0));
  Json solutions = Json::array();
  for (const char* w : {"ANGLERS", "LARGENS", "RANGLES", "GNARLES", "SLANGER", "ENGLARS"})
    solutions.push_back({{"word", w}, {"def", "(NOUN) A MEANING"}, {"count", 321}});
  return {{"fromServer", true},
          {"id", id},
          {"timeComplete", 187},
          {"started", 3000},
          {"completed", 2000},
          {"c1", "us"},
          {"c1en", "United States"},
          {"c1n", 1234},
          {"c2", "fr"},
          {"c2en", "France"},
          {"c2n", 56},
          {"c3", "gb"},
          {"c3en", "United Kingdom"},
          {"c3n", 7},
          {"solutions", solutions},
          {"under", 19},
          {"underCount", 340},
          {"times", times}};
}

struct Game {
  std::unique_ptr<tr::bench::HeadlessGame> game;
  Runtime& rt() { return game->rt(); }
  tr::scenes::ResultsScene& scene() {
    return dynamic_cast<tr::scenes::ResultsScene&>(*rt().scenes().scene("sceneResults2"));
  }
};

// A game in `sceneResults2` showing the record.
std::unique_ptr<Game> startResults(std::string* error) {
  auto g = std::make_unique<Game>();
  g->game = tr::bench::startHeadlessGame("results", 540, 960, error);
  if (!g->game) return nullptr;
  Runtime& r = g->rt();
  auto& globals = g->game->setup->game()->globals();
  if (!globals.puzzle) {
    *error = "no puzzle";
    return nullptr;
  }
  globals.results = tr::shell::readResults(record(globals.puzzle->id));
  r.scenes().gotoScene("sceneResults2", {{"ad", false}});
  r.advance(500);
  if (!g->scene().currentView()) {
    *error = "no results view";
    return nullptr;
  }
  return g;
}

// range(0): 1 the build and its first frame, 0 the build alone.
void BM_ResultsViewBuild(benchmark::State& state) {
  std::string error;
  auto g = startResults(&error);
  if (!g) return state.SkipWithError(error.c_str());
  tr::platform::Group* view = g->rt().scenes().currentView();
  const bool draw = state.range(0) != 0;
  for (auto _ : state) {
    auto built = g->scene().makeResultsScrollView();
    view->insert(built->getGroup());
    if (draw) g->rt().backend().render(g->rt().stage(), g->rt().area());
    state.PauseTiming();
    built->cleanup();
    state.ResumeTiming();
  }
  state.SetLabel(draw ? "built and drawn" : "built");
  g.reset();
}
BENCHMARK(BM_ResultsViewBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// range(0): 0 still, 1 scrolling (the content moves between frames).
void BM_ResultsFrame(benchmark::State& state) {
  std::string error;
  auto g = startResults(&error);
  if (!g) return state.SkipWithError(error.c_str());
  tr::platform::ScrollView* scroll = g->scene().currentView()->scroll();
  double y = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      y = y >= scroll->maxScrollY() ? 0 : y + 7;
      scroll->scrollTo(y);
    }
    g->rt().backend().render(g->rt().stage(), g->rt().area());
  }
  state.SetLabel(state.range(0) ? "scrolling" : "still");
  g.reset();
}
BENCHMARK(BM_ResultsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
