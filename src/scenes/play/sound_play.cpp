#include "scenes/play/sound_play.hpp"

namespace tr::scenes {

int playSound(platform::Audio& audio, const std::shared_ptr<platform::Sound>& sound, double volume,
              std::function<void(bool)> after, std::optional<double> durationMs) {
  if (!sound) return 0;
  auto channel = std::make_shared<int>(0);
  *channel = audio.play(sound, {.durationMs = durationMs,
                                .onComplete =
                                    [&audio, channel, after = std::move(after)](bool completed) {
                                      if (*channel) audio.setVolume(*channel, 1);
                                      if (after) after(completed);
                                    },
                                .volume = volume});
  return *channel;
}

std::shared_ptr<platform::Sound> sharedSound(const SceneContext& ctx, const std::string& name) {
  if (!ctx.globals.Sounds) return nullptr;
  auto it = ctx.globals.Sounds->find(name);
  return it == ctx.globals.Sounds->end() ? nullptr : it->second;
}

}  // namespace tr::scenes
