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

void LoadingScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  const shell::StdReq req = shell::stdReq();
  const double width = rt_.area().width, height = rt_.area().height;
  visit_ = std::make_unique<platform::Scope>(rt_);
  view_ = &view;
  view.insert(ui::makeBackground(width, height));
  view.insert(ui::ownText(*visit_, ui::makeTitle(ui::LargeRed, "TESSARUNE")));

  if (!needToDownload()) {
    rt_.scenes().gotoScene("sceneGame");
    return;
  }
  req.globals.doNotCall = kLoadingDoNotCallTicks;
  showStatus("DOWNLOADING TODAY'S ANAGRAM...");
  visit_->after(kFirstRequestDelayMs, [this] {
    visit_->keep(downloadAnagram([this](const std::string& message) { showStatus(message); }));
  });
}

void LoadingScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did) return;
  visit_.reset();
  status_.reset();
  view_ = nullptr;
}

void LoadingScene::showStatus(const std::string& text) {
  if (!view_ || !visit_) return;
  ui::TextRenderer& renderer = ui::sharedTextRenderer();
  if (status_) renderer.deleteBitmapText(status_);
  const double width = rt_.area().width, height = rt_.area().height;
  status_ = ui::ownText(
      *visit_, ui::makeText(renderer, ui::SmallYellowHead, width / 2, height / 2, text, ui::HOrigin::CENTER,
                            ui::VOrigin::CENTER, ui::LineAlign::LEFT, 0.8 * width));
  view_->insert(status_);
}

void openLoadingScene(platform::Runtime& runtime) {
  if (!runtime.scenes().has("sceneLoading"))
    runtime.scenes().registerScene("sceneLoading", std::make_shared<LoadingScene>(runtime));
  runtime.scenes().gotoScene("sceneLoading");
}

}  // namespace tr::server
