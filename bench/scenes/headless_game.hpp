// The whole game for the scene benchmarks: headless, against the embedded server, on a fresh data
// folder, the virtual clock from 2026-07-14 09:00 UTC, house adverts off.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/game.hpp"
#include "app/game_setup.hpp"
#include "app/launch.hpp"
#include "platform/runtime.hpp"

namespace tr::bench {

struct HeadlessGame {
  std::filesystem::path dir;
  std::unique_ptr<app::GameSetup> setup;
  platform::Runtime& rt() { return setup->runtime(); }
  ~HeadlessGame() {
    setup.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Started and launched, not yet run; null (and `error`) when it cannot start.
inline std::unique_ptr<HeadlessGame> launchHeadlessGame(const std::string& name, int pixelWidth,
                                                        int pixelHeight, std::string* error) {
  auto g = std::make_unique<HeadlessGame>();
  g->dir = std::filesystem::temp_directory_path() / ("tessarune-bench-" + name);
  std::filesystem::remove_all(g->dir);
  app::AppOptions o;
  o.headless = true;
  o.dataDir = g->dir.string();
  o.assetsDir = TESSARUNE_ASSET_DIR;
  o.clockEpochSeconds = 1784019600;
  o.screenWidth = pixelWidth;
  o.screenHeight = pixelHeight;
  o.adverts = app::AppOptions::Adverts::off;
  auto rt = app::makeRuntime(o, error);
  if (!rt) return nullptr;
  g->setup = std::make_unique<app::GameSetup>(std::move(rt), o);
  if (!g->setup->start(error)) return nullptr;
  return g;
}

// The same, run on to `sceneGame` (today's puzzle downloaded).
inline std::unique_ptr<HeadlessGame> startHeadlessGame(const std::string& name, int pixelWidth,
                                                       int pixelHeight, std::string* error) {
  auto g = launchHeadlessGame(name, pixelWidth, pixelHeight, error);
  if (!g) return nullptr;
  platform::Runtime& r = g->rt();
  r.advance(500);
  r.settle(5000);
  r.advance(300);
  if (r.scenes().currentSceneName() != "sceneGame") {
    *error = "the game scene did not open";
    return nullptr;
  }
  return g;
}

}  // namespace tr::bench
