/*
 * Plays a sound and chains the caller's callback behind the reset of the channel's volume. The
 * overload taking a sound id looks the sound up and passes it on; a missing sound returns 0
 * without calling the callback.
 */
#include "scenes/play/sound_play.hpp"

namespace tr::scenes {

int playSound(platform::Audio& audio, const std::shared_ptr<platform::Sound>& sound, double volume,
              std::function<void(bool)> after, std::optional<double> durationMs) {
  if (!sound) return 0;
  // Shared with the completion, which is built before play returns the channel number.
  auto channel = std::make_shared<int>(0);
  *channel = audio.play(sound, {.durationMs = durationMs,
                                .onComplete =
                                    [&audio, channel, after = std::move(after)](bool completed) {
                                      // Reset before the callback, so a sound it starts on this
                                      // channel keeps its own volume.
                                      if (*channel) audio.setVolume(*channel, 1);
                                      if (after) after(completed);
                                    },
                                .volume = volume});
  return *channel;
}

std::shared_ptr<platform::Sound> sharedSound(const SceneContext& ctx, shell::SoundId id) {
  return ctx.globals.Sounds ? ctx.globals.Sounds->get(id) : nullptr;
}

int playSound(const SceneContext& ctx, shell::SoundId id, double volume,
              std::function<void(bool completed)> after, std::optional<double> durationMs) {
  return playSound(ctx.runtime.audio(), sharedSound(ctx, id), volume, std::move(after), durationMs);
}

}  // namespace tr::scenes
