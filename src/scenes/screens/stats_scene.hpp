// `sceneStats`: the player's own record from the history store: games played, solved, the solve
// rate, the current and best streak, the best and average time, and a bar chart of the last 30
// solve times; a row at the bottom shows the first-launch card again. Reached from the results
// scene's fifth row and from the countdown (entry parameter `from`); its close goes back there, to
// the results with `ad` and `ft` false, so the return is not a counted visit.
#pragma once

#include <memory>
#include <string>

#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "platform/scroll_view.hpp"
#include "scenes/screens/scene_context.hpp"
#include "shell/history.hpp"
#include "ui/button.hpp"

namespace tr::scenes {

inline const std::string kStatsScene = "sceneStats";
inline const std::string kStatsLabel = "YOUR STATISTICS";
inline const std::string kHowToPlayLabel = "HOW TO PLAY";

// Opens the statistics from `from` ("sceneResults2" or "sceneCountdown"), unless a new day is due.
void openStats(const SceneContext& ctx, const std::string& from);

// The figures as the screen shows them: label and value, in order.
struct StatsLine {
  std::string label, value;
};
std::vector<StatsLine> statsLines(const shell::HistoryStats& stats);

class StatsScene : public platform::Scene {
 public:
  explicit StatsScene(SceneContext ctx) : ctx_(ctx) {}

  void create(platform::Group& view, const nlohmann::json& params) override;
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;
  void destroy(platform::Group& view) override;

  const platform::ScrollView* scroll() const { return scroll_.get(); }
  ui::Button* closeButton() const { return close_.get(); }
  ui::Button* howToPlayButton() const { return howToPlay_.get(); }

 private:
  void build();
  void addChart(platform::Group& group, double& y, const shell::HistoryStats& stats);
  void close();
  void cleanupView();

  SceneContext ctx_;
  std::string from_;
  std::unique_ptr<platform::Scope> frame_;  // the title
  std::unique_ptr<platform::Scope> view_;   // the figures' texts
  double titleBottom_ = 0;
  std::shared_ptr<ui::Button> close_, howToPlay_;
  std::shared_ptr<platform::Group> holder_;
  std::shared_ptr<platform::ScrollView> scroll_;
};

// Registers `sceneStats` (once).
void registerStatsScene(const SceneContext& ctx);

}  // namespace tr::scenes
