#include "stand_in_game_scene.hpp"

#include "platform/runtime.hpp"
#include "server/record_checks.hpp"
#include "shell/stdreq.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::server {

void StandInGameScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  const double width = rt_.area().width, height = rt_.area().height;
  view.insert(ui::makeBackground(width, height));
  // Without a usable puzzle (the server answered the download with another status) it stays empty.
  const auto& anagram = shell::stdReq().globals.anagram;
  if (!anagram || !isValidPuzzleRecord(*anagram)) return;
  letters_ = ui::makeText(ui::sharedTextRenderer(), ui::LargeRed, width / 2, height / 2,
                          anagram->at("anagram").get<std::string>(), ui::HOrigin::CENTER, ui::VOrigin::CENTER,
                          ui::LineAlign::CENTER, width);
  view.insert(letters_);
}

void StandInGameScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did || !letters_) return;
  ui::sharedTextRenderer().deleteBitmapText(letters_);
  letters_.reset();
}

void registerStandInGameScene(platform::Runtime& runtime) {
  if (!runtime.scenes().has("sceneGame"))
    runtime.scenes().registerScene("sceneGame", std::make_shared<StandInGameScene>(runtime));
}

}  // namespace tr::server
