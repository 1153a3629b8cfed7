// The play button: in the clock's place while the rack is full, "play1" and "play2" alternating
// every 500 ms over a growing, shimmering sunbeam disc; its tap plate calls the action at once.
#pragma once

#include <functional>
#include <memory>

#include "platform/display.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline constexpr double kPlayFrameMs = 500;

enum class PlayButtonState { hidden, shown, grey };

class PlayButton {
 public:
  virtual ~PlayButton() = default;
  virtual void start() = 0;      // hidden, no taps
  virtual void visible() = 0;    // shown: alternation, star effect, taps
  virtual void invisible() = 0;  // hidden again
  virtual void grey() = 0;       // "play1" at half opacity, no taps
  virtual void stop() = 0;       // the frame alternation and star tweens end (the visit's end)
  virtual PlayButtonState state() const = 0;
  virtual std::shared_ptr<platform::CircleShape> star() const = 0;
  virtual std::shared_ptr<platform::DisplayObject> tapPlate() const = 0;
};

// Writes the debug line on the renderer's support for advanced effects when made. Its alternation
// and tweens belong to a child of `scope`, which outlives the button: they end with it at the latest.
std::unique_ptr<PlayButton> makePlayButton(const SceneContext& ctx, platform::Scope& scope,
                                           platform::Group& group, std::function<void()> action);

}  // namespace tr::scenes
