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
#include "scenes/play/game_scene.hpp"
#include "scenes/screens/loading_scene.hpp"
#include "scenes/screens/popup.hpp"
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
  // The advert client works on the engine: it goes first.
  if (adverts_ && shell::stdReq().globals.adverts == adverts_) shell::stdReq().globals.adverts.reset();
  adverts_.reset();
  shell_.reset();
  social_.reset();
  owned_.reset();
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

}  // namespace

bool GameSetup::start(std::string* error) {
  if (options_.serverUrl) {
    serverUrl_ = *options_.serverUrl;
    if (serverUrl_.back() != '/') serverUrl_ += '/';
#ifndef __EMSCRIPTEN__
  } else if (early_.server.valid()) {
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
#endif
  } else {
#ifdef __EMSCRIPTEN__
    if (error) *error = "a browser build has no embedded game server: give --server URL";
    return false;
#else
    gameserver::EmbeddedServerOptions so = embeddedServerOptions(
        options_, rt_.files().documentsDir(), rt_.files().assetPath("countries.tsv"), place_);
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
#endif
  }
#ifndef __EMSCRIPTEN__
  if (server_ && !server_->setAside().empty())
    std::fprintf(stderr,
                 "tessarune: the embedded game server's database was damaged: kept as %s, started afresh\n",
                 server_->setAside().c_str());
#endif

  shell::Settings settings;
  settings.test = options_.test;
  settings.howToPlayCard = !options_.headless && !options_.script;  // driven runs play on as before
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
  // Headless there is no clipboard to put the result on: the trace shows what it would hold.
  if (options_.headless) social.setClipboard = [](const std::string&) { return true; };
#ifdef __EMSCRIPTEN__
  // A new tab; the share page through the Web Share API where the browser has it.
  social.openUrl = [base = social.shareWebBase](const std::string& url) { web::openInBrowser(url, base); };
  social.setClipboard = web::copyToClipboard;
#endif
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
    if (!dataFolderWritable()) noticeWhenLoaded(rt, 40);
  };
  try {
    shell_ = shell::startUp(rt_, settings, std::move(hooks));
  } catch (const std::exception& e) {
    // A broken installation (a font that cannot be read): say so and stop, never abort.
    if (error) *error = std::string("cannot start the game: ") + e.what();
    return false;
  }
  // A resized window or a turned phone: the layout metrics and the text sizes for the new area,
  // before the runtime shows the current scene again.
  rt_.addLayoutListener([&rt = rt_, textWidth = rt_.area().actualWidth()]() mutable {
    shell::LayoutInputs layout;
    layout.width = rt.area().actualWidth();
    layout.height = rt.area().actualHeight();
    const platform::Insets& safe = rt.device().safeArea;
    layout.topInset = safe.top;
    layout.leftInset = safe.left;
    layout.bottomInset = safe.bottom;
    layout.rightInset = safe.right;
    const shell::Settings settings = shell::stdReq().settings;  // a copy: loading replaces them
    shell::loadConstants(settings, layout);
    if (auto& texts = shell::stdReq().globals.textRenderer)
      ui::rescaleTextStyles(*texts, textWidth, layout.width);
    textWidth = layout.width;
  });
  return true;
}

}  // namespace tr::app
