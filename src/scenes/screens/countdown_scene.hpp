// `sceneCountdown`: the waiting screen after the results. It counts the hours, minutes and seconds
// to the next midnight UTC, once a second while shown; its close button goes back to the results
// without an advert, and does nothing once the new day's puzzle is due (the freshness loop then
// takes the game to the loading scene).
#pragma once

#include <memory>

#include "platform/image_sheet.hpp"
#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::ui {
class BitmapText;
class Button;
}  // namespace tr::ui

namespace tr::scenes {

inline constexpr double kCountdownUpdateMs = 1000;
inline constexpr double kLogoAspect = 85.0 / 109.0;  // height over width

class CountdownScene : public platform::Scene {
 public:
  explicit CountdownScene(SceneContext context) : ctx_(context) {}
  // The visit's end steps reach the members below it, so it ends while they are still there.
  ~CountdownScene() override { visit_.reset(); }

  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;

  int updatesRun() const { return updates_; }               // over every visit
  ui::Button* closeButton() const { return close_.get(); }  // null outside a visit

 private:
  void build(platform::Group& view);
  void update();
  void close();
  std::shared_ptr<platform::ImageSheet> logo();

  SceneContext ctx_;
  // One visit: the texts, the close button's taps and the pending update end with it.
  std::unique_ptr<platform::Scope> visit_;
  std::shared_ptr<ui::BitmapText> hours_, minutes_, seconds_;
  std::shared_ptr<ui::Button> close_;
  std::shared_ptr<platform::ImageSheet> logoSheet_;  // loaded once, kept for later visits
  bool logoTried_ = false;
  int updates_ = 0;
};

// Registers `sceneCountdown` (replacing a stand-in under that name).
void registerCountdownScene(const SceneContext& ctx);

}  // namespace tr::scenes
