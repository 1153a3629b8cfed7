// tessarune: the game in a window, or headless under the scripted driver.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/command_line.hpp"
#include "app/data_paths.hpp"
#include "app/driver.hpp"
#include "app/game_setup.hpp"
#include "app/launch.hpp"
#ifdef __EMSCRIPTEN__
#include "backends/web/browser.hpp"
#endif

namespace {

int fail(const std::string& message, int code) {
  std::cerr << "tessarune: " << message << '\n';
  return code;
}

void reportFrames(const tr::platform::Runtime& runtime) {
  std::cerr << "tessarune: drew " << runtime.framesDrawn() << " of " << runtime.framesRun()
            << " frames, missed " << runtime.framesMissed() << std::endl;
}

std::atomic<bool> framesAsked{false};

}  // namespace

int main(int argc, char** argv) {
  using namespace tr;
  const auto parsed = app::parseCommandLine(argc, argv);
  if (!parsed.error.empty()) return fail(parsed.error, 2);
  app::AppOptions o = parsed.options;
  if (o.help) {
    std::cout << app::usageText();
    return 0;
  }
  if (o.version) {
    std::cout << app::versionText() << "\n";
    return 0;
  }

  std::string error;
  // From here on the folders are set: the options', or the installed or source tree's.
  const auto data = app::findDataPaths(o, app::builtInDataLocations(argv[0]), &error);
  if (!data) return fail(error, 1);
  o.assetsDir = data->assetsDir;
  if (!data->puzzleBank.empty()) o.puzzleBank = data->puzzleBank;

  std::ifstream scriptFile;
  std::istream* script = nullptr;
  if (o.script) {
    if (*o.script == "-") {
      script = &std::cin;
    } else {
      scriptFile.open(*o.script);
      if (!scriptFile) return fail("cannot read the script " + *o.script, 2);
      script = &scriptFile;
    }
  }

#ifndef __EMSCRIPTEN__
  // The embedded server starts on its own thread while the window and the sound open here.
  const bool virtualClock = o.headless || o.script.has_value();
  if (virtualClock && !o.clockEpochSeconds) o.clockEpochSeconds = static_cast<double>(std::time(nullptr));
  const std::string documentsDir = o.dataDir.value_or(platform::Files::defaultDocumentsDir());
  std::error_code madeDir;
  std::filesystem::create_directories(documentsDir, madeDir);
  auto early =
      madeDir ? app::EarlyServer{}
              : app::startEmbeddedServer(o, documentsDir, virtualClock ? o.clockEpochSeconds : std::nullopt);
#else
  app::EarlyServer early;  // a browser build names its server
#endif
  auto runtime = app::makeRuntime(o, &error);
  if (!runtime) return fail(error, 1);
#ifdef __EMSCRIPTEN__
  // The browser's loop outlives main(): the game lives as long as the page, on the heap.
  app::GameSetup& game = *new app::GameSetup(std::move(runtime), o, std::move(early));
  app::Driver& driver = *new app::Driver(game.runtime(), std::cout);
#else
  app::GameSetup game(std::move(runtime), o, std::move(early));
  app::Driver driver(game.runtime(), std::cout);
#endif
  // TESSARUNE_TRACE: the trace of a run that is not scripted (a window, the page's ?trace).
  const bool traced = script != nullptr || std::getenv("TESSARUNE_TRACE") != nullptr;
  if (traced) {
    driver.attachTrace();  // before start-up, so the first scene is in the trace
    game.trace = [&driver](const std::string& line) { driver.trace(line); };
    game.setAdvertTrace([&driver](const std::string& line) { driver.trace(line); });
    game.onServiceTrace([&driver](const std::string& line) { driver.trace(line); });
  }
  driver.onClockChanged = [&game] { game.clockChanged(); };
  if (!game.start(&error)) return fail(error, 1);

#ifdef __EMSCRIPTEN__
  // The page may drive the game as the script does, one command at a time (the browser tests).
  web::runInBrowser(game.runtime(), [&driver](const std::string& line) { driver.run(line); });
  return 0;
#endif
  // For the benchmarks: how many frames the window drew of those it ran, at the end and whenever
  // SIGUSR1 asks.
  const bool countFrames = o.test && !script;
  if (countFrames) {
    std::signal(SIGUSR1, [](int) { framesAsked = true; });
    game.runtime().frames().add([&game](double) {
      if (framesAsked.exchange(false)) reportFrames(game.runtime());
    });
  }
  if (script)
    driver.runScript(*script);
  else
    game.runtime().runUntilQuit();
  if (countFrames) reportFrames(game.runtime());
  return 0;
}
