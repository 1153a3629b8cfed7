#include "app/game.hpp"

#include <cctype>
#include <utility>

#include "scenes/screens/loading_scene.hpp"
#include "server/server_check.hpp"
#include "shell/day.hpp"
#include "ui/artwork.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::app {

Game::Game(platform::Runtime& runtime, shell::Settings settings,
           std::function<void(const std::string&)> debugSink)
    : runtime_(runtime),
      settings_(std::move(settings)),
      constants_(shell::makeConstants(settings_, shell::layoutOf(runtime))),
      dbug_(constants_.TEST, runtime.clock()),
      api_(server::makeServerApi(runtime, settings_, constants_, globals_, dbug_)),
      context_{runtime, constants_, settings_, globals_, dbug_, api_} {
  dbug_.sink = std::move(debugSink);
  globals_.SQUASH = constants_.squash;
}

Game::Game(std::unique_ptr<platform::Runtime> runtime, shell::Settings settings,
           std::function<void(const std::string&)> debugSink)
    : Game(*runtime, std::move(settings), std::move(debugSink)) {
  owned_ = std::move(runtime);
}

void Game::start(GameServices services) {
  serviceTrace_ = std::move(services.serviceTrace);
  shell::makeStdoutUnbuffered();
  ui::prefetchArtwork(runtime_, constants_);
  shell::logMemoryReport(runtime_, dbug_);
  // One generator for shuffles, background letters and the recall choice.
  globals_.rng.seed(static_cast<std::uint32_t>(shell::gmtNow(runtime_.clock())));
  globals_.AD_INIT = false;
  loadSounds();
  openStores();
  loadTextRenderer();
  followLayout();
  startAnalytics(std::move(services.analytics));
  loadImageSheets();
  startFreshness(std::move(services.isNetwork));
  startPushClient(std::move(services.push));
  fetchPushPlayerRecord();
}

Game::~Game() {
  stop();
  owned_.reset();
}

void Game::stop() {
  // A runtime lent to the game outlives it.
  if (layoutListener_) runtime_.removeLayoutListener(std::exchange(layoutListener_, 0));
  if (soundsListener_) runtime_.frames().remove(std::exchange(soundsListener_, 0));
  soundLoading_.reset();  // waits for the loader, which uses the runtime's audio
  freshness_.reset();
  pushRecordStandIn_.reset();
  globals_.pushClient.reset();
  globals_.adverts.reset();
}

void Game::loadSounds() {
  // The sound device may still be opening and the files take tens of milliseconds to decode: a
  // worker does both while the first screen is made and drawn. They are in from the second frame
  // on (waited for there if need be), on every clock the same; the loading screen plays nothing.
  soundLoading_.emplace(runtime_.audio(), runtime_.files().assetsDir());
  soundsListener_ = runtime_.frames().add([this, firstFrame = true](double) mutable {
    if (std::exchange(firstFrame, false)) return;  // the first frame is drawn after its listeners
    globals_.Sounds = soundLoading_->take(dbug_);
    soundLoading_.reset();
    runtime_.frames().remove(std::exchange(soundsListener_, 0));
  });
}

void Game::openStores() { shell::openPlayerStores(globals_, runtime_, dbug_); }

void Game::loadTextRenderer() { globals_.textRenderer = ui::makeTextRenderer(runtime_, constants_); }

void Game::startAnalytics(std::shared_ptr<shell::AnalyticsClient> analytics) {
  globals_.analytics = analytics ? std::move(analytics) : shell::makeDesktopAnalytics();
  shell::startAnalytics(*globals_.analytics, settings_);
}

void Game::followLayout() {
  // A resized window or a turned phone: the layout metrics and the text sizes for the new area,
  // before the runtime shows the current scene again.
  layoutListener_ = runtime_.addLayoutListener([this, textWidth = runtime_.area().actualWidth()]() mutable {
    constants_ = shell::makeConstants(settings_, shell::layoutOf(runtime_));
    globals_.SQUASH = constants_.squash;
    const double width = runtime_.area().actualWidth();
    if (globals_.textRenderer) ui::rescaleTextStyles(*globals_.textRenderer, textWidth, width);
    textWidth = width;
  });
}

void Game::loadImageSheets() { globals_.gsi = ui::makeImageSheets(runtime_, constants_, dbug_); }

void Game::startFreshness(std::function<bool()> isNetwork) {
  freshness_ = std::make_unique<shell::Freshness>(
      runtime_, settings_, globals_, dbug_,
      [this] { return server::updateServerCheck(api_, runtime_.clock(), runtime_.scenes()); },
      std::move(isNetwork));
}

void Game::startPushClient(std::shared_ptr<shell::PushClient> push) {
  if (!push) {
    // The stand-in permission prompt's captions, in the game's small black body font (capitals only).
    auto label = [renderer = std::weak_ptr(globals_.textRenderer)](const std::string& caption) {
      std::string upper = caption;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      auto r = renderer.lock();
      if (!r) return platform::DisplayHandle{};
      return platform::DisplayHandle(ui::makeText(*r, ui::SmallBlackBody, 0, 0, upper, ui::HOrigin::CENTER,
                                                  ui::VOrigin::CENTER, ui::LineAlign::CENTER));
    };
    push = shell::makeDesktopPushClient(runtime_, label, serviceTrace_);
  }
  globals_.pushClient = std::move(push);
  shell::startPushClient(*globals_.pushClient, settings_);
}

void Game::fetchPushPlayerRecord() {
  pushRecordStandIn_ = shell::fetchPushPlayerRecord(runtime_, settings_, globals_, dbug_, serviceTrace_);
}

void Game::openLoadingScene() { scenes::openLoadingScene(context_); }

}  // namespace tr::app
