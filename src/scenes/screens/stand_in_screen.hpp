// A stand-in for a screen that is not built yet: the background and the screen's title, and a
// tap anywhere goes to `next` (when given). It lets the scenes before it be played through.
#pragma once

#include <memory>
#include <string>

#include "platform/scenes.hpp"
#include "platform/scope.hpp"

namespace tr::scenes {

class StandInScreen : public platform::Scene {
 public:
  StandInScreen(platform::Runtime& runtime, std::string title, std::string next = "")
      : rt_(runtime), title_(std::move(title)), next_(std::move(next)) {}
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) override;
  void hide(platform::ScenePhase phase, platform::Group& view) override;

 private:
  platform::Runtime& rt_;
  std::string title_, next_;
  std::unique_ptr<platform::Scope> visit_;
};

// Registers a stand-in under `name` unless a scene holds the name already.
void registerStandInScreen(platform::Runtime& runtime, const std::string& name, const std::string& title,
                           const std::string& next = "");

}  // namespace tr::scenes
