// A stand-in for `sceneGame` in tests of what comes before it: it only shows the letters of the
// puzzle held, so the loading scene has somewhere to go and the log shows the change of scene. A
// test that registers the real game scene gets that one instead.
#pragma once

#include <memory>

#include "platform/scenes.hpp"

namespace tr::ui {
class BitmapText;
}
namespace tr::scenes {
struct SceneContext;
}

namespace tr::server {

class StandInGameScene : public platform::Scene {
 public:
  explicit StandInGameScene(const scenes::SceneContext& ctx) : ctx_(ctx) {}
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;

 private:
  const scenes::SceneContext& ctx_;
  std::shared_ptr<ui::BitmapText> letters_;
};

// Registers the stand-in as `sceneGame` unless a game scene is registered already.
void registerStandInGameScene(const scenes::SceneContext& ctx);

}  // namespace tr::server
