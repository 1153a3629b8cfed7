// The statistics button: the bar buttons' body (edge, lip, orange face and gloss) with a white bar
// chart on it, drawn from shapes because the button sheets hold no such frame. It is an ordinary
// screen button (press flash, tap sound, inactive cover, ignores taps while a new day is due):
// the widget's image is the "yesterday" frame, kept hidden but hit-testable under the drawing and
// named "statsButton".
#pragma once

#include <functional>
#include <memory>

#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline const std::string kStatsIconName = "statsIcon";

std::shared_ptr<ui::Button> makeStatsButton(const SceneContext& ctx, platform::Group& group, double x,
                                            double y, double size, std::function<void()> action);

}  // namespace tr::scenes
