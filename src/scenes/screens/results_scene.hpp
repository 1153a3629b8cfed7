// `sceneResults2`: how the player and everybody did with today's puzzle, the hub of the waiting
// screens. On the way in it counts the game and may show an advert; 2000 ms after it has appeared
// it runs the push step. The refresh button rebuilds the view from a new record, close goes to the
// countdown, and the action rows invite, share, review, open yesterday's results and the player's
// own statistics.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/request_handle.hpp"
#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "platform/scroll_view.hpp"
#include "scenes/screens/scene_context.hpp"
#include "scenes/screens/screens.hpp"
#include "shell/records.hpp"
#include "ui/button.hpp"

namespace tr::scenes {

inline constexpr double kPushStepDelayMs = 2000;
inline const std::string kYesterdayRequestKey = "yesterday";
inline const std::string kRefreshRequestKey = "refresh";

// The results view (`makeResultsScrollView`): headline, two rules and the scroll view with the
// list. Its texts, and the country request, end with cleanup.
class ResultsView {
 public:
  explicit ResultsView(platform::Runtime& runtime) : scope_(runtime) {}
  std::shared_ptr<platform::Group> getGroup() const { return group_; }
  void cleanup();

  platform::ScrollView* scroll() const { return scroll_.get(); }
  const std::vector<std::shared_ptr<ui::Button>>& actionButtons() const { return actions_; }  // rows 1..5

 private:
  friend class ResultsScene;
  platform::Scope scope_;
  std::shared_ptr<platform::Group> group_ = std::make_shared<platform::Group>();
  std::shared_ptr<platform::ScrollView> scroll_;
  std::vector<std::shared_ptr<ui::Button>> actions_;
};

class ResultsScene : public platform::Scene {
 public:
  ResultsScene(SceneContext ctx, ScreenServices services);

  void create(platform::Group& view, const nlohmann::json& params) override;
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;
  void destroy(platform::Group& view) override;
  // Laid out again, it is the same visit: no game counted again, no advert, no first-time step.
  nlohmann::json paramsToShowAgain(const nlohmann::json& params) const override;

  // Built from the shared `results`; null when there is no puzzle or no results record it can read.
  std::unique_ptr<ResultsView> makeResultsScrollView();

  const ResultsView* currentView() const { return view_.get(); }
  ui::Button* refreshButton() const { return refresh_.get(); }
  ui::Button* closeButton() const { return close_.get(); }

 private:
  void showView();
  void refresh();
  void openYesterday();
  void addTimeChart(ResultsView& view, class ScreenList& list, const shell::Results& record);
  void addActionRows(ResultsView& view, class ScreenList& list);

  SceneContext ctx_;
  ScreenServices services_;
  std::unique_ptr<platform::Scope> frame_;  // the title and the scene's own requests
  std::shared_ptr<platform::Group> holder_;
  double titleBottom_ = 0;
  std::shared_ptr<ui::Button> refresh_, close_;
  std::unique_ptr<ResultsView> view_;
  platform::RequestHandle refreshRequest_;  // outlives the visit
};

}  // namespace tr::scenes
