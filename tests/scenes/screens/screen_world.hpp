// The screens over the whole game on a virtual clock: a GameWorld launched with today's puzzle
// held (so it goes straight to the stand-in game scene), the screens registered, and small
// readers of the display tree (texts with their styles and boxes, objects by name) and taps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_world.hpp"
#include "platform/runtime.hpp"
#include "scenes/screens/screens.hpp"
#include "ui/bitmap_text.hpp"

namespace tr::testing {

struct ShownText {
  std::string text;
  std::string style;
  platform::Bounds box;  // content coordinates
};

// Every bitmap text shown under `root`, in drawing order.
std::vector<ShownText> shownTexts(const platform::DisplayObject& root);
std::vector<std::string> textStrings(const platform::DisplayObject& root);
const ShownText* findText(const std::vector<ShownText>& texts, const std::string& text);
// Objects named `name` under `root` (any depth), in drawing order.
std::vector<std::shared_ptr<platform::DisplayObject>> findNamed(const platform::DisplayObject& root,
                                                                const std::string& name);

struct ScreenWorldOptions {
  platform::ContentArea area = platform::letterbox(270, 480, 540, 960);
  std::string platformName = "iPhone OS";
  // The services the screens are registered with, made on the world's Runtime (by default none,
  // and a push step that does nothing).
  std::function<scenes::ScreenServices(platform::Runtime&)> services{};
  bool holdPuzzle = true;  // today's puzzle held at launch
};

class ScreenWorld {
 public:
  explicit ScreenWorld(ScreenWorldOptions options = {});

  GameWorld& world() { return *world_; }
  platform::Runtime& rt() { return world_->rt(); }
  shell::Globals& globals() { return world_->globals(); }
  const scenes::SceneContext& ctx() const { return world_->ctx(); }
  void runFor(double ms) { world_->runUntil(world_->nowMs() + ms); }
  void tap(double x, double y);
  void tapCentre(const platform::DisplayObject& object);
  // Every sound played, by name in `Sounds`.
  const std::vector<std::string>& sounds() const { return *sounds_; }
  std::size_t liveTexts();

 private:
  std::unique_ptr<GameWorld> world_;
  std::shared_ptr<std::vector<std::string>> sounds_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace tr::testing
