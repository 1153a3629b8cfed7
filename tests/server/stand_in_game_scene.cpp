#include "stand_in_game_scene.hpp"

#include "platform/runtime.hpp"
#include "scenes/screens/scene_context.hpp"
#include "shell/records.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::server {

void StandInGameScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  const double width = ctx_.width(), height = ctx_.height();
  view.insert(ctx_.background());
  // Without a usable puzzle (the server answered the download with another status) it stays empty.
  const auto& puzzle = ctx_.globals.puzzle;
  if (!puzzle) return;
  letters_ = ui::makeText(ctx_.texts(), ui::LargeRed, width / 2, height / 2, puzzle->letters,
                          ui::HOrigin::CENTER, ui::VOrigin::CENTER, ui::LineAlign::CENTER, width);
  view.insert(letters_);
}

void StandInGameScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did || !letters_) return;
  ctx_.texts().deleteBitmapText(letters_);
  letters_.reset();
}

void registerStandInGameScene(const scenes::SceneContext& ctx) {
  if (!ctx.runtime.scenes().has("sceneGame"))
    ctx.runtime.scenes().registerScene("sceneGame", std::make_shared<StandInGameScene>(ctx));
}

}  // namespace tr::server
