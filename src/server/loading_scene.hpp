// `sceneLoading`: the first scene of every launch and the one the freshness check returns to. It
// shows the title over the letter-tile wall; while a new puzzle is due it tells the player about
// the download (started 500 ms after the scene shows), otherwise it opens `sceneGame` at once.
#pragma once

#include <memory>
#include <string>

#include "platform/scenes.hpp"
#include "platform/timers.hpp"

namespace tr::platform {
class Runtime;
}
namespace tr::ui {
class BitmapText;
}

namespace tr::server {

class AnagramDownload;

inline constexpr int kLoadingDoNotCallTicks = 60;  // the freshness loop waits this long

class LoadingScene : public platform::Scene {
 public:
  explicit LoadingScene(platform::Runtime& runtime);
  ~LoadingScene() override;

  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;

 private:
  void showStatus(const std::string& text);
  void tearDown();

  platform::Runtime& rt_;
  platform::Group* view_ = nullptr;  // the visit's view, while shown
  std::shared_ptr<ui::BitmapText> title_;
  std::shared_ptr<ui::BitmapText> status_;
  platform::TimerId startTimer_ = 0;
  std::shared_ptr<AnagramDownload> download_;
};

// Registers `sceneLoading` (once) and opens it: start-up's last step.
void openLoadingScene(platform::Runtime& runtime);

}  // namespace tr::server
