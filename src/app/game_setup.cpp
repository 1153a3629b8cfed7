#include "app/game_setup.hpp"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "backends/desktop/house_adverts.hpp"
#include "backends/desktop_social/desktop_social.hpp"
#include "gameserver/clock.hpp"
#include "gameserver/embedded_server.hpp"
#include "scenes/play/game_scene.hpp"
#include "scenes/screens/loading_scene.hpp"
#include "scenes/screens/push_registration.hpp"
#include "scenes/screens/screens.hpp"
#include "server/server_check.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"
#include "shell/stdreq.hpp"
#include "ui/make_text.hpp"
#include "ui/startup_hooks.hpp"
#include "ui/text_styles.hpp"

namespace tr::app {

EarlyServer startEmbeddedServer(const AppOptions& options, const std::string& documentsDir,
                                std::optional<double> virtualEpochSeconds) {
  EarlyServer early;
  if (options.serverUrl) return early;
  gameserver::EmbeddedServerOptions so;
  so.databasePath = std::filesystem::path(documentsDir) / "gameserver.sqlite";
  if (options.puzzleBank) so.bankPath = *options.puzzleBank;
  if (options.assetsDir) so.countriesPath = std::filesystem::path(*options.assetsDir) / "countries.tsv";
  if (virtualEpochSeconds) {
    // The embedded server's day follows the game's virtual clock, so a scripted run at any date
    // sees that date's puzzle.
    early.clock = std::make_shared<gameserver::ManualClock>(
        static_cast<std::int64_t>(std::floor(*virtualEpochSeconds)));
    so.clock = early.clock;
  }
  early.server = std::async(std::launch::async, [so = std::move(so)]() mutable {
    return std::make_unique<gameserver::EmbeddedServer>(std::move(so));
  });
  return early;
}

GameSetup::GameSetup(std::unique_ptr<platform::Runtime> runtime, AppOptions options, EarlyServer early)
    : owned_(std::move(runtime)), rt_(*owned_), options_(std::move(options)), early_(std::move(early)) {}

GameSetup::~GameSetup() {
  if (clockFollower_) rt_.frames().remove(clockFollower_);
  // The advert client works on the engine: it goes first.
  if (adverts_ && shell::stdReq().globals.adverts == adverts_) shell::stdReq().globals.adverts.reset();
  adverts_.reset();
  shell_.reset();
  social_.reset();
  owned_.reset();
  server_.reset();
}

void GameSetup::clockChanged() {
  if (serverClock_) serverClock_->set(static_cast<std::int64_t>(std::floor(rt_.clock().epochSeconds())));
}

void GameSetup::setAdvertTrace(std::function<void(const std::string&)> trace) {
  advertTrace_ = std::move(trace);
  if (adverts_) adverts_->setTrace(advertTrace_);
}

namespace {

desktop::HouseAdvertOptions houseAdvertOptions(const AppOptions& o) {
  desktop::HouseAdvertOptions h;
  h.mode = o.adverts == AppOptions::Adverts::off    ? desktop::HouseAdvertOptions::Mode::off
           : o.adverts == AppOptions::Adverts::fail ? desktop::HouseAdvertOptions::Mode::fail
                                                    : desktop::HouseAdvertOptions::Mode::on;
  h.failCodes = o.advertFailCodes;
  return h;
}

}  // namespace

bool GameSetup::start(std::string* error) {
  if (options_.serverUrl) {
    serverUrl_ = *options_.serverUrl;
    if (serverUrl_.back() != '/') serverUrl_ += '/';
  } else if (early_.server.valid()) {
    serverClock_ = early_.clock;
    if (serverClock_) clockFollower_ = rt_.frames().add([this](double) { clockChanged(); });
    try {
      server_ = early_.server.get();
    } catch (const std::exception& e) {
      if (error) *error = std::string("cannot start the embedded game server: ") + e.what();
      return false;
    }
    serverUrl_ = server_->baseUrl();
  } else {
    gameserver::EmbeddedServerOptions so;
    so.databasePath = rt_.files().documentPath("gameserver.sqlite");
    if (options_.puzzleBank) so.bankPath = *options_.puzzleBank;
    so.countriesPath = rt_.files().assetPath("countries.tsv");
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
  settings.pushRecordStandIn = options_.pushRecord.value_or("");

  desktop::DesktopSocialOptions social;
  social.headless = options_.headless;
  social.canShare = options_.share;
  social.platformName = rt_.device().platformName;
  social.appleStoreUrl = settings.appleUrl;
  social.googleStoreUrl = settings.googleUrl;
  social_ = std::make_unique<desktop::DesktopSocial>(std::move(social), rt_.timers());
  // Share, store and SDK calls go to the same trace as the game scene's lines.
  social_->setTrace([this](const std::string& line) {
    if (trace) trace(line);
  });
  scenes::ScreenServices services;
  services.share = social_->sharePopup();
  services.social = social_->socialSdk();
  services.store = social_->storePopup();
  services.pushStep = [&rt = rt_](bool ft) { scenes::runPushStep(scenes::sceneContext(rt), ft); };

  shell::StartUpHooks hooks;
  hooks.prefetchArtwork = ui::prefetchArtwork;
  hooks.registerTextStyles = ui::createTextRenderer;
  hooks.createImageSheetRegistry = ui::createImageSheetRegistry;
  hooks.updateServerCheck = [] { return server::updateServerCheck(); };
  hooks.serviceTrace = serviceTrace_;
  // The stand-in permission prompt's captions, in the game's small black body font (capitals only).
  hooks.pushPromptLabel = [](const std::string& caption) -> platform::DisplayHandle {
    std::string upper = caption;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ui::makeText(ui::SmallBlackBody, 0, 0, upper, ui::HOrigin::CENTER, ui::VOrigin::CENTER,
                        ui::LineAlign::CENTER);
  };
  adverts_ = std::make_shared<desktop::HouseAdverts>(rt_, houseAdvertOptions(options_), advertTrace_);
  hooks.openLoadingScene = [this, services](platform::Runtime& rt) {
    shell::stdReq().globals.adverts = adverts_;
    scenes::registerScreens(rt, services);
    scenes::registerGameScene(rt, trace);
    scenes::openLoadingScene(rt);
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
