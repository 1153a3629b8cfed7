// The scene behind the overlay `popup`. The builders of popup.hpp open it; the closer stays here
// (a function cannot travel in the overlay's parameters). Each opening builds a fresh card, and
// hiding releases every text it made.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/scenes.hpp"
#include "platform/scope.hpp"
#include "platform/scroll_view.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline constexpr double kPopupOkDelayMs = 100;  // OK's highlight shows this long before okFunc

class PopupScene : public platform::Scene {
 public:
  explicit PopupScene(SceneContext ctx) : ctx_(ctx) {}

  // Shows the overlay with `params`; OK hides it and then runs `followUp` (the opener's closing
  // step). A card asked for while another is shown waits for it to close. Every opener's closing
  // step runs exactly once: after its OK, or when its card is taken down without one (a change of
  // scene closes the overlay).
  void open(nlohmann::json params, std::function<void()> followUp);
  std::size_t waiting() const { return queue_.size(); }

  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;

  // The shown card's column (null while closed), for tests and the driver's dump.
  const platform::ScrollView* column() const { return column_.get(); }

 private:
  void build(platform::Group& view, const nlohmann::json& params);
  void okTapped();
  void show(nlohmann::json params, std::function<void()> followUp);
  void openNext();

  SceneContext ctx_;
  struct Asked {
    nlohmann::json params;
    std::function<void()> followUp;
  };
  std::deque<Asked> queue_;          // cards asked for while one is shown, in order
  std::function<void()> pendingOk_;  // for the opening under way
  std::function<void()> okFunc_;     // the closing step of the card shown
  std::unique_ptr<platform::Scope> visit_;
  std::shared_ptr<platform::ScrollView> column_;
  std::weak_ptr<platform::RectShape> okHighlight_;
  bool closing_ = false;
};

}  // namespace tr::scenes
