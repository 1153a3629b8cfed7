// The game object: what the game holds for as long as it runs, made in order with plain named
// calls: the runtime (the platform services: window or offscreen, audio, HTTP, files, clock; owned
// or, in tests, lent), the deployment settings and the constants made from them, the debug channels, the
// assets (text renderer, image sheets, sounds), the player's stores, today's records, the analytics and push
// clients, the game server's API, the one scene context handed down to every scene, and the freshness loop.
// Nothing in the game reaches for any of these: each part is handed what it uses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "scenes/screens/scene_context.hpp"
#include "server/protocol.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "shell/services.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"

namespace tr::app {

// The platform's clients; empty ones get the desktop's.
struct GameServices {
  std::shared_ptr<shell::AnalyticsClient> analytics;
  std::shared_ptr<shell::PushClient> push;
  std::function<bool()> isNetwork;  // a network probe answering at once (tests); empty: the real one
  // Every call of the desktop push client and of the push record stand-in is told here.
  std::function<void(const std::string&)> serviceTrace;
};

class Game {
 public:
  // The settings, the constants for the runtime's screen, the debug channels on its clock (their
  // lines to `debugSink`, or else the standard output), the empty records, the server's API and
  // the scene context. Nothing runs yet.
  Game(platform::Runtime& runtime, shell::Settings settings,
       std::function<void(const std::string&)> debugSink = {});
  // The same on a runtime the game owns: it goes first when the game goes (the scenes it holds
  // let go while the parts they use are still there), after stop().
  Game(std::unique_ptr<platform::Runtime> runtime, shell::Settings settings,
       std::function<void(const std::string&)> debugSink = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up up to the scenes, in order: the artwork's decoding, the memory report, the generator,
  // the sounds, the stores, the text renderer, analytics, the image sheets, the freshness loop,
  // the push client and the push record. The caller then registers the scenes on context() and
  // calls openLoadingScene(). Throws std::runtime_error when a font cannot be read.
  void start(GameServices services = {});
  void openLoadingScene();
  // Ends what works on the runtime (the freshness loop, the push clients): before the runtime goes.
  void stop();

  const scenes::SceneContext& context() const { return context_; }
  platform::Runtime& runtime() { return runtime_; }
  const shell::Settings& settings() const { return settings_; }
  const shell::Constants& constants() const { return constants_; }
  shell::Dbug& dbug() { return dbug_; }
  shell::Globals& globals() { return globals_; }
  const server::ServerApi& api() const { return api_; }
  shell::Freshness* freshness() { return freshness_.get(); }

 private:
  void loadSounds();
  void openStores();
  void loadTextRenderer();
  void followLayout();
  void startAnalytics(std::shared_ptr<shell::AnalyticsClient> analytics);
  void loadImageSheets();
  void startFreshness(std::function<bool()> isNetwork);
  void startPushClient(std::shared_ptr<shell::PushClient> push);
  void fetchPushPlayerRecord();

  std::unique_ptr<platform::Runtime> owned_;  // empty when lent
  platform::Runtime& runtime_;
  shell::Settings settings_;
  shell::Constants constants_;
  shell::Dbug dbug_;
  shell::Globals globals_;  // assets, stores, records, the clients and the generator
  server::ServerApi api_;
  scenes::SceneContext context_;
  std::function<void(const std::string&)> serviceTrace_;
  std::unique_ptr<shell::Freshness> freshness_;
  std::unique_ptr<platform::Http> pushRecordStandIn_;  // answers the start-up push record fetch
  platform::ListenerId layoutListener_ = 0;            // 0: none
  std::optional<shell::SoundLoading> soundLoading_;    // until the sounds are in
  platform::ListenerId soundsListener_ = 0;
};

}  // namespace tr::app
