// Plays one of the shared sounds on a free channel at a volume, and puts that channel's volume
// back to 1 when it stops, so the next sound on it starts at full volume.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

// The channel, or 0 when the sound is missing or no channel was free.
int playSound(platform::Audio& audio, const std::shared_ptr<platform::Sound>& sound, double volume,
              std::function<void(bool completed)> after = {},
              std::optional<double> durationMs = std::nullopt);
// A sound of `globals.Sounds` (null, which plays nothing, when it is not loaded).
std::shared_ptr<platform::Sound> sharedSound(const SceneContext& ctx, shell::SoundId id);
// `play(id, volume)`: that sound as playSound plays it.
int playSound(const SceneContext& ctx, shell::SoundId id, double volume,
              std::function<void(bool completed)> after = {},
              std::optional<double> durationMs = std::nullopt);

}  // namespace tr::scenes
