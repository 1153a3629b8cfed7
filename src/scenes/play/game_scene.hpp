// `sceneGame`: today's puzzle in play. The fixed frame (background, borders, title, bottom bar with
// hint, sound, shuffle and recall, the clock, the rack) is built at create; each show mixes the
// letters, makes the tiles, lays them out, starts the scroller, the hint cover and the clock. A
// right answer reports to the server and opens the results; after hide nothing of the visit runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"
#include "shell/records.hpp"
#include "ui/scroller.hpp"

namespace tr::ui {
class Button;
}

namespace tr::scenes {

class GameClock;
class HintCover;
class PlayButton;
class Rack;
class TileBoard;

using TraceFn = std::function<void(const std::string&)>;

class GameScene : public platform::Scene {
 public:
  GameScene(SceneContext ctx, TraceFn trace = {});
  ~GameScene() override;

  void create(platform::Group& view, const nlohmann::json& params) override;
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;
  void destroy(platform::Group& view) override;
  bool canShowAgain() const override;  // not while a right answer's results are on their way
  // Shown again for a new layout, the rack keeps the letters the player has placed.
  nlohmann::json paramsToShowAgain(const nlohmann::json& params) const override;

  // What the controls do, reachable by the tests and the desktop keys.
  void arrangeTiles(bool initial);
  void checkAnswer();
  void hintAction();
  void key(const std::string& name);

  // The visit's parts, for tests; null outside a visit.
  TileBoard* board() const;
  Rack* rack() const;
  GameClock* clock() const;
  PlayButton* playButton() const;
  HintCover* hintCover() const;
  ui::Button* barButton(int slot) const;
  bool playReady() const;
  std::optional<int> countDownChannel() const;
  const std::optional<shell::Puzzle>& puzzle() const { return puzzle_; }

 private:
  struct View;   // create .. destroy
  struct Visit;  // show .. hide
  void createBorders(platform::Group& view);
  void createBar(platform::Group& view);
  std::shared_ptr<ui::Button> makeBarButton(platform::Group& group, const std::string& image, int slot,
                                            std::function<void()> action,
                                            std::optional<std::string> image2 = std::nullopt,
                                            std::function<void()> action2 = {},
                                            std::optional<std::string> initialState = std::nullopt);
  void startScrollerCycle();
  void placeAgain(const nlohmann::json& params);
  void rackFull();
  void rackNotFull();
  void bounceTiles();
  void trace(const std::string& line) const {
    if (trace_) trace_(line);
  }

  SceneContext ctx_;
  TraceFn trace_;
  std::optional<shell::Puzzle> puzzle_;  // read at show
  std::unique_ptr<View> view_;
  std::unique_ptr<Visit> visit_;
};

// Registers `sceneGame` (replacing any stand-in); `trace` hears the play (the driver's trace).
void registerGameScene(const SceneContext& ctx, TraceFn trace = {});

}  // namespace tr::scenes
