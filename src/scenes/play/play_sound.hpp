// Plays one of the shared sounds (`Sounds`) on a free channel at a volume, and sets that
// channel's volume back to 1 when the sound stops, so the next sound on it plays at full volume.
#pragma once

#include <optional>
#include <string>

#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

// The channel used, 0 when none was free or the sound is not loaded. `durationMs` cuts the
// sound off after that long.
int playSoundAt(const SceneContext& ctx, const std::string& name, double volume,
                std::optional<double> durationMs = std::nullopt);

}  // namespace tr::scenes
