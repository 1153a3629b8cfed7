// `sceneLoading`: the first scene of every launch and the one the freshness check returns to. It
// shows the title over the letter-tile wall; while a new puzzle is due it tells the player about
// the download (started 500 ms after the scene shows), otherwise it opens `sceneGame` at once.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline constexpr int kLoadingDoNotCallTicks = 60;  // the freshness loop waits this long

class LoadingScene : public platform::Scene {
 public:
  explicit LoadingScene(SceneContext context) : ctx_(context) {}

  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;

 private:
  void proceed();  // to the game, or the download (after the first-launch card)
  void showStatus(const std::string& text);

  SceneContext ctx_;
  platform::Group* view_ = nullptr;  // the visit's view, while shown
  // What one visit started: the first-request delay, the download, the texts. A visit that ends
  // mid-download (the freshness check reopening the scene) ends its download too.
  std::unique_ptr<platform::Scope> visit_;
  std::optional<platform::Scope> status_;  // the message on show: a child of the visit
};

// Registers `sceneLoading` (once) and opens it: start-up's last step.
void openLoadingScene(const SceneContext& ctx);

}  // namespace tr::scenes
