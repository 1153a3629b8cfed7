#include "app/game_setup.hpp"

#include <cmath>
#include <stdexcept>

#include "gameserver/clock.hpp"
#include "gameserver/embedded_server.hpp"
#include "server/loading_scene.hpp"
#include "server/server_check.hpp"
#include "server/stand_in_game_scene.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"
#include "ui/startup_hooks.hpp"

namespace tr::app {

GameSetup::GameSetup(std::unique_ptr<platform::Runtime> runtime, AppOptions options)
    : owned_(std::move(runtime)), rt_(*owned_), options_(std::move(options)) {}

GameSetup::~GameSetup() {
  if (clockFollower_) rt_.frames().remove(clockFollower_);
  shell_.reset();
  owned_.reset();
  server_.reset();
}

void GameSetup::clockChanged() {
  if (serverClock_) serverClock_->set(static_cast<std::int64_t>(std::floor(rt_.clock().epochSeconds())));
}

bool GameSetup::start(std::string* error) {
  if (options_.serverUrl) {
    serverUrl_ = *options_.serverUrl;
    if (serverUrl_.back() != '/') serverUrl_ += '/';
  } else {
    gameserver::EmbeddedServerOptions so;
    so.databasePath = rt_.files().documentPath("gameserver.sqlite");
    if (rt_.clock().isVirtual()) {
      // The embedded server's day follows the game's virtual clock, so a scripted run at any
      // date sees that date's puzzle.
      serverClock_ = std::make_shared<gameserver::ManualClock>(
          static_cast<std::int64_t>(std::floor(rt_.clock().epochSeconds())));
      so.clock = serverClock_;
      clockFollower_ = rt_.frames().add([this](double) { clockChanged(); });
    }
    try {
      server_ = std::make_unique<gameserver::EmbeddedServer>(std::move(so));
    } catch (const std::exception& e) {
      if (error) *error = std::string("cannot start the embedded game server: ") + e.what();
      return false;
    }
    serverUrl_ = server_->baseUrl();
  }

  shell::Settings settings;
  settings.test = options_.test;
  settings.serverBaseUrl = serverUrl_;
  settings.probeHost = options_.probeHost;
  settings.probePort = options_.probePort;
  settings.pushApiBaseUrl = options_.pushApiUrl.value_or("");
  settings.pushRecordStandIn =
      shell::parsePushRecordStandIn(options_.pushRecord).value_or(shell::PushRecordStandIn::subscribed);

  shell::StartUpHooks hooks;
  hooks.prefetchArtwork = ui::prefetchArtwork;
  hooks.registerTextStyles = ui::createTextRenderer;
  hooks.createImageSheetRegistry = ui::createImageSheetRegistry;
  hooks.updateServerCheck = [] { return server::updateServerCheck(); };
  hooks.openLoadingScene = [](platform::Runtime& rt) {
    server::registerStandInGameScene(rt);  // until the game scene registers itself here
    server::openLoadingScene(rt);
  };
  try {
    shell_ = shell::startUp(rt_, settings, std::move(hooks));
  } catch (const std::exception& e) {
    // A broken installation (a font that cannot be read): say so and stop, never abort.
    if (error) *error = std::string("cannot start the game: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace tr::app
