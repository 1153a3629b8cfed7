#include "server/loading_scene.hpp"

#include "platform/runtime.hpp"
#include "server/day.hpp"
#include "server/download_anagram.hpp"
#include "shell/stdreq.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::server {

LoadingScene::LoadingScene(platform::Runtime& runtime) : rt_(runtime) {}

LoadingScene::~LoadingScene() {
  if (startTimer_) rt_.timers().cancel(startTimer_);
}

void LoadingScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  const shell::StdReq req = shell::stdReq();
  const double width = rt_.area().width, height = rt_.area().height;
  view_ = &view;
  view.insert(ui::makeBackground(width, height));
  title_ = ui::sharedTextRenderer().newBitmapText(ui::LargeRed, width / 2 * req.constants.TADJ,
                                                  req.constants.TOP_INSET, "TESSARUNE", ui::HOrigin::CENTER,
                                                  ui::VOrigin::TOP, ui::LineAlign::CENTER, width, -14, -10);
  view.insert(title_);

  if (!needToDownload()) {
    rt_.scenes().gotoScene("sceneGame");
    return;
  }
  req.globals.doNotCall = kLoadingDoNotCallTicks;
  showStatus("DOWNLOADING TODAY'S ANAGRAM...");
  startTimer_ = rt_.timers().performWithDelay(kFirstRequestDelayMs, [this] {
    startTimer_ = 0;
    download_ = downloadAnagram([this](const std::string& message) { showStatus(message); });
  });
}

void LoadingScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase == platform::ScenePhase::did) tearDown();
}

void LoadingScene::showStatus(const std::string& text) {
  if (!view_) return;
  ui::TextRenderer& renderer = ui::sharedTextRenderer();
  if (status_) renderer.deleteBitmapText(status_);
  const double width = rt_.area().width, height = rt_.area().height;
  status_ = ui::makeText(renderer, ui::SmallYellowHead, width / 2, height / 2, text, ui::HOrigin::CENTER,
                         ui::VOrigin::CENTER, ui::LineAlign::LEFT, 0.8 * width);
  view_->insert(status_);
}

void LoadingScene::tearDown() {
  // A visit that ends mid-download (the freshness check reopening the scene) ends its download too.
  if (startTimer_) rt_.timers().cancel(startTimer_);
  startTimer_ = 0;
  if (download_) download_->cancel();
  download_.reset();
  ui::TextRenderer& renderer = ui::sharedTextRenderer();
  if (status_) renderer.deleteBitmapText(status_);
  if (title_) renderer.deleteBitmapText(title_);
  status_.reset();
  title_.reset();
  view_ = nullptr;
}

void openLoadingScene(platform::Runtime& runtime) {
  if (!runtime.scenes().has("sceneLoading"))
    runtime.scenes().registerScene("sceneLoading", std::make_shared<LoadingScene>(runtime));
  runtime.scenes().gotoScene("sceneLoading");
}

}  // namespace tr::server
