// Tweens of display properties (or any value through a setter) over time, with delay, easing,
// completion and cancellation. Targets are held weakly: a destroyed object ends its tweens quietly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/display.hpp"

namespace tr::platform {

using TransitionId = std::uint64_t;

enum class Easing { linear, inQuad, outQuad, inOutQuad, outExpo, inOutSine, outBack };
double ease(Easing e, double t);  // t in 0..1

// Properties to tween towards; absent ones are left alone.
struct TweenTo {
  std::optional<double> x{}, y{}, alpha{}, xScale{}, yScale{},
      rotation{};  // {}: designated initializers stay warning-free
};

struct TweenOptions {
  double timeMs = 500;
  double delayMs = 0;
  Easing easing = Easing::linear;
  std::function<void()> onComplete{};  // runs once, after the last step; not on cancel
};

class Transitions {
 public:
  explicit Transitions(const Clock& clock) : clock_(clock) {}

  // Start values are read when the delay has passed, so a delayed tween follows earlier moves.
  TransitionId to(const DisplayHandle& target, TweenTo props, TweenOptions options);
  // Tweens a value from `from` to `to` through `setter`; `owner` (optional) ends it when destroyed.
  TransitionId value(double from, double to, std::function<void(double)> setter, TweenOptions options,
                     std::weak_ptr<void> owner = {});

  bool cancel(TransitionId id);
  bool isRunning(TransitionId id) const;        // started or waiting for its delay; false once done
  void cancelFor(const DisplayObject* target);  // every tween of that object
  void cancelAll();

  void step();  // applies every running tween at the clock's now; completions run after
  std::size_t running() const { return items_.size(); }

 private:
  struct Item;
  const Clock& clock_;
  std::vector<std::shared_ptr<Item>> items_;
  // Finished in the current step, completions not yet run: a completion may still cancel them.
  std::vector<std::shared_ptr<Item>> completing_;
  TransitionId nextId_ = 1;
};

}  // namespace tr::platform
