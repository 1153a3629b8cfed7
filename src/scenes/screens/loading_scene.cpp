#include "scenes/screens/loading_scene.hpp"

#include "platform/runtime.hpp"
#include "scenes/screens/history_sync.hpp"
#include "scenes/screens/how_to_play.hpp"
#include "server/download_anagram.hpp"
#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

void LoadingScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  visit_ = std::make_unique<platform::Scope>(ctx_.runtime);
  view_ = &view;
  view.insert(ctx_.background());
  view.insert(ctx_.title(*visit_, ui::LargeRed, "TESSARUNE"));
  // Before a new puzzle replaces the stores' entries of the last one.
  syncHistory(ctx_);
  if (howToPlayDue(ctx_)) {
    auto alive = std::make_shared<bool>(true);
    visit_->atEnd([alive] { *alive = false; });
    showHowToPlay(ctx_, [this, alive] {
      if (*alive) proceed();
    });
    return;
  }
  proceed();
}

void LoadingScene::proceed() {
  if (!ctx_.newDayDue()) {
    ctx_.runtime.scenes().gotoScene("sceneGame");
    return;
  }
  ctx_.globals.doNotCall = kLoadingDoNotCallTicks;
  showStatus("DOWNLOADING TODAY'S ANAGRAM...");
  visit_->after(server::kFirstRequestDelayMs, [this] {
    visit_->keep(server::downloadAnagram(ctx_.api, ctx_.runtime.scenes(),
                                         [this](const std::string& message) { showStatus(message); }));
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
  ui::TextRenderer& renderer = ctx_.texts();
  status_.emplace(*visit_);  // ends the last message's scope, which deletes its text
  const double width = ctx_.width(), height = ctx_.height();
  view_->insert(ctx_.own(
      *status_, ui::makeText(renderer, ui::SmallYellowHead, width / 2, height / 2, text, ui::HOrigin::CENTER,
                             ui::VOrigin::CENTER, ui::LineAlign::LEFT, 0.8 * width)));
}

void openLoadingScene(const SceneContext& ctx) {
  platform::SceneManager& scenes = ctx.runtime.scenes();
  if (!scenes.has("sceneLoading")) scenes.registerScene("sceneLoading", std::make_shared<LoadingScene>(ctx));
  scenes.gotoScene("sceneLoading");
}

}  // namespace tr::scenes
