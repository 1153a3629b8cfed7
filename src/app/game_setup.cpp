#include "app/game_setup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "backends/desktop/house_adverts.hpp"
#include "backends/desktop_social/desktop_social.hpp"
#ifdef __EMSCRIPTEN__
#include "backends/web/browser.hpp"
#else
#include "gameserver/clock.hpp"
#include "gameserver/embedded_server.hpp"
#endif
#include "app/game.hpp"
#include "scenes/play/game_scene.hpp"
#include "scenes/screens/loading_scene.hpp"
#include "scenes/screens/popup.hpp"
#include "scenes/screens/push_registration.hpp"
#include "scenes/screens/screens.hpp"
#include "shell/settings.hpp"

namespace tr::app {

namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
namespace {

// Whether a file can be made, written and removed in `dir` (made first when missing).
bool canWriteIn(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path probe = fs::path(dir) / (".write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool wrote = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
  ::close(fd);
  ::unlink(probe.c_str());
  return wrote;
}

// The embedded server's settings: its database in the data folder, or, when that folder cannot be
// written (full, read-only), in a temporary folder for the day, which `place` records.
gameserver::EmbeddedServerOptions embeddedServerOptions(const AppOptions& options,
                                                        const std::string& documentsDir,
                                                        const std::string& countriesPath,
                                                        DatabasePlace& place) {
  gameserver::EmbeddedServerOptions so;
  so.databasePath = std::filesystem::path(documentsDir) / "gameserver.sqlite";
  if (options.puzzleBank) so.bankPath = *options.puzzleBank;
  if (!countriesPath.empty()) so.countriesPath = countriesPath;
  place.dataFolderWritable = canWriteIn(documentsDir);
  if (!place.dataFolderWritable) {
    std::string pattern = (fs::temp_directory_path() / "tessarune-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      place.tempDir = pattern;
      so.databasePath = std::filesystem::path(place.tempDir) / "gameserver.sqlite";
    }
  }
  return so;
}

}  // namespace

EarlyServer startEmbeddedServer(const AppOptions& options, const std::string& documentsDir,
                                std::optional<double> virtualEpochSeconds) {
  EarlyServer early;
  if (options.serverUrl) return early;
  const std::string countries =
      options.assetsDir ? (std::filesystem::path(*options.assetsDir) / "countries.tsv").string() : "";
  gameserver::EmbeddedServerOptions so = embeddedServerOptions(options, documentsDir, countries, early.place);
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
#endif

GameSetup::GameSetup(std::unique_ptr<platform::Runtime> runtime, AppOptions options, EarlyServer early)
    : owned_(std::move(runtime)), rt_(*owned_), options_(std::move(options)), early_(std::move(early)) {}

GameSetup::~GameSetup() {
  if (clockFollower_) rt_.frames().remove(clockFollower_);
  // The advert client and the game's loops work on the engine: they go first.
  if (game_) game_->stop();
  adverts_.reset();
  social_.reset();
  owned_.reset();
  game_.reset();
#ifndef __EMSCRIPTEN__
  server_.reset();
  if (!place_.tempDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(place_.tempDir, ec);
  }
#endif
}

void GameSetup::clockChanged() {
#ifndef __EMSCRIPTEN__
  if (serverClock_) serverClock_->set(static_cast<std::int64_t>(std::floor(rt_.clock().epochSeconds())));
#endif
}

void GameSetup::setAdvertTrace(std::function<void(const std::string&)> trace) {
  advertTrace_ = std::move(trace);
  if (adverts_) adverts_->setTrace(advertTrace_);
}

namespace {

const char* kNoSaveTitle = "NOTHING CAN BE SAVED";
const char* kNoSaveText =
    "THE GAME'S DATA FOLDER CANNOT BE WRITTEN (IT MAY BE FULL OR READ-ONLY), SO TODAY'S PLAY WILL NOT BE "
    "KEPT.";
constexpr double kNoticePollMs = 500;

// Once the loading screen has handed over (it would take a card down with it), the notice.
void noticeWhenLoaded(platform::Runtime& rt, int triesLeft) {
  if (rt.scenes().currentSceneName() == "sceneLoading" && triesLeft > 0) {
    rt.timers().performWithDelay(kNoticePollMs, [&rt, triesLeft] { noticeWhenLoaded(rt, triesLeft - 1); });
    return;
  }
  scenes::makeTextPopup(rt, kNoSaveTitle, kNoSaveText);
}

desktop::HouseAdvertOptions houseAdvertOptions(const AppOptions& o) {
  desktop::HouseAdvertOptions h;
  h.mode = o.adverts == AppOptions::Adverts::off    ? desktop::HouseAdvertOptions::Mode::off
           : o.adverts == AppOptions::Adverts::fail ? desktop::HouseAdvertOptions::Mode::fail
                                                    : desktop::HouseAdvertOptions::Mode::on;
  h.failCodes = o.advertFailCodes;
  return h;
}

// The deployment settings of this run, from its command line and the server it talks to.
shell::Settings deploymentSettings(const AppOptions& o, const std::string& serverUrl) {
  shell::Settings settings;
  settings.test = o.test;
  settings.howToPlayCard = !o.headless && !o.script;  // driven runs play on as before
  settings.serverBaseUrl = serverUrl;
  settings.probeHost = o.probeHost;
  settings.probePort = o.probePort;
  settings.pushApiBaseUrl = o.pushApiUrl.value_or("");
  settings.pushRecordStandIn = o.pushRecord.value_or("");
  return settings;
}

// The desktop's share, store and SDK stand-ins for this run: the backend sees no game settings,
// so the store links travel in its own options.
desktop::DesktopSocialOptions socialOptions(const AppOptions& o, const shell::Settings& settings,
                                            const std::string& platformName) {
  desktop::DesktopSocialOptions social;
  social.headless = o.headless;
  social.canShare = o.share;
  social.platformName = platformName;
  social.appleStoreUrl = settings.appleUrl;
  social.googleStoreUrl = settings.googleUrl;
  // Headless there is no clipboard to put the result on: the trace shows what it would hold.
  if (o.headless) social.setClipboard = [](const std::string&) { return true; };
#ifdef __EMSCRIPTEN__
  // A new tab; the share page through the Web Share API where the browser has it.
  social.openUrl = [base = social.shareWebBase](const std::string& url) { web::openInBrowser(url, base); };
  social.setClipboard = web::copyToClipboard;
#endif
  return social;
}

}  // namespace

bool GameSetup::start(std::string* error) {
#ifndef __EMSCRIPTEN__
  if (!options_.serverUrl && !early_.server.valid()) {
    // Not started early (a test or a benchmark made the set-up): start it now, the same way.
    AppOptions own = options_;
    if (!own.assetsDir) own.assetsDir = rt_.files().assetsDir();
    const std::optional<double> virtualEpoch =
        rt_.clock().isVirtual() ? std::optional<double>(rt_.clock().epochSeconds()) : std::nullopt;
    early_ = startEmbeddedServer(own, rt_.files().documentsDir(), virtualEpoch);
  }
#endif
  if (options_.serverUrl) {
    serverUrl_ = *options_.serverUrl;
    if (serverUrl_.back() != '/') serverUrl_ += '/';
  } else {
#ifdef __EMSCRIPTEN__
    if (error) *error = "a browser build has no embedded game server: give --server URL";
    return false;
#else
    place_ = early_.place;
    serverClock_ = early_.clock;
    if (serverClock_) clockFollower_ = rt_.frames().add([this](double) { clockChanged(); });
    try {
      server_ = early_.server.get();
    } catch (const std::exception& e) {
      if (error) *error = std::string("cannot start the embedded game server: ") + e.what();
      return false;
    }
    serverUrl_ = server_->baseUrl();
    if (!server_->setAside().empty())
      std::fprintf(stderr,
                   "tessarune: the embedded game server's database was damaged: kept as %s, started afresh\n",
                   server_->setAside().c_str());
#endif
  }

  shell::Settings settings = deploymentSettings(options_, serverUrl_);
  social_ = std::make_unique<desktop::DesktopSocial>(
      socialOptions(options_, settings, rt_.device().platformName), rt_.timers());
  // Share, store and SDK calls go to the same trace as the game scene's lines.
  social_->setTrace([this](const std::string& line) {
    if (trace) trace(line);
  });
  adverts_ = std::make_shared<desktop::HouseAdverts>(rt_, houseAdvertOptions(options_), advertTrace_);
  GameServices gameServices;
  gameServices.serviceTrace = serviceTrace_;
  try {
    game_ = std::make_unique<Game>(std::move(owned_), std::move(settings));
    game_->start(std::move(gameServices));
  } catch (const std::exception& e) {
    // A broken installation (a font that cannot be read): say so and stop, never abort.
    if (error) *error = std::string("cannot start the game: ") + e.what();
    return false;
  }
  game_->globals().adverts = adverts_;
  const scenes::SceneContext& ctx = game_->context();
  scenes::ScreenServices services;
  services.share = social_->sharePopup();
  services.social = social_->socialSdk();
  services.store = social_->storePopup();
  services.pushStep = [&ctx](bool ft) { scenes::runPushStep(ctx, ft); };
  scenes::registerScreens(ctx, std::move(services));
  scenes::registerGameScene(ctx, trace);
  game_->openLoadingScene();
  if (!dataFolderWritable()) noticeWhenLoaded(rt_, 40);
  return true;
}

}  // namespace tr::app
