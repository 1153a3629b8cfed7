// `sceneYesterday`: how everybody did with yesterday's puzzle and its solutions, from the
// `yesterday` record the results scene fetched. No statistics of the player's own; close goes back
// to the results, neither counting a game nor pleading for notifications.
#pragma once

#include <memory>

#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "platform/scroll_view.hpp"
#include "scenes/screens/scene_context.hpp"
#include "ui/button.hpp"

namespace tr::scenes {

class YesterdayScene : public platform::Scene {
 public:
  explicit YesterdayScene(SceneContext ctx) : ctx_(ctx) {}

  void create(platform::Group& view, const nlohmann::json& params) override;
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;
  void destroy(platform::Group& view) override;

  const platform::ScrollView* scroll() const { return scroll_.get(); }
  ui::Button* closeButton() const { return close_.get(); }

 private:
  // `makeResultsScrollView` of this scene: the view from `yesterday`, none without a record it
  // can read.
  void makeResultsScrollView();
  void cleanupView();

  SceneContext ctx_;
  std::unique_ptr<platform::Scope> frame_;  // the title
  std::unique_ptr<platform::Scope> view_;   // the view's texts and the country request
  double titleBottom_ = 0;
  std::shared_ptr<ui::Button> close_;
  std::shared_ptr<platform::Group> holder_;
  std::shared_ptr<platform::ScrollView> scroll_;
};

}  // namespace tr::scenes
