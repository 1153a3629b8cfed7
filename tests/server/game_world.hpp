// Test support for the requests and the loading scene: a headless Runtime on a virtual clock
// talking to a ScriptedServer over real HTTP, a temporary documents folder, and an event log of
// what the game does: each request sent (URL after the base, time-out), each change of scene,
// each text that appears on screen, all stamped with the virtual time in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "platform/runtime.hpp"
#include "scripted_server.hpp"
#include "shell/records.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"

namespace tr::testing {

constexpr double kLaunchEpoch = 1'752'550'200;    // 2025-07-15 03:30:00 UTC
constexpr std::int64_t kTodayId = 1'752'537'600;  // 2025-07-15 00:00:00 UTC
constexpr std::int64_t kYesterdayId = kTodayId - 86400;

// A puzzle record as the server sends it, with `status` 1.
std::string puzzleJson(std::int64_t id = kTodayId, const std::string& letters = "GLNARES");
platform::Json puzzleRecord(std::int64_t id = kTodayId);  // the same, decoded
shell::Puzzle heldPuzzle(std::int64_t id = kTodayId);     // the same, as the game holds it

struct WorldOptions {
  bool offline = false;  // the network probe finds nothing
  // Registers scenes before the loading scene opens (the game and its screens); without it the
  // stand-in game scene holds `sceneGame`.
  std::function<void(const scenes::SceneContext&)> registerScenes{};
  platform::ContentArea area = platform::letterbox(270, 480, 540, 960);
  std::string platformName = "iPhone OS";
  std::optional<std::int64_t> utcOffsetSeconds{};  // the device zone's standard offset
};

class GameWorld {
 public:
  explicit GameWorld(WorldOptions options = {});
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // The game object is made from the start (settings, constants, records, the server's API):
  // enough for the requests. launch() runs its whole start-up, as the program runs it: text
  // styles, image sheets, the freshness loop, the scenes, `sceneLoading` and the stand-in
  // `sceneGame`.
  void launch();

  // Moves virtual time to `untilMs` from timer to timer; after each step the network is let
  // settle (real waiting, virtual time standing still) and new texts are logged.
  void runUntil(double untilMs);
  void settle();  // completions of every request in flight, at the current virtual time

  double nowMs() { return rt_->clock().processMs(); }
  platform::Runtime& rt() { return *rt_; }
  ScriptedServer& server() { return server_; }
  app::Game& game() { return *game_; }
  shell::Globals& globals() { return game_->globals(); }
  const server::ServerApi& api() const { return game_->api(); }
  const scenes::SceneContext& ctx() const { return game_->context(); }
  const std::vector<std::string>& log() const { return log_; }  // without the network probes
  int probes() const { return probes_; }                        // probes opened so far
  std::vector<std::string> logSince(std::size_t from) const;
  const std::vector<std::string>& debugLines() const { return debugLines_; }
  std::vector<std::string> visibleTexts() const;
  shell::Freshness* freshness() { return game_->freshness(); }

 private:
  void note(const std::string& what);
  void noteNewTexts();

  ScriptedServer server_;
  std::string documentsDir_;
  shell::Settings settings_;
  std::unique_ptr<platform::Runtime> rt_;
  std::unique_ptr<app::Game> game_;
  int probes_ = 0;
  std::function<void(const scenes::SceneContext&)> registerScenes_;
  std::vector<std::string> log_;
  std::vector<std::string> debugLines_;
  std::vector<std::weak_ptr<const platform::DisplayObject>> seenTexts_;
};

}  // namespace tr::testing
