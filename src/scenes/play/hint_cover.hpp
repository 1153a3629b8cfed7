// The hint cover: a dark polygon over the hint button that sweeps back like a clock hand, one
// step every 6 s, until after 72 s the hint is ready (`hintReady`) and `sonar2` sounds.
#pragma once

#include <memory>
#include <vector>

#include "platform/display.hpp"
#include "platform/geometry.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"
#include "ui/button.hpp"

namespace tr::scenes {

inline constexpr double kHintStepMs = 6000;
inline constexpr int kHintSteps = 12;

// The cover's vertices for step k (1..12), in absolute content coordinates.
std::vector<platform::Point> hintCoverPolygon(const ui::ButtonPosition& button, int step);

class HintCover {
 public:
  virtual ~HintCover() = default;
  virtual void start() = 0;    // percentage 12 and a step at once
  virtual void stop() = 0;     // cancels the pending step
  virtual void cleanup() = 0;  // stop and remove the cover
  virtual int percentage() const = 0;
  virtual std::shared_ptr<platform::PolygonShape> cover() const = 0;  // null when none
};

// Its steps are delayed calls of `scope`, which outlives the cover: they end with it at the latest.
std::unique_ptr<HintCover> makeHintCover(const SceneContext& ctx, platform::Scope& scope,
                                         platform::Group& group, const ui::ButtonPosition& button);

}  // namespace tr::scenes
